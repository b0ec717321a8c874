// Decoding of X window dumps (xwd's files) of a true-colour screen, as
// Xvfb's 24-bit screens give them, into RGB pixels.
//
// The file: a header of CARD32 fields, always big-endian (xwd writes it
// most significant byte first whatever the machine), the window's name
// (the rest of header_size), ncolors 12-byte colour entries, then the
// pixels, bytes_per_line a row, each pixel bits_per_pixel / 8 bytes in the
// header's byte order, with the colour channels where the red, green and
// blue masks say.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gfx/adapter.h"

namespace testing_support {

struct RgbPicture {
  int width = 0, height = 0;
  std::vector<gfx::Rgb> pixels;  // row by row
  gfx::Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x]; }
};

struct XwdDecode {
  RgbPicture picture;
  std::string error;  // empty when decoded
};

inline XwdDecode decode_xwd(std::span<const uint8_t> b) {
  XwdDecode d;
  auto card32 = [&](std::size_t field) -> uint32_t {
    const std::size_t at = field * 4;
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | uint32_t{b[at + 3]};
  };
  if (b.size() < 100) return {{}, "shorter than an xwd header"};
  const uint32_t header_size = card32(0), version = card32(1), format = card32(2);
  const uint32_t width = card32(4), height = card32(5), byte_order = card32(7);
  const uint32_t bits_per_pixel = card32(11), bytes_per_line = card32(12), visual_class = card32(13);
  const uint32_t masks[3] = {card32(14), card32(15), card32(16)};
  const uint32_t ncolors = card32(19);
  // Version 7, ZPixmap, a TrueColor (4) or DirectColor (5) visual.
  if (version != 7 || format != 2 || (visual_class != 4 && visual_class != 5)) return {{}, "not a true-colour ZPixmap dump"};
  if (bits_per_pixel != 24 && bits_per_pixel != 32) return {{}, "unexpected " + std::to_string(bits_per_pixel) + " bits a pixel"};
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return {{}, "unexpected size"};
  const std::size_t bytes_per_pixel = bits_per_pixel / 8;
  if (bytes_per_line < width * bytes_per_pixel) return {{}, "rows shorter than the width"};
  const std::size_t pixels_at = std::size_t{header_size} + std::size_t{ncolors} * 12;
  if (header_size < 100 || b.size() < pixels_at || (b.size() - pixels_at) / bytes_per_line < height) {
    return {{}, "cut short"};
  }
  d.picture.width = static_cast<int>(width);
  d.picture.height = static_cast<int>(height);
  d.picture.pixels.resize(std::size_t{width} * height);
  auto channel = [](uint32_t value, uint32_t mask) -> uint8_t {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const uint32_t bits = mask >> shift;
    return static_cast<uint8_t>(((value & mask) >> shift) * 255 / bits);
  };
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = &b[pixels_at + std::size_t{y} * bytes_per_line];
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + x * bytes_per_pixel;
      uint32_t v = 0;
      for (std::size_t k = 0; k < bytes_per_pixel; ++k) {
        // Byte order 0 is LSBFirst: the first byte is the lowest.
        const std::size_t i = byte_order == 0 ? bytes_per_pixel - 1 - k : k;
        v = v << 8 | p[i];
      }
      d.picture.pixels[std::size_t{y} * width + x] = {channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2])};
    }
  }
  return d;
}

}  // namespace testing_support
