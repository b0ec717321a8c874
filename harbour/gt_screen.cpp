#include "harbour/gt_screen.h"

#include <algorithm>
#include <vector>

#include "hbapi.h"
#include "harbour/gt_cells.h"
#include "hbapigt.h"

namespace harbour {
namespace {
constexpr int blank_attribute = 0x07;
}

void GtScreen::put(int16_t row, int16_t column, gfx::TextCell cell) {
  if (row > hb_gtMaxRow() || column > hb_gtMaxCol()) return;
  const char character = static_cast<char>(cell.character);
  hb_gtPutText(row, column, &character, 1, cell.attribute);
}

void GtScreen::scroll_up(int16_t rows, int16_t columns) {
  const int bottom = std::min<int>(rows - 1, hb_gtMaxRow());
  const int right = std::min<int>(columns - 1, hb_gtMaxCol());
  if (bottom < 0 || right < 0) return;
  hb_gtScrollEx(0, 0, bottom, right, blank_attribute, ' ', 1, 0);
}

void GtScreen::clear() {
  // A scroll by 0 rows and 0 columns blanks the whole area.
  hb_gtScrollEx(0, 0, hb_gtMaxRow(), hb_gtMaxCol(), blank_attribute, ' ', 0, 0);
}

gfx::Image GtScreen::picture(const gfx::Adapter& adapter) {
  if (adapter.graphics()) return gfx::render_screen(adapter);
  const gfx::ModeInfo& info = adapter.info();
  const auto own = adapter.text_cells();
  std::vector<gfx::TextCell> cells(own.begin(), own.end());
  if (PHB_GT gt = hb_gt_Base()) {
    const int rows = std::min<int>(info.rows, HB_GTSELF_MAXROW(gt) + 1);
    const int columns = std::min<int>(info.columns, HB_GTSELF_MAXCOL(gt) + 1);
    const std::vector<gfx::TextCell> written = read_gt_cells(gt, rows, columns, GtBuffer::written);
    hb_gt_BaseFree(gt);
    const auto pitch = static_cast<std::size_t>(info.columns);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        cells[static_cast<std::size_t>(r) * pitch + static_cast<std::size_t>(c)] =
            written[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)];
      }
    }
  }
  const gfx::TextLook look = gfx::text_look(adapter.kind(), adapter.monitor(), info.mode);
  return gfx::render_text(cells, info.columns, info.rows, look, adapter.glyphs(look.cell_height),
                          gfx::text_palette(look));
}

}  // namespace harbour
