// ESC/P: the printer's state record set back to power-on (ESC @), in one
// place.
#include "pages/escp.h"

#include <algorithm>

namespace preview::escp {

void Escp::initialise() {
  line_spacing_ = power_on_spacing;
  klyz_modes_ = {0, 1, 2, 3};
  elite_ = condensed_ = double_width_ = one_line_wide_ = false;
  style_ = TextStyle{};
  script_ = 0;
  graphics_table_ = true;
  upper_controls_set_ = false;
  national_ = 0;
  left_margin_ = 0;
  right_margin_ = std::min(power_on_right_margin, feeder_.sheet().printable_width);
  tabs_.clear();
  default_tabs_ = true;
  vertical_tabs_.clear();
  page_length_ = feeder_.sheet().printable_height;
  x_ = left_margin_;
}

std::span<const Command> state_escapes() {
  static constexpr Command rows[] = {
      {'@', 0, &Escp::on_reset},
  };
  return rows;
}

}  // namespace preview::escp
