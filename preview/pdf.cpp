// PDF output through cairo's PDF surface.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <memory>

#include "preview/encode.h"

namespace preview {
namespace {

constexpr double points_per_inch = 72.0;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

cairo_status_t append(void* closure, const unsigned char* bytes, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  try {
    out->insert(out->end(), bytes, bytes + length);
  } catch (...) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

// The ink coverage as a cairo A8 surface, to be used as the mask of the
// ink colour.
Surface coverage(const Image& image) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_A8, image.width, image.height));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(image.ink.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width,
                data + static_cast<std::ptrdiff_t>(y) * stride);
  }
  cairo_surface_mark_dirty(s.get());
  return s;
}

bool draw_page(cairo_surface_t* pdf, const Image& image) {
  cairo_pdf_surface_set_size(pdf, image.sheet_width_in * points_per_inch, image.sheet_height_in * points_per_inch);
  Surface mask = coverage(image);
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return false;
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(pdf));
  std::unique_ptr<cairo_pattern_t, PatternDeleter> pattern(cairo_pattern_create_for_surface(mask.get()));
  cairo_pattern_set_filter(pattern.get(), image.bilevel ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_scale(cr.get(), points_per_inch / image.dots_per_inch_x, points_per_inch / image.dots_per_inch_y);
  const double grey = image.ink_grey / 255.0;
  cairo_set_source_rgb(cr.get(), grey, grey, grey);
  cairo_mask(cr.get(), pattern.get());
  cairo_show_page(cr.get());
  return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_pdf(std::size_t count,
                                                    const std::function<Image(std::size_t)>& picture) {
  if (count == 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  {
    // The size given here is replaced by each page's own.
    Surface pdf(cairo_pdf_surface_create_for_stream(append, &out, points_per_inch, points_per_inch));
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
      const Image image = picture(i);
      if (image.width <= 0 || image.height <= 0 || !draw_page(pdf.get(), image)) return std::nullopt;
    }
    cairo_surface_finish(pdf.get());
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  }
  return out;
}

}  // namespace preview
