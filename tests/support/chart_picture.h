// A tiny painter for expected chart pictures, independent of the emulated
// adapter: it sets palette indexes in a plain buffer, so a test can state
// "inside this rectangle colour A in this pattern, elsewhere 0" and compare
// the whole framebuffer against it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <sstream>
#include <vector>

namespace testing_support {
// support/picture.h has a Picture of its own for the adapter tests; the
// inline namespace keeps the two classes apart in the one test binary (one
// definition of each), while both still read testing_support::Picture.
inline namespace chart_pictures {

using Tile = std::array<uint8_t, 8>;  // byte r for rows y mod 8 = r, bit 7 for x mod 8 = 0

class ChartPicture {
 public:
  ChartPicture(int width, int height)
      : width_(width), height_(height), pixels_(std::size_t(width) * height, 0),
        ignored_(std::size_t(width) * height, false) {}

  int width() const { return width_; }
  int height() const { return height_; }
  std::span<const uint8_t> pixels() const { return pixels_; }

  void set(int x, int y, uint8_t colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[std::size_t(y) * width_ + x] = colour;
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

  // Pixels whose colour the picture leaves open, such as the glyphs of text
  // cells, which depend on the font the adapter has.
  void ignore(int x1, int y1, int x2, int y2) {
    for (int y = std::max(y1, 0); y <= y2 && y < height_; ++y) {
      for (int x = std::max(x1, 0); x <= x2 && x < width_; ++x) ignored_[std::size_t(y) * width_ + x] = true;
    }
  }
  bool ignored(std::size_t i) const { return ignored_[i]; }

  static constexpr Tile solid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  std::vector<bool> ignored_;
};

// Compares a framebuffer with the expected picture pixel for pixel and names
// the first few differences by coordinates.
inline ::testing::AssertionResult same_picture(std::span<const uint8_t> actual, const ChartPicture& expected) {
  if (actual.size() != expected.pixels().size()) {
    return ::testing::AssertionFailure() << "framebuffer holds " << actual.size() << " pixels, expected "
                                         << expected.pixels().size();
  }
  std::ostringstream diffs;
  std::size_t count = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected.pixels()[i] || expected.ignored(i)) continue;
    if (++count <= 8) {
      diffs << " (" << i % expected.width() << "," << i / expected.width() << ")=" << int(actual[i]) << " not "
            << int(expected.pixels()[i]) << ";";
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " pixels differ:" << diffs.str();
}

}  // namespace chart_pictures
}  // namespace testing_support
