// HP-GL/2 in PCL: the picture frame, the part of the logical page that
// HP-GL/2 draws in, set by PCL commands: its size (ESC * c n X, Y in
// decipoints), its anchor at the cursor (ESC * c 0 T), and the plot size
// scaled to fill it (ESC * c n K, L in inches).
#include <algorithm>
#include <cmath>

#include "pages/pcl.h"

namespace preview::pcl {
namespace {

constexpr double units_per_decipoint = 600.0 / 720;

}  // namespace

// The default frame: the logical page's width from its left edge, and its
// length less the top margin above and as much below, from the top margin
// down; no plot size.
void Pcl::reset_picture_frame() {
  const Point corner = to_logical({0, top_margin_}, direction_);
  frame_x_ = 0;
  frame_y_ = corner.y;
  frame_width_ = logical_width();
  frame_height_ = std::max<std::int64_t>(1, logical_length() - 2 * frame_y_);
  plot_width_ = plot_height_ = 0;
}

hpgl::Frame Pcl::picture_frame() const {
  hpgl::Frame f;
  f.left = static_cast<double>(frame_x_);
  f.top = static_cast<double>(frame_y_ - feeder_.sheet().origin_y);
  f.width = static_cast<double>(std::max<std::int64_t>(1, frame_width_));
  f.height = static_cast<double>(std::max<std::int64_t>(1, frame_height_));
  f.plot_width = plot_width_;
  f.plot_height = plot_height_;
  f.landscape = orientation_ % 2 == 1;
  return f;
}

// ESC * c n X, Y: the frame's width and height in decipoints; 0 the
// logical page's width, its length less an inch.
bool Pcl::on_frame_size(std::size_t, const Parameter& p) {
  const auto size = static_cast<std::int64_t>(std::llround(std::clamp(p.real, 0.0, 1e7) * units_per_decipoint));
  if (p.name == 'X') {
    frame_width_ = size > 0 ? std::min(size, position_limit) : logical_width();
  } else {
    frame_height_ = size > 0 ? std::min(size, position_limit) : std::max<std::int64_t>(1, logical_length() - 600);
  }
  return true;
}

// ESC * c 0 T: the frame's top left corner at the cursor.
bool Pcl::on_frame_anchor(std::size_t, const Parameter& p) {
  if (p.value != 0) return true;
  const Point at = to_logical({x_, y_}, direction_);
  frame_x_ = at.x;
  frame_y_ = at.y;
  return true;
}

// ESC * c n K, L: the plot's width and height in inches, scaled to the
// frame; 0 unscaled.
bool Pcl::on_plot_size(std::size_t, const Parameter& p) {
  const double size = std::clamp(p.real, 0.0, 1e4) * 600;
  (p.name == 'K' ? plot_width_ : plot_height_) = size;
  return true;
}

std::span<const Command> frame_commands() {
  static constexpr Command rows[] = {
      {'*', 'c', 'X', &Pcl::on_frame_size},
      {'*', 'c', 'Y', &Pcl::on_frame_size},
      {'*', 'c', 'T', &Pcl::on_frame_anchor},
      {'*', 'c', 'K', &Pcl::on_plot_size},
      {'*', 'c', 'L', &Pcl::on_plot_size},
  };
  return rows;
}

}  // namespace preview::pcl
