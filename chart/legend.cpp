#include "chart/legend.h"

#include <cstring>

#include "chart/layout.h"
#include "chart/screen.h"
#include "chart/series.h"
#include "gfx/gfx.h"

void chart_column_label(const char* text, int16_t p) {
  const int16_t shift = (text[0] != '\0' && text[1] == '\0') ? 1 : 0;
  chart_text(chart_position_label_row, static_cast<int16_t>(chart_position_column(p) - 1 + shift), text,
             chart_label_colour);
}

void chart_row_label(int16_t k, const char* text) {
  std::size_t len = 0;
  while (len < chart_scale_label_width && text[len] != '\0') ++len;
  char field[chart_scale_label_width + 1];
  const std::size_t pad = chart_scale_label_width - len;
  std::memset(field, ' ', pad);
  std::memcpy(field + pad, text, len);
  field[chart_scale_label_width] = '\0';
  chart_text(static_cast<int16_t>(k + 5), chart_scale_label_column, field, chart_label_colour);
}

void chart_swatch(int16_t row, int16_t column, int16_t series) {
  const int16_t x1 = cell_x(column, cell_leading);
  const int16_t x2 = cell_x(static_cast<int16_t>(column + 1), cell_trailing);
  const int16_t top = cell_y(row, cell_leading);
  const int16_t bottom = cell_y(row, cell_trailing);
  // A quarter of the row off at the top and at the bottom: 2 pixels of an
  // 8-pixel row, 3 of a 14-pixel row, 4 of a 16-pixel row.
  const auto q = static_cast<int16_t>(static_cast<int16_t>(bottom - top + 1) / 4);
  if (series >= 1 && series <= chart_series_count) {
    const chart_series_style& s = chart_series[series - 1];
    chart_set_colour(s.colour);
    gfx_set_fill_pattern(s.pattern);
  }
  const auto y1 = static_cast<int16_t>(top + q);
  const auto y2 = static_cast<int16_t>(bottom - q);
  gfx_rectangle(gfx_interior, x1, y1, x2, y2);
  gfx_rectangle(gfx_border, x1, y1, x2, y2);
}

void chart_for_box(int16_t m, int16_t colour) {
  chart_set_colour(colour);
  gfx_rectangle(gfx_border, cell_x(chart_for_box_left_column, cell_leading),
                cell_y(chart_for_box_top_row, cell_leading), cell_x(chart_for_box_right_column, cell_trailing),
                cell_y(static_cast<int16_t>(2 * m + 6), cell_trailing));
  chart_text(chart_for_caption_row, chart_for_text_column, "For:", colour);
}

void chart_for_entry_first(int16_t k, const char* text, int16_t colour) {
  chart_text(static_cast<int16_t>(2 * k + 4), chart_for_text_column, text, colour);
}

void chart_for_entry_second(int16_t k, const char* text, int16_t colour) {
  chart_text(static_cast<int16_t>(2 * k + 5), chart_for_second_text_column, text, colour);
}
