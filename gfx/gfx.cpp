// The gfx_* operations over the bound adapter. With none bound they behave
// as a text mode with no screen: nothing is drawn, pixels read as -1.
#include <cstring>

#include "gfx/adapter.h"

namespace {
gfx::Adapter* adapter() { return gfx::bound_adapter(); }
}  // namespace

int16_t gfx_set_mode(int16_t mode) { return adapter() ? adapter()->set_mode(mode) : 0; }

void gfx_get_config(gfx_config* config) {
  if (config == nullptr) return;
  *config = adapter() ? adapter()->config() : gfx_config{};
}

void gfx_set_colour(int16_t index) {
  if (adapter()) adapter()->set_colour(index);
}
void gfx_set_line_pattern(uint16_t mask) {
  if (adapter()) adapter()->set_line_pattern(mask);
}
uint16_t gfx_get_line_pattern() { return adapter() ? adapter()->line_pattern() : 0xFFFF; }
void gfx_clear_screen() {
  if (adapter()) adapter()->clear_screen();
}
void gfx_move_to(int16_t x, int16_t y) {
  if (adapter()) adapter()->move_to(x, y);
}
void gfx_line_to(int16_t x, int16_t y) {
  if (adapter()) adapter()->line_to(x, y);
}
void gfx_rectangle(int16_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (adapter()) adapter()->rectangle(kind, x1, y1, x2, y2);
}
void gfx_set_fill_pattern(const uint8_t pattern[8]) {
  if (adapter() && pattern) adapter()->set_fill_pattern(std::span<const uint8_t, 8>(pattern, 8));
}
void gfx_set_text_position(int16_t row, int16_t column) {
  if (adapter()) adapter()->set_text_position(row, column);
}
void gfx_set_text_colour(int16_t index) {
  if (adapter()) adapter()->set_text_colour(index);
}
void gfx_out_text(const char* text) {
  if (adapter() && text) adapter()->out_text(std::string_view(text, std::strlen(text)));
}
