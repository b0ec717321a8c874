#include "harbour/gt_screen.h"

#include <algorithm>

#include "hbapi.h"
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

}  // namespace harbour
