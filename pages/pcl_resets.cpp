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
  current_pattern_ = 0;
  current_pattern_id_ = 0;
  model_ = PrintModel{};
  pixel_placement_ = 0;
  font_id_ = 0;
  char_code_ = 0;
  clear_margins();
  font_changed();
  last_advance_ = hmi_;
  home_cursor();
  reset_picture_frame();
  hpgl_.power_on(picture_frame());
}

void Pcl::clear_margins() {
  left_margin_ = 0;
  right_margin_ = page_width();
}

void Pcl::reset(std::size_t) {
  // A reset prints a page that holds anything; the sheet goes back to the
  // printer's default, upright.
  new_logical_page(default_paper_, 0);
  reset_state();
  // Downloaded temporary fonts go; this preview keeps them all, as
  // permanent ones would stay.
}

// A new logical page, for a reset, a page size or an orientation: the page
// that holds anything is printed, and the next starts on the new sheet in
// print direction 0, with the margins and text length of its size, the
// underline off and the cursor at the home position.
void Pcl::new_logical_page(Paper paper, int orientation) {
  if (feeder_.marked()) eject();
  paper_ = paper;
  orientation_ = orientation;
  const Sheet sheet = page_printer_sheet(paper, orientation % 2 == 1);
  if (!(sheet == feeder_.sheet())) feeder_.load(sheet);
  direction_ = 0;
  raster_ = false;
  clear_margins();
  reset_vertical_margins();
  underline_ = false;
  home_cursor();
  // The picture frame follows the logical page it is set on.
  reset_picture_frame();
}

void Pcl::home_cursor() {
  x_ = left_margin_;
  y_ = home_y();
}

}  // namespace preview::pcl
