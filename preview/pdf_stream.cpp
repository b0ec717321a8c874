#include "preview/pdf_stream.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include "preview/cairo_handles.h"

namespace preview {
namespace {

constexpr double points_per_inch = 72.0;
// Pages read ahead of the one being painted: enough to keep the painter
// busy, few enough that the memory stays that of a few pages.
constexpr std::size_t pages_ahead = 2;

}  // namespace

unsigned int PdfStream::write_bytes(void* closure, const unsigned char* bytes, unsigned int length) {
  auto* self = static_cast<PdfStream*>(closure);
  if (self->failed_) return CAIRO_STATUS_WRITE_ERROR;
  try {
    const std::lock_guard lock(self->mutex_);
    self->made_.insert(self->made_.end(), bytes, bytes + length);
  } catch (...) {
    self->failed_ = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

void PdfStream::drain() {
  std::vector<std::uint8_t> bytes;
  {
    const std::lock_guard lock(mutex_);
    bytes.swap(made_);
  }
  if (bytes.empty() || failed_) return;
  bool ok = false;
  try {
    ok = write_(std::span<const std::uint8_t>(bytes));
  } catch (...) {
    ok = false;
  }
  if (!ok) failed_ = true;
}

void PdfStream::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    Page page = std::move(waiting_.front());
    waiting_.pop_front();
    painting_ = true;
    lock.unlock();
    changed_.notify_all();
    if (!failed_ && paint(page)) ++pages_;
    lock.lock();
    painting_ = false;
    changed_.notify_all();
  }
}

void PdfStream::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (painter_.joinable()) painter_.join();
}

PdfStream::PdfStream(Write write, Look look) : write_(std::move(write)), look_(look), fonts_(look) {
  // The size given here is replaced by each page's own.
  surface_ = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* bytes, unsigned int length) {
        return static_cast<cairo_status_t>(write_bytes(closure, bytes, length));
      },
      this, points_per_inch, points_per_inch);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) failed_ = true;
  painter_ = std::thread([this] { work(); });
}

PdfStream::~PdfStream() {
  // An unfinished PDF is thrown away: its end is not written.
  failed_ = true;
  stop();
  cairo_surface_destroy(surface_);
}

bool PdfStream::add(const Page& page) { return add(Page(page)); }

bool PdfStream::add(Page&& page) {
  if (failed_ || finished_) return false;
  const Sheet& sheet = page.sheet;
  if (sheet.width <= 0 || sheet.height <= 0 || sheet.units_x <= 0 || sheet.units_y <= 0) {
    failed_ = true;
    return false;
  }
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_.size() < pages_ahead; });
    waiting_.push_back(std::move(page));
  }
  changed_.notify_all();
  drain();
  return !failed_;
}

bool PdfStream::paint(const Page& page) {
  const Sheet& sheet = page.sheet;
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
  paint_page(cr.get(), page, style, fonts_);
  cairo_show_page(cr.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) failed_ = true;
  return !failed_;
}

bool PdfStream::finish() {
  if (finished_) return !failed_ && pages_ > 0;
  finished_ = true;
  stop();
  drain();
  if (failed_ || pages_ == 0) {
    failed_ = true;
    return false;
  }
  cairo_surface_finish(surface_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) failed_ = true;
  drain();
  return !failed_;
}

}  // namespace preview
