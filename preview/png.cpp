// PNG output through libpng.
#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "preview/encode.h"

namespace preview {
namespace {

void append(png_structp png, png_bytep bytes, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    out->insert(out->end(), bytes, bytes + length);
  } catch (...) {
    stored = false;
  }
  // Outside the handler: png_error does not return.
  if (!stored) png_error(png, "out of memory");
}

void no_flush(png_structp) {}

png_uint_32 pixels_per_metre(double dots_per_inch) {
  return static_cast<png_uint_32>(std::lround(dots_per_inch / 0.0254));
}

// Level 2 of zlib, one of its fastest, and no row filter: a printed page is
// mostly bare paper. Measured on the demo's dot-matrix page at 300 per inch
// (8.7 million grey pixels), libpng's defaults (every filter tried on every
// row, level 6) took 3.4 times the instructions of these for a file 0.7
// times the size; the Sub or Up filter takes an eighth more and gives a
// bigger file on that page.
constexpr int compression_level = 2;

// The picture at one bit a pixel, row after row of (width + 7) / 8 bytes,
// leftmost pixel in bit 128, 1 white (bare paper); its ink must be only 0
// and 255. Unless `checked`, nothing as soon as a byte is neither: a page of
// toner squares whose edges fall on pixel edges (a PCL raster at a
// resolution it divides) is written one bit a pixel, found out in the same
// pass that packs it. A byte is 0 or 255 when each of its bits equals the
// one below, which 8 bytes at a time show.
std::optional<std::vector<std::uint8_t>> pack_bilevel(const Image& image, bool checked) {
  const std::size_t w = static_cast<std::size_t>(image.width);
  const std::size_t row_bytes = (w + 7) / 8;
  std::vector<std::uint8_t> packed(row_bytes * static_cast<std::size_t>(image.height));
  std::uint8_t* out = packed.data();
  for (int y = 0; y < image.height; ++y, out += row_bytes) {
    const std::uint8_t* ink = image.row(y);
    std::uint64_t differ = 0;
    std::size_t x = 0;
    std::size_t o = 0;
    for (; x + 8 <= w; x += 8, ++o) {
      std::uint64_t word;
      std::memcpy(&word, ink + x, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      differ |= (word ^ (word << 1)) & 0xFEFEFEFEFEFEFEFEull;
      // Bit 0 of each byte tells; the multiplication moves bit 0 of byte k
      // to bit 63 - k without two products meeting in a bit.
      out[o] = static_cast<std::uint8_t>(~(((word & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56));
    }
    if (x < w) {
      std::uint8_t byte = 0xFF;
      for (std::size_t k = 0; x + k < w; ++k) {
        differ |= static_cast<std::uint8_t>(ink[x + k] + 1) > 1;
        if (ink[x + k] != 0) byte = static_cast<std::uint8_t>(byte & ~(0x80 >> k));
      }
      out[o] = byte;
    }
    if (!checked && differ != 0) return std::nullopt;
  }
  return packed;
}

// libpng reports errors by longjmp back here; nothing with a destructor
// lives in this frame. `bits` is the picture packed one bit a pixel, or
// empty for grey levels, each row then built in `row` owned by the caller.
bool write(const Image& image, const std::vector<std::uint8_t>& bits, std::vector<std::uint8_t>& out,
           std::vector<std::uint8_t>& row) {
  const bool one_bit = !bits.empty();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append, no_flush);
  png_set_compression_level(png, compression_level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               one_bit ? 1 : 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, pixels_per_metre(image.dots_per_inch_x), pixels_per_metre(image.dots_per_inch_y),
               PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // The grey of each ink coverage, full ink being image.ink_grey.
  const int paper = 255;
  std::array<std::uint8_t, 256> grey{};
  for (int v = 0; v < 256; ++v) grey[static_cast<std::size_t>(v)] =
      static_cast<std::uint8_t>(paper - (v * (paper - image.ink_grey) + 127) / 255);
  const std::size_t row_bytes = (static_cast<std::size_t>(image.width) + 7) / 8;
  for (int y = 0; y < image.height; ++y) {
    if (one_bit) {
      png_write_row(png, bits.data() + static_cast<std::size_t>(y) * row_bytes);
      continue;
    }
    const std::uint8_t* ink = image.row(y);
    for (int x = 0; x < image.width; ++x) row[static_cast<std::size_t>(x)] = grey[ink[x]];
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_png(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return std::nullopt;
  // A picture in a grey other than black keeps its grey only when written
  // as grey levels (a bilevel one excepted, whose 1-bit form shows full ink
  // as black).
  std::vector<std::uint8_t> bits;
  if (image.bilevel || image.ink_grey == 0) {
    if (auto packed = pack_bilevel(image, image.bilevel)) bits = std::move(*packed);
  }
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> row(bits.empty() ? static_cast<std::size_t>(image.width) : 0);
  if (!write(image, bits, out, row)) return std::nullopt;
  return out;
}

}  // namespace preview
