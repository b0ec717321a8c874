// The chart frame with its scale and position ticks, the dotted scale lines
// across it, and free rectangles through cells. Rows and columns are 0-based
// text cells; colours are colour numbers that go through the colour mapping
// of the chart screen (chart/screen.h).
#pragma once

#include <cstdint>

// Grid lines: in every 8 pixels along a line 2 are drawn and 6 left as they
// are.
inline constexpr uint16_t chart_dotted_line_pattern = 0x0C0C;

// The outline of the block of cells from (r1, c1) to (r2, c2) in the line
// pattern in force. through_centres false: along the outer edges of the
// block; true: through the centres of the two corner cells.
void chart_box(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t colour, uint8_t through_centres);
// A scale tick: across the cell from its centre to its right edge, at the
// row's centre.
void chart_row_tick(int16_t row, int16_t column, int16_t colour);
// A position tick: down the cell's centre from its top edge to its centre.
void chart_column_tick(int16_t row, int16_t column, int16_t colour);
// The frame for n positions (rows 5 to 13, columns 23 to 5n + 24) with its
// five scale ticks and n position ticks. `unused` has no effect; the command
// passes it on as the application sends it.
void chart_frame(int16_t n, int16_t unused);
// Dotted lines at the centres of every other row from first_row to
// last_row, across the columns, then a line in the line pattern that was in
// force, in colour + 8, at the centre of first_row + 4. Leaves the line
// pattern as it found it.
void chart_grid_lines(int16_t first_row, int16_t first_column, int16_t last_row, int16_t last_column,
                      int16_t colour);
// The scale lines of the frame for n positions.
void chart_grid(int16_t n);
