// Rows of one-bit dots as PCL sends them (raster rows, the bitmaps of
// downloaded characters): bytes, the high bit the leftmost dot.
#pragma once

#include <cstdint>
#include <span>

namespace preview {

// Calls stretch(first, count) for each run of set dots among the first
// `dots` of `row`, left to right; dots past the row's bytes are clear.
template <typename Stretch>
void for_each_stretch(std::span<const std::uint8_t> row, std::int64_t dots, Stretch stretch) {
  const auto set = [&](std::int64_t k) {
    const auto byte = static_cast<std::size_t>(k / 8);
    return byte < row.size() && (row[byte] & (0x80 >> (k % 8))) != 0;
  };
  for (std::int64_t k = 0; k < dots;) {
    // Blank bytes, most of a picture's, are passed over whole.
    if (k % 8 == 0 && static_cast<std::size_t>(k / 8) < row.size() && row[static_cast<std::size_t>(k / 8)] == 0) {
      k += 8;
      continue;
    }
    if (!set(k)) {
      ++k;
      continue;
    }
    std::int64_t end = k + 1;
    while (end < dots && set(end)) ++end;
    stretch(k, end - k);
    k = end;
  }
}

}  // namespace preview
