#include "preview/render.h"

#include <algorithm>
#include <cmath>

#include "preview/cairo_handles.h"
#include "preview/paint.h"

namespace preview {
namespace {

Image blank_image(const Sheet& sheet, double dpi_x, double dpi_y, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.dots_per_inch_x = dpi_x;
  image.dots_per_inch_y = dpi_y;
  image.sheet_width_in = static_cast<double>(sheet.width) / sheet.units_x;
  image.sheet_height_in = static_cast<double>(sheet.height) / sheet.units_y;
  image.ink_grey = ink_grey_of(sheet);
  image.ink.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  return image;
}

// The size in pixels of a sheet drawn at `dots_per_inch`.
struct PixelSize {
  int width;
  int height;
};
PixelSize paper_pixels(const Sheet& sheet, int dots_per_inch) {
  return {static_cast<int>(std::lround(static_cast<double>(sheet.width) * dots_per_inch / sheet.units_x)),
          static_cast<int>(std::lround(static_cast<double>(sheet.height) * dots_per_inch / sheet.units_y))};
}

constexpr std::uint8_t overview_ground_grey = 0xC0;
constexpr double overview_gap_in = 1.0 / 8;

// Paints the page into the image's ink coverage through an A8 surface.
void paint_into(Image& image, const Page& page, const PaintStyle& style) {
  if (image.width <= 0 || image.height <= 0) return;
  cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, image.width, image.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return;
  cairo::Context cr(cairo_create(surface.get()));
  cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
  paint_page(cr.get(), page, style);
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* from = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* to = image.ink.data() + static_cast<std::ptrdiff_t>(y) * image.width;
    if (image.bilevel) {
      for (int x = 0; x < image.width; ++x) to[x] = from[x] >= 128 ? 255 : 0;
    } else {
      std::copy_n(from, image.width, to);
    }
  }
}

}  // namespace

Image render_dots(const Page& page) {
  const Sheet& sheet = page.sheet;
  const Grid grid = grid_of(page);
  Image image = blank_image(sheet, static_cast<double>(sheet.units_x) / grid.step_x,
                            static_cast<double>(sheet.units_y) / grid.step_y, sheet.width / grid.step_x,
                            sheet.height / grid.step_y);
  image.bilevel = true;
  image.origin_x = sheet.origin_x / grid.step_x;
  image.origin_y = sheet.origin_y / grid.step_y;
  paint_into(image, page, grid_style(page, 1, 1));
  return image;
}

Image render_paper(const Page& page, int dots_per_inch) {
  const Sheet& sheet = page.sheet;
  const PixelSize size = paper_pixels(sheet, dots_per_inch);
  Image image = blank_image(sheet, dots_per_inch, dots_per_inch, size.width, size.height);
  const PaintStyle style = paper_style(sheet, dots_per_inch);
  image.origin_x = static_cast<int>(std::lround(style.at.origin_x));
  image.origin_y = static_cast<int>(std::lround(style.at.origin_y));
  paint_into(image, page, style);
  return image;
}

std::optional<Image> render_overview(std::span<const Page> pages, int dots_per_inch) {
  if (pages.empty() || dots_per_inch <= 0) return std::nullopt;
  const std::int64_t gap = std::max<std::int64_t>(2, std::lround(overview_gap_in * dots_per_inch));
  std::int64_t width = gap;
  std::int64_t height = 0;
  for (const Page& page : pages) {
    const PixelSize size = paper_pixels(page.sheet, dots_per_inch);
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    width += size.width + gap;
    height = std::max<std::int64_t>(height, size.height);
    if (width > max_overview_pixels) return std::nullopt;
  }
  height += 2 * gap;
  if (width * height > max_overview_pixels) return std::nullopt;

  Image overview;
  overview.width = static_cast<int>(width);
  overview.height = static_cast<int>(height);
  overview.dots_per_inch_x = dots_per_inch;
  overview.dots_per_inch_y = dots_per_inch;
  overview.sheet_width_in = static_cast<double>(width) / dots_per_inch;
  overview.sheet_height_in = static_cast<double>(height) / dots_per_inch;
  overview.ink_grey = 0;
  overview.ink.assign(static_cast<std::size_t>(width * height), static_cast<std::uint8_t>(255 - overview_ground_grey));
  std::int64_t left = gap;
  for (const Page& page : pages) {
    const Image sheet = render_paper(page, dots_per_inch);
    // The sheet's ink, in its own ink's grey, as coverage of black ink.
    const int ink_scale = 255 - sheet.ink_grey;
    for (int y = 0; y < sheet.height; ++y) {
      std::uint8_t* row = overview.ink.data() + static_cast<std::size_t>((gap + y) * width + left);
      for (int x = 0; x < sheet.width; ++x) {
        row[x] = static_cast<std::uint8_t>((sheet.at(x, y) * ink_scale + 127) / 255);
      }
    }
    left += sheet.width + gap;
  }
  return overview;
}

}  // namespace preview
