#include "chart/screen.h"

chart_screen_state chart_screen;

namespace {

// Adapter codes of the video configuration.
constexpr int16_t adapter_cga = 2, adapter_ega = 4, adapter_vga = 8, adapter_mcga = 16, adapter_hercules = 32;
constexpr int16_t monitor_colour = 2, monitor_enhanced = 4, monitor_analog = 24;

}  // namespace

void chart_open() {
  gfx_get_config(&chart_screen.config);
  const int16_t mode = chart_screen.config.mode;
  // Only the two colour text modes count as a colour display; a chart mode
  // already set does not, so a second open falls back to the 2-colour or
  // monochrome mode.
  chart_screen.colour_display = (mode == 1 || mode == 3) ? 1 : 0;
  int16_t chart_mode;
  switch (chart_screen.config.adapter) {
    case adapter_cga:
      chart_screen.colour_display = 0;
      chart_mode = 6;
      break;
    case adapter_ega: chart_mode = chart_screen.colour_display ? 16 : 15; break;
    case adapter_vga: chart_mode = chart_screen.colour_display ? 18 : 17; break;
    case adapter_mcga:
      chart_screen.colour_display = 0;
      chart_mode = 17;
      break;
    case adapter_hercules: chart_mode = 8; break;
    default: return;  // no chart mode here: nothing is set or cleared
  }
  gfx_set_mode(chart_mode);
  gfx_get_config(&chart_screen.config);
  gfx_clear_screen();
}

void chart_close() {
  gfx_get_config(&chart_screen.config);
  const int16_t mode = chart_screen.config.mode;
  if (mode == 2 || mode == 3 || mode == 7) return;
  gfx_set_mode(6);
  int16_t text_mode = 2;
  const int16_t monitor = chart_screen.config.monitor;
  if (monitor == monitor_colour || monitor == monitor_enhanced) {
    text_mode = 3;
  } else if (monitor == monitor_analog) {
    text_mode = (mode == 16 || mode == 18) ? 3 : 2;
  }
  if (gfx_set_mode(text_mode) == 0 && text_mode == 2) gfx_set_mode(7);
}

void chart_set_colour(int16_t colour) {
  if (chart_screen.colour_display) {
    gfx_set_colour(colour);
    return;
  }
  int16_t mapped = 0;
  if (colour != 0) {
    int16_t r;
    if (colour < 16) {
      mapped = 0;
      r = colour;
    } else {
      mapped = 16;
      r = static_cast<int16_t>(colour % 16);
    }
    if (r >= 8) mapped = static_cast<int16_t>(mapped + 8);
    mapped = static_cast<int16_t>(mapped + 1);
  }
  gfx_set_colour(mapped);
}

int16_t cell_to_pixel(int16_t i, int16_t anchor, int16_t c, int16_t p) {
  const auto cells = static_cast<int16_t>(c + 1);
  // Before any chart mode is set the configuration holds zeros: there is no
  // grid to place on, and every cell maps to pixel 0 rather than dividing by
  // a cell count of 0.
  if (cells == 0) return 0;
  auto s = static_cast<int16_t>(static_cast<int16_t>(p + 1) / cells);
  if (static_cast<int16_t>(s * cells) != static_cast<int16_t>(p + 1)) {
    const auto cells2 = static_cast<int16_t>(c + 2);
    if (cells2 == 0) return 0;
    s = static_cast<int16_t>(static_cast<int16_t>(p + c + 2) / cells2);
  }
  const auto pixel = static_cast<int16_t>(i * s);
  switch (anchor) {
    case cell_centre: return static_cast<int16_t>(pixel + s / 2);
    case cell_trailing: return static_cast<int16_t>(pixel + s - 1);
    default: return pixel;
  }
}

int16_t cell_x(int16_t column, int16_t anchor) {
  return cell_to_pixel(column, anchor, static_cast<int16_t>(chart_screen.config.text_columns - 1),
                       chart_screen.config.x_pixels);
}

int16_t cell_y(int16_t row, int16_t anchor) {
  return cell_to_pixel(row, anchor, static_cast<int16_t>(chart_screen.config.text_rows - 1),
                       chart_screen.config.y_pixels);
}

void chart_text(int16_t row, int16_t column, const char* text, int16_t colour) {
  gfx_set_text_position(static_cast<int16_t>(row + 1), static_cast<int16_t>(column + 1));
  gfx_set_text_colour(chart_screen.colour_display ? colour : 1);
  gfx_out_text(text);
}
