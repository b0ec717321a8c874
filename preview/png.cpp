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

// Only 0 and 255 in the ink: a page of toner squares whose edges fall on
// pixel edges (a PCL raster at a resolution it divides) is then written one
// bit a pixel. A byte is 0 or 255 when each of its bits equals the one
// below, which 8 bytes at a time show.
bool only_bare_or_full(const std::vector<std::uint8_t>& ink) {
  std::uint64_t differ = 0;
  std::size_t i = 0;
  for (; i + 8 <= ink.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, ink.data() + i, 8);
    differ |= (word ^ (word << 1)) & 0xFEFEFEFEFEFEFEFEull;
  }
  for (; i < ink.size(); ++i) differ |= static_cast<std::uint8_t>(ink[i] + 1) > 1;
  return differ == 0;
}

// One row of a picture whose ink is only 0 and 255 at one bit a pixel,
// leftmost in bit 128; 1 is white (bare paper).
void pack_bilevel(const std::uint8_t* ink, int width, std::vector<std::uint8_t>& row) {
  std::size_t x = 0;
  std::size_t o = 0;
  const std::size_t w = static_cast<std::size_t>(width);
  for (; x + 8 <= w; x += 8, ++o) {
    std::uint64_t word;
    std::memcpy(&word, ink + x, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // Every byte is 0 or 255: bit 0 of each tells. The multiplication moves
    // bit 0 of byte k to bit 63 - k without two products meeting in a bit.
    word &= 0x0101010101010101ull;
    row[o] = static_cast<std::uint8_t>(~((word * 0x8040201008040201ull) >> 56));
  }
  if (x < w) {
    std::uint8_t byte = 0xFF;
    for (std::size_t k = 0; x + k < w; ++k) {
      if (ink[x + k] != 0) byte = static_cast<std::uint8_t>(byte & ~(0x80 >> k));
    }
    row[o] = byte;
  }
}

// libpng reports errors by longjmp back here; nothing with a destructor
// lives in this frame, and each row is built in `row` owned by the caller.
bool write(const Image& image, bool one_bit, std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& row) {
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
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* ink = image.ink.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    if (one_bit) {
      pack_bilevel(ink, image.width, row);
    } else {
      for (int x = 0; x < image.width; ++x) row[static_cast<std::size_t>(x)] = grey[ink[x]];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_png(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return std::nullopt;
  // A bilevel picture in a grey other than black keeps its grey only when
  // written as grey levels; its 1-bit form shows full ink as black.
  const bool one_bit = image.bilevel || (image.ink_grey == 0 && only_bare_or_full(image.ink));
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(one_bit ? (image.width + 7) / 8 : image.width));
  if (!write(image, one_bit, out, row)) return std::nullopt;
  return out;
}

}  // namespace preview
