// The adapter's drawing: pixels, lines in the line pattern, rectangles in
// the fill pattern, as the graphics library draws them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/adapter.h"

namespace gfx {

void Adapter::set_fill_pattern(std::span<const uint8_t, 8> pattern) {
  std::copy(pattern.begin(), pattern.end(), fill_.begin());
}

void Adapter::plot(int x, int y, int16_t colour) {
  if (x < 0 || y < 0 || x >= info_->width || y >= info_->height) return;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(info_->width) + static_cast<std::size_t>(x)] =
      static_cast<uint8_t>(colour);
}

void Adapter::clear_screen() {
  ++drawing_;
  if (!pixels_.empty()) std::memset(pixels_.data(), 0, pixels_.size());
  std::fill(cells_.begin(), cells_.end(), TextCell{' ', 0x07});
  text_row_ = text_column_ = 1;
  if (!info_->graphics && text_sink_) text_sink_->clear();
  touch();
}

void Adapter::line_to(int16_t x, int16_t y) {
  ++drawing_;
  const int16_t from_x = cur_x_, from_y = cur_y_;
  cur_x_ = x;
  cur_y_ = y;
  if (!info_->graphics) return;
  // The pattern runs from the end with the smaller x; a vertical line runs
  // from its start.
  int x0 = from_x, y0 = from_y, x1 = x, y1 = y;
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int dx = x1 - x0;
  const int dy = std::abs(y1 - y0);
  const int sy = y1 >= y0 ? 1 : -1;
  int err = (dx > dy ? dx : -dy) / 2;
  unsigned step = 0;
  for (;;) {
    if (line_pattern_ & (0x8000u >> (step & 15))) plot(x0, y0, colour_);
    ++step;
    if (x0 == x1 && y0 == y1) break;
    const int e = err;
    if (e > -dx) {
      err -= dy;
      x0 += 1;
    }
    if (e < dy) {
      err += dx;
      y0 += sy;
    }
  }
  touch();
}

void Adapter::rectangle(int16_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  ++drawing_;
  if (!info_->graphics) return;
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (kind == gfx_interior) {
    const int cl = std::max(left, 0), cr = std::min(right, info_->width - 1);
    const int ct = std::max(top, 0), cb = std::min(bottom, info_->height - 1);
    for (int y = ct; y <= cb; ++y) {
      const uint8_t row = fill_[static_cast<std::size_t>(y & 7)];
      for (int x = cl; x <= cr; ++x) {
        if (row & (0x80u >> (x & 7))) plot(x, y, colour_);
      }
    }
    touch();
    return;
  }
  if (kind != gfx_border) return;
  // The outline is four lines, each starting the line pattern afresh; the
  // current position is not changed by a rectangle.
  const int16_t keep_x = cur_x_, keep_y = cur_y_;
  const auto l = static_cast<int16_t>(left), r = static_cast<int16_t>(right);
  const auto t = static_cast<int16_t>(top), b = static_cast<int16_t>(bottom);
  move_to(l, t);
  line_to(r, t);
  move_to(l, b);
  line_to(r, b);
  move_to(l, t);
  line_to(l, b);
  move_to(r, t);
  line_to(r, b);
  cur_x_ = keep_x;
  cur_y_ = keep_y;
}

}  // namespace gfx
