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

// One row of ink at one bit a pixel into `out`, (width + 7) / 8 bytes,
// leftmost pixel in bit 128, 1 white (bare paper), ink 255 black; whether
// every byte of the row was 0 or 255 (a byte is when each of its bits
// equals the one below, which 8 bytes at a time show).
bool pack_row(const std::uint8_t* ink, std::size_t width, std::uint8_t* out) {
  std::uint64_t differ = 0;
  std::size_t x = 0;
  std::size_t o = 0;
  for (; x + 8 <= width; x += 8, ++o) {
    std::uint64_t word;
    std::memcpy(&word, ink + x, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    differ |= (word ^ (word << 1)) & 0xFEFEFEFEFEFEFEFEull;
    // Bit 0 of each byte tells; the multiplication moves bit 0 of byte k
    // to bit 63 - k without two products meeting in a bit.
    out[o] = static_cast<std::uint8_t>(~(((word & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56));
  }
  if (x < width) {
    std::uint8_t byte = 0xFF;
    for (std::size_t k = 0; x + k < width; ++k) {
      differ |= static_cast<std::uint8_t>(ink[x + k] + 1) > 1;
      if (ink[x + k] != 0) byte = static_cast<std::uint8_t>(byte & ~(0x80 >> k));
    }
    out[o] = byte;
  }
  return differ == 0;
}

enum class Written { done, not_bilevel, failed };

// The PNG of the picture into `out`: 1 bit a pixel when `one_bit`, else
// 8-bit grey levels. With `stop_at_grey`, a 1-bit PNG is given up as soon
// as a row holds a grey (`not_bilevel`; `out` is then to be thrown away);
// without, a grey counts as ink. Each row is built in `row`, owned by the
// caller: libpng reports errors by longjmp back here, and nothing with a
// destructor lives in this frame.
Written write(const Image& image, bool one_bit, bool stop_at_grey, std::vector<std::uint8_t>& out,
              std::vector<std::uint8_t>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return Written::failed;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Written::failed;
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
  const std::size_t width = static_cast<std::size_t>(image.width);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* ink = image.row(y);
    if (one_bit) {
      if (!pack_row(ink, width, row.data()) && stop_at_grey) {
        png_destroy_write_struct(&png, &info);
        return Written::not_bilevel;
      }
    } else {
      for (std::size_t x = 0; x < width; ++x) row[x] = grey[ink[x]];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return Written::done;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_png(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width));
  // A page of toner squares whose edges fall on pixel edges (a PCL raster
  // at a resolution it divides) is only bare paper and full ink: it is
  // tried at one bit a pixel, and found out in the pass that packs it. A
  // picture in a grey other than black keeps its grey only when written as
  // grey levels (a bilevel one excepted, whose 1-bit form shows full ink as
  // black).
  if (image.bilevel || image.ink_grey == 0) {
    switch (write(image, true, !image.bilevel, out, row)) {
      case Written::done:
        return out;
      case Written::failed:
        return std::nullopt;
      case Written::not_bilevel:
        out.clear();
        break;
    }
  }
  if (write(image, false, false, out, row) != Written::done) return std::nullopt;
  return out;
}

}  // namespace preview
