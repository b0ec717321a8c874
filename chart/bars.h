// The result bars of one chart position: three bars side by side, one for
// each series, standing on the centre of the base row 13. On the point
// scale a value is a scale point in hundredths (100 on the base line, each
// further 100 two rows higher, 500 at the top scale row); on the percentage
// scale 0 is on the base line and 100 at the top scale row. Point-scale bars
// carry a difference arrow when the value differs enough from its
// comparison value, and a band and a cross at the comparison value.
#pragma once

#include <cstdint>

// The height in pixels of value v above the base line on a screen of
// y_pixels and text_rows, in the 16-bit arithmetic of the chart: the scaled
// value (8v - 800 for points, 32v for percent) and 400 x text_rows are
// signed 16-bit, their product with y_pixels 32-bit, the quotient truncated
// toward zero and cut to its low 16 bits. Negative below 100 points. Without
// text rows (no chart screen yet) the height is 0.
int16_t chart_scale_height(int16_t v, uint8_t percentage, int16_t y_pixels, int16_t text_rows);

// One bar at column (offset -1 left of it, 0 on it, 1 right of it; another
// offset starts the bar just right of the column's centre)
// in the pattern (8 bytes, as gfx_set_fill_pattern) and colour of its
// series. v is the bar value, c the comparison value, f the series' and g
// the common threshold factor: the arrow is drawn when f x g < 10 x |v - c|.
// v = 0 draws nothing. Before any chart screen is open (no text columns)
// nothing is drawn either: there is no cell width to size the bar by. The
// fill pattern stays in force.
void chart_bar(int16_t column, int16_t offset, const uint8_t pattern[8], int16_t colour, int16_t v, int16_t c,
               int16_t f, int16_t g, uint8_t percentage);

// The group of position p (counted from 1): bar values v1..v3, comparison
// values c1..c3 and threshold factors f1..f3 of series 1 to 3, the common
// factor g; the percentage scale when percent_flag is 1.
void chart_bars(int16_t p, int16_t v1, int16_t v2, int16_t v3, int16_t c1, int16_t c2, int16_t c3, int16_t f1,
                int16_t f2, int16_t f3, int16_t g, int16_t percent_flag);
