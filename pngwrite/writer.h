// Writing a PNG through libpng, row by row, to an open file or to memory.
//
// The caller describes the picture (size, bit depth, grey levels or a
// palette, the pixels' proportions) and hands over each row packed as PNG
// stores it: (width * bit_depth + 7) / 8 bytes (three times as many in
// RGB), the leftmost pixel in the
// highest bits, the last byte padded with zero bits. pack.h packs rows of
// one byte a pixel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace pngwrite {

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

struct Header {
  int width = 0;
  int height = 0;
  int bit_depth = 8;            // 1, 2, 4 or 8
  std::span<const Colour> palette;  // empty: grey levels
  bool rgb = false;  // 8-bit red, green, blue a pixel, in that order
  // The pHYs chunk: pixels a metre when `per_metre`, else only their ratio.
  std::uint32_t pixels_per_unit_x = 1;
  std::uint32_t pixels_per_unit_y = 1;
  bool per_metre = false;
  int compression_level = 2;  // of zlib
  // Every row written unfiltered rather than with the filters libpng
  // chooses for the colour type.
  bool unfiltered = false;
  // Palette indexes already checked against the palette by the caller, so
  // that libpng does not check each again.
  bool indexes_checked = false;
};

// Fills `row` with row `y`, packed; false stops the writing (Result::stopped).
using RowSource = std::function<bool(int y, std::uint8_t* row)>;

enum class Result { done, stopped, failed };

// Writes the picture to `file` or appends it to `out`. On failure `error`
// says why (libpng's own words); what was written so far is then to be
// thrown away, as it is after a stop.
Result write(const Header& header, const RowSource& rows, std::FILE* file, std::string& error);
Result write(const Header& header, const RowSource& rows, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace pngwrite
