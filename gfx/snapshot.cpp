#include "gfx/snapshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <bit>
#include <span>
#include <numeric>
#include <vector>

#include "base/staged_file.h"

namespace gfx {
namespace {

struct PngError {
  char message[256];
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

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

// 8 bytes as a word, the first in the low byte.
uint64_t little_endian_word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The same for the two depths of the adapters' chart modes, 8 indexes at a
// time in a 64-bit word (byte k of the word is pixel k; the word's bytes
// are each below 2 or below 16, so no shift carries into a neighbour).
void pack_row_1(const uint8_t* in, std::size_t width, uint8_t* out) {
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const uint64_t word = little_endian_word(in + x);
    // Multiplying moves bit 0 of byte k to bit 63 - k, and no two of the
    // products meet in a bit: the top byte is the 8 pixels, pixel 0 highest.
    *out++ = static_cast<uint8_t>((word * 0x8040201008040201ull) >> 56);
  }
  if (x < width) pack_row<1>(in + x, width - x, out);
}

void pack_row_4(const uint8_t* in, std::size_t width, uint8_t* out) {
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const uint64_t word = little_endian_word(in + x);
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

// Encodes into an open file; `row` holds one packed row when the picture
// has fewer than 8 bits an index. Only plain data lives in this frame,
// since libpng leaves it by longjmp on an error.
bool encode(std::FILE* file, const Picture& image, const std::vector<png_color>& palette, uint8_t* row,
            PngError& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (png == nullptr) {
    std::snprintf(error.message, sizeof error.message, "cannot start libpng");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error.message[0] == '\0') std::snprintf(error.message, sizeof error.message, "libpng failed");
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, compression_level);
  // Every index was checked against the palette before; libpng would check
  // each again, one at a time.
  png_set_check_for_invalid_index(png, 0);
  const int bits = png_bit_depth(palette.size());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), bits,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  const auto [ppu_x, ppu_y] = pixels_per_unit_4_3(image.width, image.height);
  png_set_pHYs(png, info, ppu_x, ppu_y, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  const std::size_t width = static_cast<std::size_t>(image.width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
    const uint8_t* indexes = &image.pixels[y * width];
    if (bits == 8) {
      png_write_row(png, indexes);
    } else {
      pack_row(bits, indexes, width, row);
      png_write_row(png, row);
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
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
  std::vector<png_color> palette;
  palette.reserve(image.palette.size());
  for (const Rgb& c : image.palette) palette.push_back(png_color{c.r, c.g, c.b});
  // A packed row takes at most as many bytes as the row has pixels.
  std::vector<uint8_t> row(static_cast<std::size_t>(image.width));

  base::StagedFile staged(path);
  std::string reason = staged.error();
  std::FILE* file = reason.empty() ? staged.stream(reason) : nullptr;
  if (file == nullptr) return "cannot write '" + path.string() + "': " + reason;
  PngError error{};
  if (!encode(file, image, palette, row.data(), error)) return "cannot write '" + path.string() + "': " + error.message;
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
