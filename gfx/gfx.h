// The graphics operations the chart code draws through: a raster surface
// with character cells, as the DOS graphics library offered it. Pixels have
// their origin top left with y downwards; corners and line ends are
// inclusive. Colours are palette indexes; every value is signed 16-bit.
// The operations act on the display adapter the host binds (gfx/adapter.h).
#pragma once

#include <cstddef>
#include <cstdint>

// The video configuration, in this order of fields. Text modes give 0
// pixels.
struct gfx_config {
  int16_t x_pixels;
  int16_t y_pixels;
  int16_t text_columns;
  int16_t text_rows;
  int16_t colours;
  int16_t bits_per_pixel;
  int16_t video_pages;
  int16_t mode;
  int16_t adapter;   // 1 MDA, 2 CGA, 4 EGA, 8 VGA, 16 MCGA, 32 Hercules
  int16_t monitor;   // 1 mono, 2 colour, 4 enhanced colour, 24 analog
  int16_t video_memory_kb;
};

// Rectangle kinds.
inline constexpr int16_t gfx_border = 2;    // outline in the line pattern
inline constexpr int16_t gfx_interior = 3;  // inside and outline in the fill pattern

// Non-zero when the mode is set; 0 when the adapter and monitor do not offer
// it, the old mode staying. A new mode (even the one already set) starts
// cleared to colour 0, with solid line and fill patterns and text at row 1,
// column 1.
int16_t gfx_set_mode(int16_t mode);
void gfx_get_config(gfx_config* config);
// An index above the mode's highest draws as the highest; a negative one as 0.
void gfx_set_colour(int16_t index);
// Bit 15 first, from the end with the smaller x (vertical lines from their
// start), restarting with each line; 1 paints, 0 leaves the pixel.
void gfx_set_line_pattern(uint16_t mask);
uint16_t gfx_get_line_pattern();
// The whole screen to colour 0; the text position to row 1, column 1.
void gfx_clear_screen();
void gfx_move_to(int16_t x, int16_t y);
// A line from the current position, which becomes (x, y).
void gfx_line_to(int16_t x, int16_t y);
void gfx_rectangle(int16_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Byte r paints screen rows with y mod 8 = r; bit 7 is the column with
// x mod 8 = 0. Kept until replaced or a mode is set.
void gfx_set_fill_pattern(const uint8_t pattern[8]);
// 1-based, clamped to the screen.
void gfx_set_text_position(int16_t row, int16_t column);
void gfx_set_text_colour(int16_t index);
// Each character fills its cell (glyph in the text colour on colour 0) and
// moves right; LF goes to column 1 of the next row, CR to column 1; text
// wraps past the last column and the screen scrolls up below the last row.
void gfx_out_text(const char* text);

namespace gfx::detail {
// The framebuffer of the bound adapter as gfx_get_pixel reads it: `width`
// palette indexes a row, row by row. 0 x 0 in a text mode and while no
// adapter is bound, so that every read gives -1. Kept by the adapter
// (gfx/adapter.h) whenever one is bound or the bound one sets a mode.
struct read_plane {
  const uint8_t* pixels;
  std::size_t width;
  std::size_t height;
};
extern read_plane bound_plane;
}  // namespace gfx::detail

// The colour index at (x, y); -1 outside the screen and in a text mode.
// Inline, and a read of the framebuffer itself: a chart print reads every
// pixel of the screen through it, a quarter of a million on a VGA screen.
inline int16_t gfx_get_pixel(int16_t x, int16_t y) {
  // A copy, so that a loop of reads keeps the plane in registers.
  const gfx::detail::read_plane plane = gfx::detail::bound_plane;
  // Negative coordinates read as unsigned are beyond any width or height.
  const std::size_t column = static_cast<uint16_t>(x), row = static_cast<uint16_t>(y);
  if (column < plane.width && row < plane.height) [[likely]]
    return plane.pixels[row * plane.width + column];
  return -1;
}
