// A PDF written page by page as the pages come from the printer data, so
// that a print of any length is painted in the memory of a few pages:
// cairo hands the PDF's bytes on to the writer as it makes them. The pages
// are painted on a thread of the stream's own while the caller reads the
// next ones from the data; the writer is called on the caller's thread
// only, from add and finish.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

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
  // once cairo or the writer has failed (found out by this call or a
  // later one, the page being painted meanwhile); what follows is not
  // painted.
  bool add(const Page& page);
  bool add(Page&& page);
  // Ends the PDF (its cross-reference table goes out last); true when the
  // whole file was written. A PDF without a page is no PDF: false.
  bool finish();
  std::size_t pages() const { return pages_; }

 private:
  static unsigned int write_bytes(void* closure, const unsigned char* bytes, unsigned int length);
  void work();
  bool paint(const Page& page);
  // Hands the bytes cairo has made so far to the writer.
  void drain();
  void stop();

  Write write_;
  Look look_;
  PageFonts fonts_;  // the painter's
  cairo_surface_t* surface_ = nullptr;
  std::atomic<std::size_t> pages_ = 0;
  std::atomic<bool> failed_ = false;
  bool finished_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Page> waiting_;  // pages not yet painted
  bool painting_ = false;
  bool stopping_ = false;
  std::vector<std::uint8_t> made_;  // the PDF's bytes not yet written
  std::thread painter_;
};

}  // namespace preview
