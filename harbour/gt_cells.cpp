#include "harbour/gt_cells.h"

#include <cstddef>

#include "base/cp437.h"

namespace harbour {

std::vector<gfx::TextCell> read_gt_cells(PHB_GT gt, int rows, int columns, GtBuffer buffer) {
  std::vector<gfx::TextCell> cells(static_cast<std::size_t>(rows > 0 ? rows : 0) *
                                       static_cast<std::size_t>(columns > 0 ? columns : 0),
                                   gfx::TextCell{});
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      int colour = 0;
      HB_BYTE attr = 0;
      HB_USHORT ch = ' ';
      const HB_BOOL read = buffer == GtBuffer::shown ? HB_GTSELF_GETSCRCHAR(gt, r, c, &colour, &attr, &ch)
                                                     : HB_GTSELF_GETCHAR(gt, r, c, &colour, &attr, &ch);
      if (!read) continue;
      const uint8_t byte = ch < 0x80 ? static_cast<uint8_t>(ch) : base::cp437_byte(ch).value_or('?');
      cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] =
          gfx::TextCell{byte, static_cast<uint8_t>(colour)};
    }
  }
  return cells;
}

}  // namespace harbour
