#include "chart/bars.h"

#include "chart/layout.h"
#include "chart/screen.h"
#include "chart/series.h"
#include "gfx/gfx.h"

int16_t chart_scale_height(int16_t v, uint8_t percentage, int16_t y_pixels, int16_t text_rows) {
  const auto scaled = percentage ? static_cast<int16_t>(32 * v) : static_cast<int16_t>(8 * v - 800);
  const auto divisor = static_cast<int16_t>(400 * text_rows);
  if (divisor == 0) return 0;
  const int32_t product = int32_t{scaled} * int32_t{y_pixels};
  return static_cast<int16_t>(product / divisor);
}

namespace {

int16_t height(int16_t v, uint8_t percentage) {
  return chart_scale_height(v, percentage, chart_screen.config.y_pixels, chart_screen.config.text_rows);
}

}  // namespace

void chart_bar(int16_t column, int16_t offset, const uint8_t pattern[8], int16_t colour, int16_t v, int16_t c,
               int16_t f, int16_t g, uint8_t percentage) {
  chart_set_colour(colour);
  if (v == 0) return;
  const int16_t columns = chart_screen.config.text_columns;
  if (columns == 0) return;

  // A bar is one cell wide less a free pixel at either side; the three bars
  // of a group take the cells left of, at and right of the column.
  const auto w = static_cast<int16_t>(chart_screen.config.x_pixels / columns);
  const auto h = static_cast<int16_t>(w / 2);
  auto left = static_cast<int16_t>(cell_x(column, cell_centre) + 1);
  switch (offset) {
    case -1: left = static_cast<int16_t>(left - w - h); break;
    case 0: left = static_cast<int16_t>(left - h); break;
    case 1: left = static_cast<int16_t>(left + h); break;
    default: break;
  }
  const auto right = static_cast<int16_t>(left + w - 3);

  gfx_set_fill_pattern(pattern);
  const int16_t base = cell_y(chart_base_row, cell_centre);
  const auto top = static_cast<int16_t>(base - height(v, percentage));
  const auto bottom = static_cast<int16_t>(cell_y(chart_base_row, cell_trailing) - 1);
  // Below 100 points the top lies under the bottom edge; the rectangle
  // takes its corners in either order.
  gfx_rectangle(gfx_interior, left, top, right, bottom);
  gfx_rectangle(gfx_border, left, top, right, bottom);

  // The percentage scale has no comparison marks.
  if (percentage) return;

  const auto x = static_cast<int16_t>(static_cast<int16_t>(left + right) / 2);
  // Both sides are kept to 16 bits, so very large factors or differences
  // wrap round as they do in the rest of the chart's arithmetic.
  const auto threshold = static_cast<int16_t>(f * g);
  const auto difference = static_cast<int16_t>(v - c);
  const auto magnitude = static_cast<int16_t>(difference < 0 ? -difference : difference);
  if (threshold < static_cast<int16_t>(10 * magnitude)) {
    // A head pointing down onto the bar's top, a shaft 8 pixels above it.
    gfx_move_to(x, static_cast<int16_t>(top - 1));
    gfx_line_to(static_cast<int16_t>(x + 1), static_cast<int16_t>(top - 3));
    gfx_line_to(static_cast<int16_t>(x - 1), static_cast<int16_t>(top - 3));
    gfx_line_to(x, static_cast<int16_t>(top - 2));
    gfx_line_to(x, static_cast<int16_t>(top - 8));
  }

  // The comparison value: a band of 5 pixels in colour 0 across the bar's
  // width, painted in the bar's pattern, and a small cross in the bar
  // colour at its middle.
  const auto y = static_cast<int16_t>(base - height(c, 0));
  chart_set_colour(0);
  gfx_rectangle(gfx_interior, left, static_cast<int16_t>(y - 2), right, static_cast<int16_t>(y + 2));
  gfx_rectangle(gfx_border, left, static_cast<int16_t>(y - 2), right, static_cast<int16_t>(y + 2));
  chart_set_colour(colour);
  gfx_move_to(static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1));
  gfx_line_to(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1));
  gfx_move_to(static_cast<int16_t>(x - 1), static_cast<int16_t>(y + 1));
  gfx_line_to(static_cast<int16_t>(x + 1), static_cast<int16_t>(y - 1));
}

void chart_bars(int16_t p, int16_t v1, int16_t v2, int16_t v3, int16_t c1, int16_t c2, int16_t c3, int16_t f1,
                int16_t f2, int16_t f3, int16_t g, int16_t percent_flag) {
  const int16_t column = chart_position_column(p);
  const uint8_t percentage = percent_flag == 1 ? 1 : 0;
  chart_bar(column, -1, chart_series[0].pattern, chart_series[0].colour, v1, c1, f1, g, percentage);
  chart_bar(column, 0, chart_series[1].pattern, chart_series[1].colour, v2, c2, f2, g, percentage);
  chart_bar(column, 1, chart_series[2].pattern, chart_series[2].colour, v3, c3, f3, g, percentage);
}
