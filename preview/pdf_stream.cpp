#include "preview/pdf_stream.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include "preview/cairo_handles.h"

namespace preview {
namespace {

constexpr double points_per_inch = 72.0;

}  // namespace

unsigned int PdfStream::write_bytes(void* closure, const unsigned char* bytes, unsigned int length) {
  auto* self = static_cast<PdfStream*>(closure);
  if (self->failed_) return CAIRO_STATUS_WRITE_ERROR;
  bool ok = false;
  try {
    ok = self->write_(std::span<const std::uint8_t>(bytes, length));
  } catch (...) {
    ok = false;
  }
  if (!ok) self->failed_ = true;
  return ok ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

PdfStream::PdfStream(Write write, Look look) : write_(std::move(write)), look_(look) {
  // The size given here is replaced by each page's own.
  surface_ = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* bytes, unsigned int length) {
        return static_cast<cairo_status_t>(write_bytes(closure, bytes, length));
      },
      this, points_per_inch, points_per_inch);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) failed_ = true;
}

PdfStream::~PdfStream() {
  // An unfinished PDF is thrown away: its end is not written.
  failed_ = true;
  cairo_surface_destroy(surface_);
}

bool PdfStream::add(const Page& page) {
  if (failed_ || finished_) return false;
  const Sheet& sheet = page.sheet;
  if (sheet.width <= 0 || sheet.height <= 0 || sheet.units_x <= 0 || sheet.units_y <= 0) {
    failed_ = true;
    return false;
  }
  const double width_pt = static_cast<double>(sheet.width) / sheet.units_x * points_per_inch;
  const double height_pt = static_cast<double>(sheet.height) / sheet.units_y * points_per_inch;
  cairo_pdf_surface_set_size(surface_, width_pt, height_pt);
  cairo::Context cr(cairo_create(surface_));
  const double grey = ink_grey_of(sheet) / 255.0;
  cairo_set_source_rgb(cr.get(), grey, grey, grey);
  PaintStyle style;
  if (look_ == Look::grid) {
    const Grid grid = grid_of(page);
    style = grid_style(page, points_per_inch * grid.step_x / sheet.units_x,
                       points_per_inch * grid.step_y / sheet.units_y);
  } else {
    style = paper_style(sheet, points_per_inch);
    style.pin_bars = true;
  }
  paint_page(cr.get(), page, style);
  cairo_show_page(cr.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) failed_ = true;
  if (!failed_) ++pages_;
  return !failed_;
}

bool PdfStream::finish() {
  if (finished_) return !failed_ && pages_ > 0;
  finished_ = true;
  if (failed_ || pages_ == 0) {
    failed_ = true;
    return false;
  }
  cairo_surface_finish(surface_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) failed_ = true;
  return !failed_;
}

}  // namespace preview
