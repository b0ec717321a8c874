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
  if (width > 0 && height > 0) {
    // cairo's own row length for the width: the sheet is painted in place.
    image.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    if (image.stride < width) image.stride = width;  // too wide for cairo: left blank
    image.ink = Pixels(static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(height));
  }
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

// Paints the page into the image's ink coverage, cairo drawing straight
// into its bytes as an A8 surface (coverage is alpha). A bilevel image
// keeps only bare paper and full ink.
void paint_into(Image& image, const Page& page, const PaintStyle& style) {
  if (image.ink.empty()) return;
  cairo::Surface surface(cairo_image_surface_create_for_data(image.ink.data(), CAIRO_FORMAT_A8, image.width,
                                                             image.height, image.stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return;
  {
    cairo::Context cr(cairo_create(surface.get()));
    cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
    paint_page(cr.get(), page, style);
  }
  // Every drawing operation has reached the bytes once the surface is
  // finished; they stay the image's.
  cairo_surface_finish(surface.get());
  if (!image.bilevel) return;
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = image.row(y);
    for (int x = 0; x < image.width; ++x) row[x] = row[x] >= 128 ? 255 : 0;
  }
}

// The page in colour on white paper, ink without a colour of its own in
// the image's ink grey.
void paint_colour(Image& image, const Page& page, const PaintStyle& style) {
  if (image.ink.empty()) return;
  image.colour_stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.width);
  if (image.colour_stride < image.width * 4) return;
  image.colour = Pixels(static_cast<std::size_t>(image.colour_stride) * static_cast<std::size_t>(image.height));
  cairo::Surface surface(cairo_image_surface_create_for_data(image.colour.data(), CAIRO_FORMAT_RGB24, image.width,
                                                             image.height, image.colour_stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    image.colour = Pixels();
    return;
  }
  {
    cairo::Context cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    const double grey = image.ink_grey / 255.0;
    cairo_set_source_rgb(cr.get(), grey, grey, grey);
    if (image.bilevel) cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    paint_page(cr.get(), page, style);
  }
  cairo_surface_finish(surface.get());
}

bool coloured(std::uint32_t rgb) { return rgb != black_rgb && rgb != white_rgb; }
bool coloured(const Tile& t) {
  return std::any_of(t.cells.begin(), t.cells.end(), [](std::uint32_t c) { return c != 0 && coloured(c & 0xFFFFFFu); });
}

}  // namespace

bool in_colour(const Page& page) {
  return std::any_of(page.paths.begin(), page.paths.end(), [](const Path& p) { return coloured(p.colour) || coloured(p.tile); }) ||
         std::any_of(page.areas.begin(), page.areas.end(), [](const Area& a) { return coloured(a.tile); }) ||
         std::any_of(page.inks.begin(), page.inks.end(), [](const TextInk& i) { return coloured(i.colour); });
}

Image render_dots(const Page& page) {
  const Sheet& sheet = page.sheet;
  const Grid grid = grid_of(page);
  Image image = blank_image(sheet, static_cast<double>(sheet.units_x) / grid.step_x,
                            static_cast<double>(sheet.units_y) / grid.step_y, sheet.width / grid.step_x,
                            sheet.height / grid.step_y);
  image.bilevel = true;
  image.origin_x = sheet.origin_x / grid.step_x;
  image.origin_y = sheet.origin_y / grid.step_y;
  const PaintStyle style = grid_style(page, 1, 1);
  paint_into(image, page, style);
  if (in_colour(page)) paint_colour(image, page, style);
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
  if (in_colour(page)) paint_colour(image, page, style);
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
  overview.stride = overview.width;
  overview.ink = Pixels(static_cast<std::size_t>(width * height));
  std::fill(overview.ink.begin(), overview.ink.end(), static_cast<std::uint8_t>(255 - overview_ground_grey));
  std::int64_t left = gap;
  for (const Page& page : pages) {
    const Image sheet = render_paper(page, dots_per_inch);
    // The sheet's ink, in its own ink's grey, as coverage of black ink.
    const int ink_scale = 255 - sheet.ink_grey;
    for (int y = 0; y < sheet.height; ++y) {
      const std::uint8_t* from = sheet.row(y);
      std::uint8_t* to = overview.row(static_cast<int>(gap) + y) + left;
      for (int x = 0; x < sheet.width; ++x) to[x] = static_cast<std::uint8_t>((from[x] * ink_scale + 127) / 255);
    }
    left += sheet.width + gap;
  }
  return overview;
}

}  // namespace preview
