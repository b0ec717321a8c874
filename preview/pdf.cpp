// PDF output through cairo's PDF surface: each page painted from what the
// printer put on it, so that dots are shapes and text is text.
#include <cairo-pdf.h>
#include <cairo.h>

#include "preview/cairo_handles.h"
#include "preview/encode.h"

namespace preview {
namespace {

constexpr double points_per_inch = 72.0;

cairo_status_t append(void* closure, const unsigned char* bytes, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  try {
    out->insert(out->end(), bytes, bytes + length);
  } catch (...) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

bool draw_page(cairo_surface_t* pdf, const Page& page, Look look) {
  const Sheet& sheet = page.sheet;
  if (sheet.width <= 0 || sheet.height <= 0 || sheet.units_x <= 0 || sheet.units_y <= 0) return false;
  const double width_pt = static_cast<double>(sheet.width) / sheet.units_x * points_per_inch;
  const double height_pt = static_cast<double>(sheet.height) / sheet.units_y * points_per_inch;
  cairo_pdf_surface_set_size(pdf, width_pt, height_pt);
  cairo::Context cr(cairo_create(pdf));
  const double grey = ink_grey_of(sheet) / 255.0;
  cairo_set_source_rgb(cr.get(), grey, grey, grey);
  PaintStyle style;
  if (look == Look::grid) {
    const Grid grid = grid_of(page);
    style = grid_style(page, points_per_inch * grid.step_x / sheet.units_x,
                       points_per_inch * grid.step_y / sheet.units_y);
  } else {
    style = paper_style(sheet, points_per_inch);
    style.pin_bars = true;
  }
  paint_page(cr.get(), page, style);
  cairo_show_page(cr.get());
  return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_pdf(std::span<const Page> pages, Look look) {
  if (pages.empty()) return std::nullopt;
  std::vector<std::uint8_t> out;
  {
    // The size given here is replaced by each page's own.
    cairo::Surface pdf(cairo_pdf_surface_create_for_stream(append, &out, points_per_inch, points_per_inch));
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    for (const Page& page : pages) {
      if (!draw_page(pdf.get(), page, look)) return std::nullopt;
    }
    cairo_surface_finish(pdf.get());
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  }
  return out;
}

}  // namespace preview
