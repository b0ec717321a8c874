// A label's stick-font letters (HP-GL/2) set as letters of a font whose
// glyphs are the pen's strokes, for a PDF: the PDF then holds each letter
// once, as a glyph of a Type 3 font, and every label as text a reader can
// search and copy, where stroking the letters would write out each of
// their points every time.
#pragma once

#include <cstdint>
#include <memory>

#include "pages/page.h"
#include "preview/placement.h"

typedef struct _cairo cairo_t;

namespace preview {

class StickLetters {
 public:
  StickLetters();
  ~StickLetters();
  StickLetters(const StickLetters&) = delete;
  StickLetters& operator=(const StickLetters&) = delete;
  StickLetters(StickLetters&&) noexcept;
  StickLetters& operator=(StickLetters&&) noexcept;

  // Shows the letters of `path` (their strokes its points) in the current
  // source, with a pen `width` sheet units wide, on a context whose matrix
  // is the surface's own units. False, having drawn nothing, when the
  // letters cannot be set so and keep the pen round: the glyph grid is
  // slanted on the sheet, the page is scaled unevenly, or the document
  // already holds as many sizes of the letters as it may.
  bool show(cairo_t* cr, const Path& path, const Placement& at, double width);

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

}  // namespace preview
