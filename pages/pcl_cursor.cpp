// PCL: the cursor: positions in PCL units, decipoints, columns and rows, the
// line spacing and motion indexes, line ends.
#include "pages/pcl.h"

#include <algorithm>
#include <cmath>

namespace preview::pcl {

// A line feed that ends below the text area (with perforation skip on;
// below the logical page with it off) feeds the page out, printed or
// blank, and the cursor goes to the next page's first line: 3/4 of a line
// below the top margin (with the skip off, below the page's top).
void Pcl::line_feed() {
  const std::int64_t bottom = perforation_skip_ ? text_bottom() : page_length();
  const std::int64_t y = std::min(y_ + vmi_, position_limit);
  if (y <= bottom) {
    y_ = y;
    return;
  }
  eject();
  y_ = perforation_skip_ ? home_y() : 3 * vmi_ / 4;
}

// Cursor position.
void Pcl::move(std::int64_t& axis, const Parameter& p, double units, std::int64_t origin) {
  const auto distance = static_cast<std::int64_t>(std::llround(std::clamp(p.real * units, -1e12, 1e12)));
  axis = std::clamp(p.signed_value ? axis + distance : origin + distance, std::int64_t{0}, position_limit);
}

bool Pcl::on_units_x(std::size_t, const Parameter& p) {  // ESC * p X, 1/300 inch
  move(x_, p, 2, 0);
  return true;
}

// Absolute vertical positions count from the top margin (rows from the
// home line below it), relative ones from the cursor; neither goes
// above the top of the logical page.
bool Pcl::on_units_y(std::size_t, const Parameter& p) {  // ESC * p Y, 1/300 inch from the top margin
  move(y_, p, 2, top_margin_);
  return true;
}

bool Pcl::on_column(std::size_t, const Parameter& p) {  // ESC & a C, columns of the HMI
  move(x_, p, static_cast<double>(hmi_), 0);
  return true;
}

bool Pcl::on_row(std::size_t, const Parameter& p) {  // ESC & a R, rows of the VMI
  move(y_, p, static_cast<double>(vmi_), home_y());
  return true;
}

bool Pcl::on_decipoints_x(std::size_t, const Parameter& p) {  // ESC & a H
  move(x_, p, 600.0 / 720, 0);
  return true;
}

bool Pcl::on_decipoints_y(std::size_t, const Parameter& p) {  // ESC & a V, from the top margin
  move(y_, p, 600.0 / 720, top_margin_);
  return true;
}

// Line and page layout. A new line spacing moves a cursor still at the
// home position to the new home line, 3/4 of the new VMI below the top
// margin, as a LaserJet does.
void Pcl::set_vmi(std::int64_t vmi) {
  const bool was_home = at_home();
  vmi_ = vmi;
  if (was_home) y_ = home_y();
}

bool Pcl::on_lines_per_inch(std::size_t, const Parameter& p) {  // ESC & l D
  if (p.value == 0) {
    set_vmi(0);
  } else if (p.value > 0 && p.value <= 48 && 48 % p.value == 0) {
    set_vmi(600 / p.value);
  }
  return true;
}

bool Pcl::on_vmi(std::size_t, const Parameter& p) {  // ESC & l C, 1/48 inch
  set_vmi(std::clamp<std::int64_t>(std::llround(std::clamp(p.real, 0.0, 1e6) * 12.5), 0, 60000));
  return true;
}

bool Pcl::on_hmi(std::size_t, const Parameter& p) {  // ESC & k H, 1/120 inch
  hmi_ = std::clamp<std::int64_t>(std::llround(std::clamp(p.real, 0.0, 1e6) * 5), 0, 60000);
  return true;
}

bool Pcl::on_line_termination(std::size_t, const Parameter& p) {  // ESC & k G
  if (p.value >= 0 && p.value <= 3) line_termination_ = static_cast<int>(p.value);
  return true;
}

std::span<const Command> cursor_commands() {
  static constexpr Command rows[] = {
      {'*', 'p', 'X', &Pcl::on_units_x},
      {'*', 'p', 'Y', &Pcl::on_units_y},
      {'&', 'a', 'C', &Pcl::on_column},
      {'&', 'a', 'R', &Pcl::on_row},
      {'&', 'a', 'H', &Pcl::on_decipoints_x},
      {'&', 'a', 'V', &Pcl::on_decipoints_y},
      {'&', 'l', 'D', &Pcl::on_lines_per_inch},
      {'&', 'l', 'C', &Pcl::on_vmi},
      {'&', 'k', 'H', &Pcl::on_hmi},
      {'&', 'k', 'G', &Pcl::on_line_termination},
  };
  return rows;
}

// A control code: the line ends (each may do the other as well, ESC & k
// G), form feed, backspace, tab, and shift out and in to the secondary
// and primary font. Other control codes print nothing and move nothing.
void Pcl::control_code(std::size_t, std::uint8_t b) {
  switch (b) {
    case '\r':
      carriage_return();
      if (line_termination_ & 1) line_feed();
      return;
    case '\n':
      if (line_termination_ & 2) carriage_return();
      line_feed();
      return;
    case '\f':
      if (line_termination_ & 2) carriage_return();
      eject();
      form_feed_command();
      y_ = home_y();
      return;
    case '\b':
      x_ = std::max(left_margin_, x_ - last_advance_);
      return;
    case '\t': {
      // Tab stops every 8 columns of the HMI from the left margin.
      const std::int64_t every = std::max<std::int64_t>(1, 8 * hmi_);
      x_ = std::min(left_margin_ + ((x_ - left_margin_) / every + 1) * every, right_margin_);
      return;
    }
    case 0x0E:
      secondary_ = true;
      return;
    case 0x0F:
      secondary_ = false;
      return;
    default:
      return;
  }
}

}  // namespace preview::pcl
