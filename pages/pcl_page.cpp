// PCL: the page and its margins: page size, orientation, top margin, text
// length, perforation skip, left and right margins.
#include "pages/pcl.h"

#include <algorithm>
#include <optional>

namespace preview::pcl {

bool Pcl::on_margin(std::size_t, const Parameter& p) {  // ESC & a L, M: columns
  const std::int64_t place = std::clamp<std::int64_t>(p.value * hmi_, 0, page_width());
  if (p.name == 'L') {
    if (place < right_margin_) left_margin_ = place;
    x_ = std::max(x_, left_margin_);
  } else if (place + hmi_ > left_margin_) {
    right_margin_ = std::min<std::int64_t>(place + hmi_, page_width());
  }
  return true;
}

// ESC & l E, lines of the current VMI from the top of the logical page;
// the text length goes back to the rest of the page less 1/2 inch. A
// margin below the page is ignored. A cursor at the home position moves
// with it, as on a LaserJet.
bool Pcl::on_top_margin(std::size_t, const Parameter& p) {
  const std::int64_t margin = std::clamp<std::int64_t>(p.value, 0, value_limit / 60000) * vmi_;
  if (vmi_ == 0 || margin > page_length()) return true;
  const bool was_home = at_home();
  top_margin_ = margin;
  text_length_ = default_text_length();
  if (was_home) y_ = home_y();
  return true;
}

// ESC & l F, lines of the current VMI; 0 is the default length. A length
// that passes the bottom of the logical page is ignored.
bool Pcl::on_text_length(std::size_t, const Parameter& p) {
  std::int64_t length = std::clamp<std::int64_t>(p.value, 0, value_limit / 60000) * vmi_;
  if (length == 0) length = default_text_length();
  if (top_margin_ + length <= page_length()) text_length_ = length;
  return true;
}

bool Pcl::on_perforation_skip(std::size_t, const Parameter& p) {  // ESC & l L
  perforation_skip_ = p.value != 0;
  return true;
}

bool Pcl::on_page_size(std::size_t, const Parameter& p) {  // ESC & l A
  std::optional<Paper> paper;
  switch (p.value) {
    case 1:
      paper = Paper::executive;
      break;
    case 2:
      paper = Paper::letter;
      break;
    case 3:
      paper = Paper::legal;
      break;
    case 26:
      paper = Paper::a4;
      break;
    default:
      break;
  }
  // Any value prints the page that holds anything and homes the cursor;
  // a size the printer has starts a logical page of that size.
  if (feeder_.marked()) eject();
  home_cursor();
  if (paper) new_logical_page(*paper, orientation_);
  return true;
}

bool Pcl::on_orientation(std::size_t, const Parameter& p) {  // ESC & l O
  // The same orientation again changes nothing. A new one starts a
  // logical page; the motion indexes go back to the font's pitch and 6
  // lines an inch.
  if (p.value < 0 || p.value > 3 || p.value == orientation_) return true;
  new_logical_page(paper_, static_cast<int>(p.value));
  font_changed();
  vmi_ = power_on_vmi;
  home_cursor();
  return true;
}

std::span<const Command> page_commands() {
  static constexpr Command rows[] = {
      {'&', 'a', 'L', &Pcl::on_margin},
      {'&', 'a', 'M', &Pcl::on_margin},
      {'&', 'l', 'E', &Pcl::on_top_margin},
      {'&', 'l', 'F', &Pcl::on_text_length},
      {'&', 'l', 'L', &Pcl::on_perforation_skip},
      {'&', 'l', 'A', &Pcl::on_page_size},
      {'&', 'l', 'O', &Pcl::on_orientation},
  };
  return rows;
}

}  // namespace preview::pcl
