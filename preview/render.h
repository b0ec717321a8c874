// Pictures of printed pages.
//
// An Image is one sheet as ink coverage: a byte a pixel, row by row from
// the top left, 0 for bare paper up to 255 for full ink; a row starts
// `stride` bytes after the one above (the width rounded up as cairo's
// image surfaces want it, so that the sheet is painted in place), and the
// bytes past the width are 0. Full ink is the grey level `ink_grey`
// (0 black) on white paper.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "pages/page.h"
#include "preview/pixels.h"

namespace preview {

struct Image {
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from a row to the next, at least width
  double dots_per_inch_x = 0;  // pixels may be oblong in the exact rendering
  double dots_per_inch_y = 0;
  double sheet_width_in = 0;  // the sheet the picture stands for
  double sheet_height_in = 0;
  // Pixel of the top left of the printable area.
  int origin_x = 0;
  int origin_y = 0;
  bool bilevel = false;  // only 0 and 255
  std::uint8_t ink_grey = 0;
  Pixels ink;  // height rows of stride bytes
  // A page with ink in colours (HP-GL/2 pens) is also painted in colour:
  // height rows of colour_stride bytes, a pixel 4 bytes as cairo's RGB24
  // holds them (a native 32-bit 0xXXRRGGBB), white paper. Empty otherwise.
  int colour_stride = 0;
  Pixels colour;

  const std::uint8_t* row(int y) const {
    return ink.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
  }
  std::uint8_t* row(int y) { return ink.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride); }
  std::uint8_t at(int x, int y) const { return row(y)[x]; }
};

// The printer's addressable grid, one pixel a dot position, every dot the
// data asked for set to 255. The grid is the coarsest in which every dot
// of the page has a pixel of its own: across, the density of the densest
// bit image on the page (240 per inch for ESC Z) unless a dot falls between
// its columns; down, one pixel a pin row (72 per inch) unless a line feed
// leaves the 1/72 inch grid, then 216 per inch. A page printer's grid is
// its raster resolution. The sheet's margins are rounded down to whole
// pixels.
Image render_dots(const Page& page);

// Whether anything on the page is in a colour other than black and white.
bool in_colour(const Page& page);

// The page as it comes out of the printer, at `dots_per_inch` both ways: a
// pin's dot as a round dot 1.2/72 inch across in dark ink (neighbouring
// pins 1/72 inch apart overlap a little), leaving out the dots a
// high-speed pin could not strike; a raster cell as a black square.
Image render_paper(const Page& page, int dots_per_inch = 200);

// A picture of a whole print at `dots_per_inch`: the sheets side by side,
// left to right in the order printed, top edges in line, each as
// render_paper draws it, on a light grey ground (grey 0xC0) that shows
// in a gap of 1/8 inch (2 pixels at least) between the sheets and round
// them, so that every sheet's edge is seen. Sheets of both printers may be
// mixed: the picture's full ink is black (ink_grey 0) and each sheet's ink
// keeps the grey it prints in. The sheet fields describe the whole picture
// and its origin is its top left corner. Nothing when there is no page,
// `dots_per_inch` is not positive, or the picture would have more than
// max_overview_pixels pixels (it is held whole in memory; the sheets are
// drawn one at a time).
inline constexpr std::int64_t max_overview_pixels = std::int64_t{1} << 27;
std::optional<Image> render_overview(std::span<const Page> pages, int dots_per_inch = 50);

}  // namespace preview
