#include "preview/render.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <numeric>

namespace preview {
namespace {

constexpr double pin_dot_diameter_in = 1.2 / 72;
constexpr std::uint8_t ribbon_grey = 0x22;  // a fresh black ribbon on paper
constexpr std::uint8_t toner_grey = 0x00;
// Dots filled in one path: enough to keep cairo's per-fill cost low, few
// enough that its edge list stays small.
constexpr std::size_t dots_per_fill = 4096;

Image blank_image(const Sheet& sheet, double dpi_x, double dpi_y, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.dots_per_inch_x = dpi_x;
  image.dots_per_inch_y = dpi_y;
  image.sheet_width_in = static_cast<double>(sheet.width) / sheet.units_x;
  image.sheet_height_in = static_cast<double>(sheet.height) / sheet.units_y;
  image.ink_grey = sheet.shape == DotShape::round_pin ? ribbon_grey : toner_grey;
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

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

Image render_dots(const Page& page) {
  const Sheet& sheet = page.sheet;
  std::int32_t step_x = 0;
  std::int32_t step_y = 0;
  for (const Dot& d : page.dots) {
    step_x = std::gcd(step_x, std::gcd(d.x, std::int32_t{d.w}));
    step_y = std::gcd(step_y, std::gcd(d.y, std::int32_t{d.h}));
  }
  if (step_x == 0) step_x = sheet.blank_step_x;
  if (step_y == 0) step_y = sheet.blank_step_y;

  Image image = blank_image(sheet, static_cast<double>(sheet.units_x) / step_x,
                            static_cast<double>(sheet.units_y) / step_y, sheet.width / step_x, sheet.height / step_y);
  image.bilevel = true;
  image.origin_x = sheet.origin_x / step_x;
  image.origin_y = sheet.origin_y / step_y;
  for (const Dot& d : page.dots) {
    const int px = image.origin_x + d.x / step_x;
    const int py = image.origin_y + d.y / step_y;
    if (px < image.width && py < image.height) {
      image.ink[static_cast<std::size_t>(py) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(px)] =
          255;
    }
  }
  return image;
}

Image render_paper(const Page& page, int dots_per_inch) {
  const Sheet& sheet = page.sheet;
  const double scale_x = static_cast<double>(dots_per_inch) / sheet.units_x;
  const double scale_y = static_cast<double>(dots_per_inch) / sheet.units_y;
  const PixelSize size = paper_pixels(sheet, dots_per_inch);
  Image image = blank_image(sheet, dots_per_inch, dots_per_inch, size.width, size.height);
  image.origin_x = static_cast<int>(std::lround(sheet.origin_x * scale_x));
  image.origin_y = static_cast<int>(std::lround(sheet.origin_y * scale_y));
  if (image.width <= 0 || image.height <= 0) return image;

  std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_A8, image.width, image.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return image;
  std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
  cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
  cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
  const double radius = pin_dot_diameter_in * dots_per_inch / 2;

  std::size_t in_path = 0;
  for (const Dot& d : page.dots) {
    if (!d.struck) continue;
    const double left = (sheet.origin_x + d.x) * scale_x;
    const double top = (sheet.origin_y + d.y) * scale_y;
    if (sheet.shape == DotShape::round_pin) {
      cairo_new_sub_path(cr.get());
      cairo_arc(cr.get(), left + d.w * scale_x / 2, top + d.h * scale_y / 2, radius, 0, 2 * std::numbers::pi);
      cairo_close_path(cr.get());
    } else {
      cairo_rectangle(cr.get(), left, top, d.w * scale_x, d.h * scale_y);
    }
    if (++in_path == dots_per_fill) {
      cairo_fill(cr.get());
      in_path = 0;
    }
  }
  if (in_path > 0) cairo_fill(cr.get());
  cairo_surface_flush(surface.get());

  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(data + static_cast<std::ptrdiff_t>(y) * stride, image.width,
                image.ink.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
  }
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
