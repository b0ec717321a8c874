// The adapter the gfx_* operations of gfx.h act on, the plane of its pixels
// that gfx_get_pixel reads without a call, and the operations themselves
// over it. With none bound they behave as a text mode with no screen:
// nothing is drawn, pixels read as -1. gfx.h is the graphics library as the
// chart code knows it and the adapter works in its terms (gfx_config, the
// rectangle kinds, the read plane); the two meet here, so that the
// library's interface needs nothing of the adapter.
#include <cstring>

#include "gfx/adapter.h"

namespace gfx {
namespace {

Adapter* current_adapter = nullptr;

}  // namespace

namespace detail {
read_plane bound_plane{nullptr, 0, 0};
}  // namespace detail

void Adapter::publish_plane() const {
  detail::bound_plane = info_->graphics ? detail::read_plane{pixels_.data(), static_cast<std::size_t>(info_->width),
                                                             static_cast<std::size_t>(info_->height)}
                                        : detail::read_plane{nullptr, 0, 0};
}

Adapter* bind_adapter(Adapter* adapter) {
  Adapter* previous = current_adapter;
  current_adapter = adapter;
  if (adapter != nullptr) adapter->publish_plane();
  else detail::bound_plane = {nullptr, 0, 0};
  return previous;
}

Adapter* bound_adapter() { return current_adapter; }

}  // namespace gfx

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
