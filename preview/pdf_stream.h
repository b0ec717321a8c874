// A PDF written page by page as the pages come from the printer data, so
// that a print of any length is painted in the memory of one page: cairo
// hands the PDF's bytes on to the writer as it makes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "pages/page.h"
#include "preview/paint.h"

typedef struct _cairo_surface cairo_surface_t;

namespace preview {

class PdfStream {
 public:
  // Takes the next bytes of the PDF; false when they could not be written
  // (the stream then fails).
  using Write = std::function<bool(std::span<const std::uint8_t> bytes)>;

  PdfStream(Write write, Look look = Look::paper);
  ~PdfStream();
  PdfStream(const PdfStream&) = delete;
  PdfStream& operator=(const PdfStream&) = delete;

  // Paints the page as the next sheet, at the sheet's true size. False
  // once cairo or the writer has failed; what follows is not painted.
  bool add(const Page& page);
  // Ends the PDF (its cross-reference table goes out last); true when the
  // whole file was written. A PDF without a page is no PDF: false.
  bool finish();
  std::size_t pages() const { return pages_; }

 private:
  static unsigned int write_bytes(void* closure, const unsigned char* bytes, unsigned int length);

  Write write_;
  Look look_;
  cairo_surface_t* surface_ = nullptr;
  std::size_t pages_ = 0;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace preview
