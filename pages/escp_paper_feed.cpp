// ESC/P: line spacing and paper feed: line feeds, form feeds, the page
// length, vertical tabs and their channels.
#include "pages/escp.h"

#include <algorithm>

namespace preview::escp {

// Top of form on a new sheet, at the left margin.
void Escp::form_feed() {
  x_ = left_margin_;
  y_ = 0;
  one_line_wide_ = false;
  eject();
}

// Before anything prints at the current line: a line whose bottom pin
// would fall below the printable area (or the page length set) goes to
// the top of a new sheet.
void Escp::start_line() {
  if (y_ + head_height >= std::min<std::int64_t>(feeder_.sheet().printable_height, page_length_)) form_feed();
}

void Escp::line_feed() {
  x_ = left_margin_;
  y_ = std::min<std::int64_t>(y_ + line_spacing_, position_limit);
  one_line_wide_ = false;
}

void Escp::on_ff(std::size_t, std::uint8_t, std::span<const std::uint8_t>) {
  form_feed();
  form_feed_command();
}

void Escp::on_vt(std::size_t, std::uint8_t, std::span<const std::uint8_t>) {
  // To the next vertical tab stop; without stops, a line feed. With no
  // stop left below, to the top of the next form.
  if (vertical_tabs_.empty()) {
    line_feed();
    return;
  }
  const auto next = std::upper_bound(vertical_tabs_.begin(), vertical_tabs_.end(), y_);
  if (next == vertical_tabs_.end()) {
    form_feed();
    return;
  }
  x_ = left_margin_;
  y_ = *next;
  one_line_wide_ = false;
}

void Escp::on_spacing(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p) {
  switch (c) {
    case '0':
      line_spacing_ = 27;  // 1/8 inch
      break;
    case '1':
      line_spacing_ = 21;  // 7/72 inch
      break;
    case '2':
      line_spacing_ = power_on_spacing;
      break;
    case '3':  // n/216 inch
      line_spacing_ = p[0];
      break;
    default:  // 'A', n/72 inch
      line_spacing_ = pin_pitch * p[0];
      break;
  }
}

void Escp::on_feed(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p) {
  // ESC J: one immediate feed of n/216 inch; ESC j: backwards.
  if (c == 'J') {
    y_ = std::min<std::int64_t>(y_ + p[0], position_limit);
  } else {
    y_ = std::max<std::int64_t>(0, y_ - p[0]);
  }
}

void Escp::on_page_length(std::size_t at, std::uint8_t c, std::span<const std::uint8_t> p) {
  // ESC C n: n lines of the current spacing; ESC C NUL n: n inches.
  if (p[0] != 0) {
    page_length_ = std::int64_t{p[0]} * line_spacing_;
    return;
  }
  if (!take(at, 1, c)) return;
  const std::uint8_t inches = data_[pos_++];
  if (inches != 0) page_length_ = 216 * std::int64_t{inches};
}

void Escp::on_list(std::size_t at, std::uint8_t c, std::span<const std::uint8_t>) {
  // ESC b: a channel of the vertical format unit, closed by NUL.
  while (pos_ < data_.size()) {
    if (data_[pos_++] == 0) return;
  }
  fail_cut_short_because(at, command_name(c), "no NUL closes its list");
}

std::span<const Command> paper_feed_escapes() {
  static constexpr Command rows[] = {
      {'0', 0, &Escp::on_spacing},
      {'1', 0, &Escp::on_spacing},
      {'2', 0, &Escp::on_spacing},
      {'3', 1, &Escp::on_spacing},
      {'A', 1, &Escp::on_spacing},
      {'J', 1, &Escp::on_feed},
      {'j', 1, &Escp::on_feed},
      {'C', 1, &Escp::on_page_length},
      {'b', 0, &Escp::on_list},
  };
  return rows;
}

std::span<const Control> paper_feed_controls() {
  static constexpr Control rows[] = {
      {0x0A, &Escp::on_lf},
      {0x0B, &Escp::on_vt},
      {0x0C, &Escp::on_ff},
      {0x0D, &Escp::on_cr},
  };
  return rows;
}

}  // namespace preview::escp
