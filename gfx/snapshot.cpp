#include "gfx/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <bit>
#include <span>
#include <numeric>
#include <tuple>
#include <vector>

#include "base/staged_file.h"
#include "pngwrite/pack.h"
#include "pngwrite/writer.h"

namespace gfx {
namespace {

// What is encoded: width x height palette indexes, row by row, each below
// the palette's size, and the palette. Either an Image or the framebuffer of
// a graphics mode as it stands, which is then not copied first.
struct Picture {
  int width;
  int height;
  std::span<const uint8_t> pixels;
  std::span<const Rgb> palette;
};

// Level 2 of zlib, one of its two fastest: a chart screen is long runs of
// a few colours. Measured on the VGA demo chart at 4 bits a pixel (153,600
// bytes to deflate): levels 1 and 2 take the same instructions, 8.6 KB and
// 8.0 KB; level 3 takes 5% more for 7.7 KB, level 4 two thirds more for
// 6.5 KB; the run-length strategy 9% more for 12 KB. libpng's
// default filter for a palette image, none, is the fastest too: the Sub
// filter costs a sixth more and makes the file bigger.
constexpr int compression_level = 2;

// Packs a row of indexes, each below 2^Bits, 8 / Bits to a byte with the
// leftmost pixel in the high bits, as PNG stores them; the last byte of a
// row is padded with zero bits.
template <int Bits>
void pack_row(const uint8_t* in, std::size_t width, uint8_t* out) {
  constexpr std::size_t per_byte = 8 / Bits;
  std::size_t x = 0;
  for (; x + per_byte <= width; x += per_byte) {
    unsigned byte = 0;
    for (std::size_t k = 0; k < per_byte; ++k) byte = byte << Bits | in[x + k];
    *out++ = static_cast<uint8_t>(byte);
  }
  if (x < width) {
    unsigned byte = 0;
    for (std::size_t k = 0; k < per_byte; ++k) byte = byte << Bits | (x + k < width ? in[x + k] : 0u);
    *out = static_cast<uint8_t>(byte);
  }
}

// The same for the two depths of the adapters' chart modes, 8 indexes at a
// time in a 64-bit word (byte k of the word is pixel k; the word's bytes
// are each below 2 or below 16, so no shift carries into a neighbour).
void pack_row_1(const uint8_t* in, std::size_t width, uint8_t* out) {
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    *out++ = pngwrite::gather_low_bits(pngwrite::little_endian_word(in + x));
  }
  if (x < width) pack_row<1>(in + x, width - x, out);
}

void pack_row_4(const uint8_t* in, std::size_t width, uint8_t* out) {
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const uint64_t word = pngwrite::little_endian_word(in + x);
    // Byte k becomes pixel k << 4 | pixel k + 1; the even bytes are the
    // packed ones, gathered into the low 4 bytes.
    uint64_t pairs = ((word << 4) | (word >> 8)) & 0x00FF00FF00FF00FFull;
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFull;
    pairs = (pairs | (pairs >> 16)) & 0x00000000FFFFFFFFull;
    uint32_t packed = static_cast<uint32_t>(pairs);
    if constexpr (std::endian::native == std::endian::big) packed = __builtin_bswap32(packed);
    std::memcpy(out, &packed, 4);
    out += 4;
  }
  if (x < width) pack_row<4>(in + x, width - x, out);
}

void pack_row(int bits, const uint8_t* in, std::size_t width, uint8_t* out) {
  switch (bits) {
    case 1: return pack_row_1(in, width, out);
    case 2: return pack_row<2>(in, width, out);
    case 4: return pack_row_4(in, width, out);
    default: std::memcpy(out, in, width);
  }
}

// Encodes into an open file, each row packed from the picture's indexes.
std::optional<std::string> encode(std::FILE* file, const Picture& image, std::span<const pngwrite::Colour> palette) {
  pngwrite::Header header;
  header.width = image.width;
  header.height = image.height;
  header.bit_depth = png_bit_depth(palette.size());
  header.palette = palette;
  std::tie(header.pixels_per_unit_x, header.pixels_per_unit_y) = pixels_per_unit_4_3(image.width, image.height);
  header.compression_level = compression_level;
  // Every index was checked against the palette before; libpng would check
  // each again, one at a time.
  header.indexes_checked = true;
  const std::size_t width = static_cast<std::size_t>(image.width);
  const int bits = header.bit_depth;
  const auto rows = [&](int y, uint8_t* row) {
    pack_row(bits, &image.pixels[static_cast<std::size_t>(y) * width], width, row);
    return true;
  };
  std::string error;
  if (pngwrite::write(header, rows, file, error) != pngwrite::Result::done) return error;
  return std::nullopt;
}

}  // namespace

int png_bit_depth(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

std::pair<uint32_t, uint32_t> pixels_per_unit_4_3(int width, int height) {
  uint32_t x = 3u * static_cast<uint32_t>(std::max(width, 1));
  uint32_t y = 4u * static_cast<uint32_t>(std::max(height, 1));
  const uint32_t d = std::gcd(x, y);
  return {x / d, y / d};
}

namespace {

// Every index below the palette's size. The palettes of the adapters have
// 2, 4 or 16 colours: for those it is enough that no index has a bit at or
// above the size's, which 8 indexes at a time show.
bool within_palette(std::span<const uint8_t> pixels, std::size_t colours) {
  if (colours >= 256) return true;
  if (std::has_single_bit(colours)) {
    uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= pixels.size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, pixels.data() + i, 8);
      bits |= word;
    }
    for (; i < pixels.size(); ++i) bits |= pixels[i];
    const uint64_t beyond = (~static_cast<uint64_t>(colours - 1) & 0xFF) * 0x0101010101010101ull;
    return (bits & beyond) == 0;
  }
  return std::none_of(pixels.begin(), pixels.end(), [&](uint8_t v) { return v >= colours; });
}

std::optional<std::string> write_picture(const Picture& image, const std::filesystem::path& path) {
  std::vector<pngwrite::Colour> palette;
  palette.reserve(image.palette.size());
  for (const Rgb& c : image.palette) palette.push_back(pngwrite::Colour{c.r, c.g, c.b});

  base::StagedFile staged(path);
  std::string reason = staged.error();
  std::FILE* file = reason.empty() ? staged.stream(reason) : nullptr;
  if (file == nullptr) return "cannot write '" + path.string() + "': " + reason;
  if (auto error = encode(file, image, palette)) return "cannot write '" + path.string() + "': " + *error;
  if (auto problem = staged.commit()) return "cannot write '" + path.string() + "': " + *problem;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> write_png(const Image& image, const std::filesystem::path& path) {
  if (image.width <= 0 || image.height <= 0 || image.palette.empty() || image.palette.size() > 256 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    return "'" + path.string() + "': no picture to write";
  }
  if (!within_palette(image.pixels, image.palette.size())) {
    return "'" + path.string() + "': a pixel value beyond the palette";
  }
  return write_picture(Picture{image.width, image.height, image.pixels, image.palette}, path);
}

// A graphics screen whose indexes all lie within its palette (the adapter
// keeps them so) is written from the framebuffer itself; anything else as
// render_screen shows it.
std::optional<std::string> write_snapshot(const Adapter& adapter, const std::filesystem::path& path) {
  if (adapter.graphics()) {
    const ModeInfo& info = adapter.info();
    const Picture screen{info.width, info.height, adapter.pixels(), adapter.palette()};
    if (info.width > 0 && info.height > 0 && within_palette(screen.pixels, screen.palette.size()))
      return write_picture(screen, path);
  }
  return write_png(render_screen(adapter), path);
}

}  // namespace gfx
