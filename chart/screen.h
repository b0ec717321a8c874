// The chart screen: the module-wide state of the graphics screen the charts
// are drawn on, its set-up for the adapter at hand, the return to a text
// mode, the colour mapping that lets one chart draw on colour and
// monochrome screens, and the cell grid that places everything by text
// cells.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"

struct chart_screen_state {
  // True: drawing colours pass unchanged and text takes its own colour.
  // False: drawing colours go through the colour mapping, text is colour 1.
  uint8_t colour_display;
  // The module's copy of the video configuration, read by chart_open and
  // chart_close only; after a return to text it still describes the chart
  // mode.
  gfx_config config;
};

// All zero when the program starts, never reset.
extern chart_screen_state chart_screen;

// Anchors of the cell grid.
inline constexpr int16_t cell_leading = -1;  // first pixel of the cell
inline constexpr int16_t cell_centre = 0;
inline constexpr int16_t cell_trailing = 1;  // last pixel of the cell

void chart_open();
void chart_close();
void chart_set_colour(int16_t colour);
// The pixel of cell i along an axis of P pixels whose last cell index is c.
int16_t cell_to_pixel(int16_t i, int16_t anchor, int16_t c, int16_t p);
int16_t cell_x(int16_t column, int16_t anchor);
int16_t cell_y(int16_t row, int16_t anchor);
// Text with its first character in the 0-based cell (row, column).
void chart_text(int16_t row, int16_t column, const char* text, int16_t colour);
