#include "chart/frame.h"

#include "chart/layout.h"
#include "chart/screen.h"
#include "gfx/gfx.h"

void chart_box(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t colour, uint8_t through_centres) {
  chart_set_colour(colour);
  const int16_t first = through_centres ? cell_centre : cell_leading;
  const int16_t second = through_centres ? cell_centre : cell_trailing;
  gfx_rectangle(gfx_border, cell_x(c1, first), cell_y(r1, first), cell_x(c2, second), cell_y(r2, second));
}

void chart_row_tick(int16_t row, int16_t column, int16_t colour) {
  chart_set_colour(colour);
  const int16_t y = cell_y(row, cell_centre);
  gfx_move_to(cell_x(column, cell_centre), y);
  gfx_line_to(cell_x(column, cell_trailing), y);
}

void chart_column_tick(int16_t row, int16_t column, int16_t colour) {
  chart_set_colour(colour);
  const int16_t x = cell_x(column, cell_centre);
  gfx_move_to(x, cell_y(row, cell_leading));
  gfx_line_to(x, cell_y(row, cell_centre));
}

void chart_frame(int16_t n, int16_t /*unused*/) {
  chart_box(chart_top_scale_row, chart_frame_left_column, chart_base_row, chart_frame_right_column(n),
            chart_frame_colour, 0);
  for (int row = chart_top_scale_row; row <= chart_base_row; row += 2) {
    chart_row_tick(static_cast<int16_t>(row), chart_scale_tick_column, chart_frame_colour);
  }
  // The count comes from the application unchecked; an int counter cannot
  // wrap at n = 32767.
  for (int p = 1; p <= n; ++p) {
    chart_column_tick(chart_position_tick_row, chart_position_column(static_cast<int16_t>(p)), chart_frame_colour);
  }
}

void chart_grid_lines(int16_t first_row, int16_t first_column, int16_t last_row, int16_t last_column,
                      int16_t colour) {
  const uint16_t kept = gfx_get_line_pattern();
  gfx_set_line_pattern(chart_dotted_line_pattern);
  chart_set_colour(colour);
  const int16_t x1 = cell_x(first_column, cell_leading);
  const int16_t x2 = cell_x(last_column, cell_trailing);
  for (int row = first_row; row <= last_row; row += 2) {
    const int16_t y = cell_y(static_cast<int16_t>(row), cell_centre);
    gfx_move_to(x1, y);
    gfx_line_to(x2, y);
  }
  gfx_set_line_pattern(kept);
  // The middle scale line, solid (in the kept pattern) and brighter, over
  // the dotted one.
  chart_set_colour(static_cast<int16_t>(colour + 8));
  const int16_t y = cell_y(static_cast<int16_t>(first_row + 4), cell_centre);
  gfx_move_to(x1, y);
  gfx_line_to(x2, y);
}

void chart_grid(int16_t n) {
  chart_grid_lines(chart_top_scale_row, chart_frame_left_column, chart_base_row, chart_frame_right_column(n),
                   chart_grid_colour);
}
