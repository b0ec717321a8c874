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

// Level 1 of zlib, its fastest: a chart screen is long runs of a few
// colours, which every level compresses about as well (a VGA chart takes
// some 12 KB at level 1, 6 KB at the default level 6, which takes four
// times as long).
constexpr int compression_level = 1;

// Encodes into an open file. Only plain data lives in this frame, since
// libpng leaves it by longjmp on an error.
bool encode(std::FILE* file, const Picture& image, const std::vector<png_color>& palette,
            const std::vector<png_bytep>& rows, PngError& error) {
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
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  const auto [ppu_x, ppu_y] = pixels_per_unit_4_3(image.width, image.height);
  png_set_pHYs(png, info, ppu_x, ppu_y, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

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
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(&image.pixels[y * static_cast<std::size_t>(image.width)]);
  }

  base::StagedFile staged(path);
  std::string reason = staged.error();
  std::FILE* file = reason.empty() ? staged.stream(reason) : nullptr;
  if (file == nullptr) return "cannot write '" + path.string() + "': " + reason;
  PngError error{};
  if (!encode(file, image, palette, rows, error)) return "cannot write '" + path.string() + "': " + error.message;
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
