#include "pngwrite/writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace pngwrite {
namespace {

struct Failure {
  char message[256];
};

void on_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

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

// The encoding itself, into a file or through `append` into `out`. `row`
// holds one packed row. Only plain data lives in this frame, since libpng
// leaves it by longjmp on an error.
Result encode(const Header& h, const RowSource& rows, std::FILE* file, std::vector<std::uint8_t>* out,
              std::uint8_t* row, Failure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "cannot start libpng");
    return Result::failed;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (failure.message[0] == '\0') std::snprintf(failure.message, sizeof failure.message, "libpng failed");
    return Result::failed;
  }
  if (file != nullptr) {
    png_init_io(png, file);
  } else {
    png_set_write_fn(png, out, append, no_flush);
  }
  png_set_compression_level(png, h.compression_level);
  if (h.unfiltered) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  if (h.indexes_checked) png_set_check_for_invalid_index(png, 0);
  const bool palette = !h.palette.empty();
  png_set_IHDR(png, info, static_cast<png_uint_32>(h.width), static_cast<png_uint_32>(h.height), h.bit_depth,
               h.rgb ? PNG_COLOR_TYPE_RGB : palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    // Colour and png_color are both three bytes, red, green, blue.
    static_assert(sizeof(Colour) == sizeof(png_color));
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(h.palette.data()), static_cast<int>(h.palette.size()));
  }
  png_set_pHYs(png, info, h.pixels_per_unit_x, h.pixels_per_unit_y,
               h.per_metre ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < h.height; ++y) {
    if (!rows(y, row)) {
      png_destroy_write_struct(&png, &info);
      return Result::stopped;
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return Result::done;
}

Result write_to(const Header& h, const RowSource& rows, std::FILE* file, std::vector<std::uint8_t>* out,
                std::string& error) {
  if (h.width <= 0 || h.height <= 0) {
    error = "no picture to write";
    return Result::failed;
  }
  const std::size_t samples = h.rgb ? 3 : 1;
  std::vector<std::uint8_t> row((static_cast<std::size_t>(h.width) * samples * static_cast<std::size_t>(h.bit_depth) + 7) / 8);
  Failure failure{};
  const Result result = encode(h, rows, file, out, row.data(), failure);
  if (result == Result::failed) error = failure.message;
  return result;
}

}  // namespace

Result write(const Header& header, const RowSource& rows, std::FILE* file, std::string& error) {
  return write_to(header, rows, file, nullptr, error);
}

Result write(const Header& header, const RowSource& rows, std::vector<std::uint8_t>& out, std::string& error) {
  return write_to(header, rows, nullptr, &out, error);
}

}  // namespace pngwrite
