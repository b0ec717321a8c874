// PCL: the resets of the language's state record, all in one place: ESC E, a
// new page size or orientation.
#include "pages/pcl.h"

namespace preview::pcl {

// The text area below a top margin: the rest of the logical page less
// the bottom margin of 1/2 inch, unless the page is shorter than that.
std::int64_t Pcl::default_text_length() const {
  const std::int64_t rest = page_length() - top_margin_;
  return rest > default_bottom_margin ? rest - default_bottom_margin : rest;
}

void Pcl::reset_vertical_margins() {
  top_margin_ = page_length() > default_top_margin ? default_top_margin : 0;
  text_length_ = default_text_length();
}

void Pcl::reset_state() {
  resolution_ = 75;
  compression_ = 0;
  raster_ = false;
  primary_font_ = FontRequest{};
  secondary_font_ = FontRequest{};
  secondary_ = false;
  vmi_ = power_on_vmi;
  direction_ = 0;
  reset_vertical_margins();
  perforation_skip_ = true;
  line_termination_ = 0;
  underline_ = false;
  rule_width_ = rule_height_ = 0;
  pattern_id_ = 0;
  font_id_ = 0;
  char_code_ = 0;
  clear_margins();
  font_changed();
  last_advance_ = hmi_;
  x_ = 0;
  y_ = home_y();
  reset_picture_frame();
  hpgl_.power_on(picture_frame());
}

void Pcl::clear_margins() {
  left_margin_ = 0;
  right_margin_ = page_width();
}

void Pcl::reset(std::size_t at) {
  // A reset prints a page that holds anything.
  if (feeder_.marked()) eject(at);
  // The sheet goes back to the printer's default, upright.
  new_sheet(at, default_paper_, false);
  reset_state();
  // Downloaded temporary fonts go; this preview keeps them all, as
  // permanent ones would stay.
}

void Pcl::new_sheet(std::size_t at, Paper paper, bool landscape) {
  const Sheet sheet = page_printer_sheet(paper, landscape);
  paper_ = paper;
  landscape_ = landscape;
  if (sheet == feeder_.sheet()) return;
  // A new page size or orientation prints the page that holds anything
  // and starts the next on the new sheet, margins cleared.
  if (feeder_.marked()) eject(at);
  feeder_.load(sheet);
  direction_ = 0;
  clear_margins();
  reset_vertical_margins();
  x_ = 0;
  y_ = home_y();
  reset_picture_frame();
}

}  // namespace preview::pcl
