// Whole-picture comparison of palette-index images, and the decoding of a
// PNG file into its pixel indexes, for the display tests.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "gfx/adapter.h"

namespace testing_support {

// A picture of palette indexes, row by row, to build expectations in.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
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
};

// Every pixel equal; on a mismatch tells how many differ and where the first
// one is.
inline ::testing::AssertionResult same_picture(std::span<const uint8_t> actual, const Picture& expected) {
  if (actual.size() != expected.pixels.size()) {
    return ::testing::AssertionFailure() << "picture of " << actual.size() << " pixels, expected "
                                         << expected.pixels.size();
  }
  std::size_t differ = 0, first = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected.pixels[i]) {
      if (differ++ == 0) first = i;
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  const auto w = static_cast<std::size_t>(expected.width);
  return ::testing::AssertionFailure() << differ << " pixels differ; the first at (" << first % w << ", " << first / w
                                       << "): " << int(actual[first]) << ", expected " << int(expected.pixels[first]);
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
