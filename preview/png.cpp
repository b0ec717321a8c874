// PNG output through libpng.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>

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

// libpng reports errors by longjmp back here; nothing with a destructor
// lives in this frame, and each row is built in `row` owned by the caller.
bool write(const Image& image, std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               image.bilevel ? 1 : 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, pixels_per_metre(image.dots_per_inch_x), pixels_per_metre(image.dots_per_inch_y),
               PNG_RESOLUTION_METER);
  png_write_info(png, info);
  const int paper = 255;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* ink = image.ink.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    if (image.bilevel) {
      // One bit a pixel, leftmost in bit 128; 1 is white.
      std::fill(row.begin(), row.end(), 0xFF);
      for (int x = 0; x < image.width; ++x) {
        if (ink[x] != 0) row[static_cast<std::size_t>(x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
      }
    } else {
      for (int x = 0; x < image.width; ++x) {
        row[static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(paper - (ink[x] * (paper - image.ink_grey) + 127) / 255);
      }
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
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.bilevel ? (image.width + 7) / 8 : image.width));
  if (!write(image, out, row)) return std::nullopt;
  return out;
}

}  // namespace preview
