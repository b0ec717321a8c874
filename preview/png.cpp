// PNG pictures of pages.
#include <array>
#include <cmath>
#include <string>

#include "pngwrite/pack.h"
#include "pngwrite/writer.h"
#include "preview/encode.h"

namespace preview {
namespace {

std::uint32_t pixels_per_metre(double dots_per_inch) {
  return static_cast<std::uint32_t>(std::lround(dots_per_inch / 0.0254));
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
    const std::uint64_t word = pngwrite::little_endian_word(ink + x);
    differ |= (word ^ (word << 1)) & 0xFEFEFEFEFEFEFEFEull;
    // Bit 0 of each byte tells.
    out[o] = static_cast<std::uint8_t>(~pngwrite::gather_low_bits(word));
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
// without, a grey counts as ink.
Written write(const Image& image, bool one_bit, bool stop_at_grey, std::vector<std::uint8_t>& out) {
  pngwrite::Header header;
  header.width = image.width;
  header.height = image.height;
  header.bit_depth = one_bit ? 1 : 8;
  header.pixels_per_unit_x = pixels_per_metre(image.dots_per_inch_x);
  header.pixels_per_unit_y = pixels_per_metre(image.dots_per_inch_y);
  header.per_metre = true;
  header.compression_level = compression_level;
  header.unfiltered = true;
  // The grey of each ink coverage, full ink being image.ink_grey.
  const int paper = 255;
  std::array<std::uint8_t, 256> grey{};
  for (int v = 0; v < 256; ++v) grey[static_cast<std::size_t>(v)] =
      static_cast<std::uint8_t>(paper - (v * (paper - image.ink_grey) + 127) / 255);
  const std::size_t width = static_cast<std::size_t>(image.width);
  const auto rows = [&](int y, std::uint8_t* row) {
    const std::uint8_t* ink = image.row(y);
    if (one_bit) return pack_row(ink, width, row) || !stop_at_grey;
    for (std::size_t x = 0; x < width; ++x) row[x] = grey[ink[x]];
    return true;
  };
  std::string error;
  switch (pngwrite::write(header, rows, out, error)) {
    case pngwrite::Result::done:
      return Written::done;
    case pngwrite::Result::stopped:
      return Written::not_bilevel;
    case pngwrite::Result::failed:
      break;
  }
  return Written::failed;
}

// The colour picture, 8-bit RGB.
bool write_colour(const Image& image, std::vector<std::uint8_t>& out) {
  pngwrite::Header header;
  header.width = image.width;
  header.height = image.height;
  header.rgb = true;
  header.pixels_per_unit_x = pixels_per_metre(image.dots_per_inch_x);
  header.pixels_per_unit_y = pixels_per_metre(image.dots_per_inch_y);
  header.per_metre = true;
  header.compression_level = compression_level;
  header.unfiltered = true;
  const auto rows = [&](int y, std::uint8_t* row) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(image.colour.data() +
                                                              static_cast<std::size_t>(y) * image.colour_stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t v = from[x];
      row[3 * x] = static_cast<std::uint8_t>(v >> 16);
      row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(v);
    }
    return true;
  };
  std::string error;
  return pngwrite::write(header, rows, out, error) == pngwrite::Result::done;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_png(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  if (!image.colour.empty()) {
    if (!write_colour(image, out)) return std::nullopt;
    return out;
  }
  // A page of toner squares whose edges fall on pixel edges (a PCL raster
  // at a resolution it divides) is only bare paper and full ink: it is
  // tried at one bit a pixel, and found out in the pass that packs it. A
  // picture in a grey other than black keeps its grey only when written as
  // grey levels (a bilevel one excepted, whose 1-bit form shows full ink as
  // black).
  if (image.bilevel || image.ink_grey == 0) {
    switch (write(image, true, !image.bilevel, out)) {
      case Written::done:
        return out;
      case Written::failed:
        return std::nullopt;
      case Written::not_bilevel:
        out.clear();
        break;
    }
  }
  if (write(image, false, false, out) != Written::done) return std::nullopt;
  return out;
}

}  // namespace preview
