#include "gfx/snapshot.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <numeric>
#include <vector>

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

// Encodes into an open file. Only plain data lives in this frame, since
// libpng leaves it by longjmp on an error.
bool encode(std::FILE* file, const Image& image, const std::vector<png_color>& palette,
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

std::optional<std::string> write_png(const Image& image, const std::filesystem::path& path) {
  if (image.width <= 0 || image.height <= 0 || image.palette.empty() || image.palette.size() > 256 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    return "'" + path.string() + "': no picture to write";
  }
  const std::size_t colours = image.palette.size();
  if (std::any_of(image.pixels.begin(), image.pixels.end(), [&](uint8_t v) { return v >= colours; })) {
    return "'" + path.string() + "': a pixel value beyond the palette";
  }
  std::vector<png_color> palette;
  for (const Rgb& c : image.palette) palette.push_back(png_color{c.r, c.g, c.b});
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(&image.pixels[y * static_cast<std::size_t>(image.width)]);
  }

  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return "cannot write '" + path.string() + "': " + std::strerror(errno);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int e = errno;
    close(fd);
    unlink(temp.c_str());
    return "cannot write '" + path.string() + "': " + std::strerror(e);
  }
  PngError error{};
  const bool encoded = encode(file, image, palette, rows, error);
  int e = 0;
  if (encoded && (std::fflush(file) != 0 || fsync(fd) != 0)) e = errno;
  if (std::fclose(file) != 0 && e == 0) e = errno;
  if (!encoded || e != 0) {
    unlink(temp.c_str());
    return "cannot write '" + path.string() + "': " + (encoded ? std::strerror(e) : error.message);
  }
  // mkstemp makes the file readable by its owner only; a snapshot is an
  // ordinary file.
  const mode_t mask = umask(0);
  umask(mask);
  std::error_code ec;
  std::filesystem::permissions(temp, static_cast<std::filesystem::perms>(0666 & ~mask), ec);
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    unlink(temp.c_str());
    return "cannot write '" + path.string() + "': " + ec.message();
  }
  return std::nullopt;
}

std::optional<std::string> write_snapshot(const Adapter& adapter, const std::filesystem::path& path) {
  return write_png(render_screen(adapter), path);
}

}  // namespace gfx
