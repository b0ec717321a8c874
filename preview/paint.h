// Draws one page through cairo: the same routine serves the pictures
// (an image surface, preview/render.h) and the PDF (a PDF surface,
// preview/encode.h), so that both show the page as the interpreter left
// it and the PDF holds the printed text as text.
#pragma once

#include <cstdint>
#include <memory>

#include "pages/page.h"
#include "preview/placement.h"

// cairo's context, as cairo.h declares it, so that this header does not
// pull cairo into every user of the preview.
typedef struct _cairo cairo_t;

namespace preview {

enum class Look {
  // The page as it comes out of the printer: round pin dots, the dots a
  // high-speed pin could not strike left out, smooth type.
  paper,
  // The printer's addressable grid: every dot the data asked for as one
  // cell of cell_x by cell_y sheet units at its place, the type without
  // smoothing, patterns cell for cell.
  grid,
};

struct PaintStyle {
  Placement at;
  Look look = Look::paper;
  // The grid cell, in sheet units, for Look::grid.
  std::int32_t cell_x = 1;
  std::int32_t cell_y = 1;
  // Look::paper: a row of pin dots less than half a dot apart drawn as one
  // round-ended bar, within 1/7 of a dot's radius of the dots' outline:
  // for a small PDF. Otherwise every dot has its own round outline.
  bool pin_bars = false;
};

// Paints everything on the page in the current source of `cr` (the ink),
// opaque over what is there: layer by layer, in each its areas, paths,
// dots and text (pages/page.h), so that what was printed over something
// covers it. Leaves the context's state as it found it.
void paint_page(cairo_t* cr, const Page& page, const PaintStyle& style);

// The fonts the text is drawn in, kept from one page to the next by a
// caller that paints many (cairo makes a font of a size, and fontconfig
// finds its file, each time one is first asked for).
class PageFonts {
 public:
  explicit PageFonts(Look look);
  ~PageFonts();
  PageFonts(PageFonts&&) noexcept;
  PageFonts& operator=(PageFonts&&) noexcept;

 private:
  friend void paint_page(cairo_t* cr, const Page& page, const PaintStyle& style, PageFonts& fonts);
  struct Held;
  std::unique_ptr<Held> held_;
  Look look_;
};
void paint_page(cairo_t* cr, const Page& page, const PaintStyle& style, PageFonts& fonts);

// The exact grid of a page, in sheet units: the coarsest in which every
// dot has a cell of its own (across, the density of the densest bit image
// unless a dot falls between its columns; down, one pin row or raster row
// unless a line feed leaves that grid), and for a page with text or filled
// areas no coarser than the dot grid the printer builds its characters
// and patterns on. A page without any of them uses the sheet's blank grid.
// The grid is laid through the dots, which need not lie on one laid from
// the printable area's corner: a page printer's raster starts at the
// cursor, 5/8 inch down at the home position.
struct Grid {
  std::int32_t step_x = 1;
  std::int32_t step_y = 1;
  // Where the grid's lines fall: at phase + k * step from the printable
  // area's corner, 0 <= phase < step.
  std::int32_t phase_x = 0;
  std::int32_t phase_y = 0;
};
Grid grid_of(const Page& page);

// The page at `per_inch` surface units an inch both ways, its sheet's top
// left at the surface's.
PaintStyle paper_style(const Sheet& sheet, double per_inch);
// The page on its exact grid, one grid cell `per_cell_x` by `per_cell_y`
// surface units; the sheet's margins are rounded down to whole cells.
PaintStyle grid_style(const Page& page, double per_cell_x, double per_cell_y);
// The grey full ink prints in: a ribbon's (0x22) or toner's (0x00).
std::uint8_t ink_grey_of(const Sheet& sheet);

}  // namespace preview
