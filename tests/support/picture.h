// Whole-picture comparison of palette-index images, and the decoding of a
// PNG file into its pixel indexes, for the display tests.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/adapter.h"

namespace testing_support {

using Tile = std::array<uint8_t, 8>;  // byte r for rows y mod 8 = r, bit 7 for x mod 8 = 0

// A picture of palette indexes, row by row, to build expectations in: a
// tiny painter independent of the emulated adapter, so a test can state
// "inside this rectangle colour A in this pattern, elsewhere 0" and compare
// the whole framebuffer against it.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  // Pixels whose colour the picture leaves open (empty: none).
  std::vector<bool> ignored;
  Picture(int w, int h, uint8_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x]; }
  // Draws glyph rows (bit 7 leftmost) into a cell of cw x ch at (x0, y0):
  // the glyph in `colour`, the rest of the cell in `background`.
  void glyph(int x0, int y0, int cw, std::span<const uint8_t> rows, uint8_t colour, uint8_t background = 0) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (int c = 0; c < cw; ++c) {
        const bool on = c < 8 && (rows[r] & (0x80u >> c));
        const int y = y0 + static_cast<int>(r);
        if (y < height) at(x0 + c, y) = on ? colour : background;
      }
    }
  }
  // A pixel; one off the picture is left out.
  void set(int x, int y, uint8_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = colour;
  }
  // Every pixel of the rectangle whose tile bit is set, phased on screen
  // coordinates; corners inclusive.
  void fill(int x1, int y1, int x2, int y2, uint8_t colour, const Tile& tile = solid) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (tile[y & 7] & (0x80 >> (x & 7))) set(x, y, colour);
      }
    }
  }
  void outline(int x1, int y1, int x2, int y2, uint8_t colour) {
    hline(x1, x2, y1, colour);
    hline(x1, x2, y2, colour);
    vline(x1, y1, y2, colour);
    vline(x2, y1, y2, colour);
  }
  // A horizontal line from x1 to x2 (x1 <= x2) in a 16-bit line pattern
  // starting with bit 15 at x1.
  void hline(int x1, int x2, int y, uint8_t colour, uint16_t pattern = 0xFFFF) {
    for (int x = x1; x <= x2; ++x) {
      if (pattern & (0x8000u >> ((x - x1) & 15))) set(x, y, colour);
    }
  }
  void vline(int x, int y1, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y) set(x, y, colour);
  }
  // Leaves the rectangle's colours open, such as the glyphs of text cells,
  // which depend on the font the adapter has.
  void ignore(int x1, int y1, int x2, int y2) {
    if (ignored.empty()) ignored.assign(pixels.size(), false);
    for (int y = std::max(y1, 0); y <= y2 && y < height; ++y) {
      for (int x = std::max(x1, 0); x <= x2 && x < width; ++x) ignored[static_cast<std::size_t>(y) * width + x] = true;
    }
  }

  static constexpr Tile solid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

// Every pixel equal but those left open; on a mismatch tells how many differ
// and names the first few by coordinates.
inline ::testing::AssertionResult same_picture(std::span<const uint8_t> actual, const Picture& expected) {
  if (actual.size() != expected.pixels.size()) {
    return ::testing::AssertionFailure() << "picture of " << actual.size() << " pixels, expected "
                                         << expected.pixels.size();
  }
  std::ostringstream diffs;
  std::size_t differ = 0;
  const auto w = static_cast<std::size_t>(expected.width);
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected.pixels[i] || (!expected.ignored.empty() && expected.ignored[i])) continue;
    if (++differ <= 8) {
      diffs << " (" << i % w << ", " << i / w << ") " << int(actual[i]) << ", expected " << int(expected.pixels[i]) << ";";
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differ << " pixels differ:" << diffs.str();
}

// A PNG file decoded without any transformation but the unpacking of
// pixels of fewer than 8 bits into a byte each: a palette image gives its
// indexes. bit_depth is the file's.
struct DecodedPng {
  bool ok = false;
  std::string error;
  int width = 0, height = 0, bit_depth = 0, colour_type = 0;
  std::vector<uint8_t> pixels;
  std::vector<gfx::Rgb> palette;
  bool has_phys = false;
  uint32_t ppu_x = 0, ppu_y = 0;
  int phys_unit = -1;
};

// Only plain locals live in this frame, since libpng leaves it by longjmp
// on an error; the results go into the caller's record.
inline bool decode_into(std::FILE* f, DecodedPng& d) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  d.width = static_cast<int>(png_get_image_width(png, info));
  d.height = static_cast<int>(png_get_image_height(png, info));
  d.bit_depth = png_get_bit_depth(png, info);
  d.colour_type = png_get_color_type(png, info);
  png_colorp plte = nullptr;
  int n = 0;
  if (png_get_PLTE(png, info, &plte, &n) != 0) {
    for (int i = 0; i < n; ++i) d.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
  }
  int unit = 0;
  png_uint_32 x = 0, y = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit) != 0) {
    d.has_phys = true;
    d.ppu_x = x, d.ppu_y = y, d.phys_unit = unit;
  }
  if (d.bit_depth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  d.pixels.resize(row_bytes * static_cast<std::size_t>(d.height));
  for (int r = 0; r < d.height; ++r) png_read_row(png, &d.pixels[static_cast<std::size_t>(r) * row_bytes], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

inline DecodedPng decode_png(const std::string& path) {
  DecodedPng d;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    d.error = "cannot open " + path;
    return d;
  }
  d.ok = decode_into(f, d);
  std::fclose(f);
  if (!d.ok) d.error = "libpng could not decode " + path;
  return d;
}

}  // namespace testing_support
