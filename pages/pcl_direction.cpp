// PCL: the print direction (ESC & a P): the logical page turned by quarter
// turns, and what is printed carried from there to the sheet.
#include "pages/pcl.h"

#include <algorithm>
#include <optional>

namespace preview::pcl {

// A point in the coordinates of a print direction (quarter turns
// counter-clockwise) on the logical page, and back. At 90 degrees the
// lines run up the page from its bottom left corner, at 180 leftwards
// from its bottom right, at 270 down from its top right.
Point Pcl::to_logical(Point p, int direction) const {
  switch (direction) {
    case 1:
      return {p.y, logical_length() - p.x};
    case 2:
      return {logical_width() - p.x, logical_length() - p.y};
    case 3:
      return {logical_width() - p.y, p.x};
    default:
      return p;
  }
}

Point Pcl::from_logical(Point p, int direction) const {
  switch (direction) {
    case 1:
      return {logical_length() - p.y, p.x};
    case 2:
      return {logical_width() - p.x, logical_length() - p.y};
    case 3:
      return {p.y, logical_width() - p.x};
    default:
      return p;
  }
}

// The printable area in the print direction's coordinates.
Box Pcl::printable() const {
  const Sheet& s = feeder_.sheet();
  return box_of(from_logical({0, s.origin_y}, direction_),
                from_logical({logical_width(), s.origin_y + s.printable_height}, direction_));
}

// A point of the print direction on the page, whose coordinates count
// from the top left of the printable area.
Point Pcl::on_sheet(std::int64_t x, std::int64_t y) const {
  const Point p = to_logical({std::min(x, position_limit), std::min(y, position_limit)}, direction_);
  return {p.x, p.y - feeder_.sheet().origin_y};
}

// A rectangle of w by h from (x, y) in the print direction, on the page;
// what lies outside the printable area is cut off.
std::optional<Box> Pcl::cells_on_sheet(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) const {
  const Sheet& s = feeder_.sheet();
  const Box b = box_of(on_sheet(x, y), on_sheet(x + w, y + h));
  const Box cut{std::max<std::int64_t>(b.left, 0), std::max<std::int64_t>(b.top, 0),
                std::min<std::int64_t>(b.right, s.printable_width), std::min<std::int64_t>(b.bottom, s.printable_height)};
  if (cut.right <= cut.left || cut.bottom <= cut.top) return std::nullopt;
  return cut;
}

// One dot of w by h (a raster cell, a dot of a bitmap character).
void Pcl::put_dot(std::int64_t x, std::int64_t y, std::uint16_t w, std::uint16_t h) {
  const Point at = on_sheet(x, y);
  switch (direction_) {
    case 1:
      feeder_.put(at.x, at.y - w, h, w);
      return;
    case 2:
      feeder_.put(at.x - w, at.y - h, w, h);
      return;
    case 3:
      feeder_.put(at.x - h, at.y, h, w);
      return;
    default:
      feeder_.put(at.x, at.y, w, h);
      return;
  }
}

// ESC & a n P. The cursor keeps its place on the page and the margins
// theirs, each now counted in the new direction: at 90 degrees the old
// left margin is the new top margin, the old top margin the new right
// margin. The HMI stays; raster graphics under way end.
bool Pcl::on_print_direction(std::size_t, const Parameter& p) {
  if (p.signed_value || p.value < 0 || p.value > 270 || p.value % 90 != 0) return true;
  const int to = static_cast<int>(p.value / 90);
  if (to == direction_) return true;
  raster_ = false;
  const Point cursor = to_logical({x_, y_}, direction_);
  const Point a = to_logical({left_margin_, top_margin_}, direction_);
  const Point b = to_logical({right_margin_, top_margin_ + text_length_}, direction_);
  direction_ = to;
  const Point at = from_logical(cursor, direction_);
  x_ = std::clamp<std::int64_t>(at.x, 0, position_limit);
  y_ = std::clamp<std::int64_t>(at.y, 0, position_limit);
  const Box margins = box_of(from_logical(a, direction_), from_logical(b, direction_));
  left_margin_ = margins.left;
  right_margin_ = margins.right;
  top_margin_ = margins.top;
  text_length_ = margins.bottom - margins.top;
  return true;
}

std::span<const Command> direction_commands() {
  static constexpr Command rows[] = {
      {'&', 'a', 'P', &Pcl::on_print_direction},
  };
  return rows;
}

}  // namespace preview::pcl
