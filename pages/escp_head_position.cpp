// ESC/P: the print head across: horizontal tabs, backspace, margins, absolute
// and relative positions.
#include "pages/escp.h"

#include <algorithm>
#include <vector>

namespace preview::escp {

void Escp::on_ht(std::size_t, std::uint8_t, std::span<const std::uint8_t>) {
  std::int64_t stop = -1;
  if (default_tabs_) {
    const std::int64_t every = std::int64_t{tab_every} * character_width();
    stop = left_margin_ + ((x_ - left_margin_) / every + 1) * every;
  } else {
    const auto next = std::upper_bound(tabs_.begin(), tabs_.end(), x_);
    if (next != tabs_.end()) stop = *next;
  }
  if (stop >= 0 && stop < right_margin_) x_ = stop;
}

void Escp::on_absolute(std::size_t, std::uint8_t, std::span<const std::uint8_t> p) {
  // n/60 inch from the left margin
  x_ = left_margin_ + 12 * (p[0] + 256 * p[1]);
}

void Escp::on_relative(std::size_t, std::uint8_t, std::span<const std::uint8_t> p) {
  // signed n/120 inch, not past the left margin
  const auto n = static_cast<std::int16_t>(p[0] | (p[1] << 8));
  x_ = std::max<std::int64_t>(left_margin_, x_ + 6 * std::int64_t{n});
}

void Escp::on_tabs(std::size_t at, std::uint8_t c, std::span<const std::uint8_t>) {
  // ESC D: columns of the current pitch from the left margin; ESC B:
  // lines of the current spacing from the top of form. Closed by NUL.
  std::vector<std::int64_t>& stops = c == 'D' ? tabs_ : vertical_tabs_;
  stops.clear();
  while (pos_ < data_.size()) {
    const std::uint8_t n = data_[pos_++];
    if (n == 0) {
      if (c == 'D') default_tabs_ = false;
      return;
    }
    const std::int64_t place = c == 'D' ? left_margin_ + std::int64_t{n} * character_width()
                                        : std::int64_t{n} * line_spacing_;
    if (stops.empty() || place > stops.back()) stops.push_back(place);
  }
  fail_cut_short_because(at, command_name(c), "no NUL closes its list");
}

void Escp::on_margin(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p) {
  // In columns of the current pitch from the left edge: ESC l the first
  // column printed, ESC Q the column the line ends after.
  const std::int64_t place = std::int64_t{p[0]} * character_width();
  const std::int64_t width = feeder_.sheet().printable_width;
  if (c == 'l') {
    if (place < right_margin_) left_margin_ = place;
    x_ = std::max(x_, left_margin_);
  } else if (place > left_margin_) {
    right_margin_ = std::min(place, width);
  }
}

std::span<const Command> head_position_escapes() {
  static constexpr Command rows[] = {
      {'B', 0, &Escp::on_tabs},
      {'D', 0, &Escp::on_tabs},
      {'l', 1, &Escp::on_margin},
      {'Q', 1, &Escp::on_margin},
      {'$', 2, &Escp::on_absolute},
      {'\\', 2, &Escp::on_relative},
  };
  return rows;
}

std::span<const Control> head_position_controls() {
  static constexpr Control rows[] = {
      {0x08, &Escp::on_bs},
      {0x09, &Escp::on_ht},
  };
  return rows;
}

}  // namespace preview::escp
