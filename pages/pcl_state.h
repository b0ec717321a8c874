// PCL: the state a LaserJet keeps while it reads a job, one record: the
// cursor, the margins and line spacing, the fonts selected and downloaded,
// raster graphics under way. The resets (ESC E, page size, orientation)
// are in pcl_resets.cpp, the one place that sets the record back.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "pages/hpgl.h"
#include "pages/page.h"

namespace preview::pcl {

constexpr std::uint8_t esc = 0x1B;
constexpr std::int64_t position_limit = std::int64_t{1} << 30;
constexpr std::int64_t value_limit = std::int64_t{1} << 40;
constexpr std::int64_t power_on_vmi = 100;  // 1/6 inch
// The default top and bottom margins of the text area, 1/2 inch each: 3
// lines at 6 lines an inch.
constexpr std::int64_t default_top_margin = 300;
constexpr std::int64_t default_bottom_margin = 300;
constexpr double units_per_point = 600.0 / 72;

// A symbol set by its PCL name: the value times 32 plus the letter's
// number (A = 1), as font headers store it.
constexpr int symbol_set(int value, char letter) { return value * 32 + (letter - 64); }
constexpr int roman_8 = symbol_set(8, 'U');
constexpr int pc_8 = symbol_set(10, 'U');
constexpr int latin_1 = symbol_set(0, 'N');
constexpr int ascii = symbol_set(0, 'U');
constexpr int math_8 = symbol_set(8, 'M');

// What a font selection asks for. A fixed-pitch font is drawn with the
// monospaced type at the pitch asked for; a proportional one with a face
// of the same metrics as its typeface, each character moving the cursor on
// by its own width.
struct FontRequest {
  int symbol_set = roman_8;
  bool proportional = false;
  double pitch = 10;   // characters per inch
  double height = 12;  // points
  int style = 0;       // 0 upright, 1 italic, ...
  int weight = 0;      // -7 to 7, 3 bold
  int typeface = 3;    // Courier
  int downloaded = -1;  // a font selected by its ID
};

// A downloaded bitmap font: cells of 1/300 inch dots.
struct Glyph {
  std::int32_t left = 0;  // offset of the bitmap from the cursor, in dots
  std::int32_t top = 0;   // from the baseline up to the bitmap's top row
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t delta_x = 0;  // the advance, in quarter dots
  std::vector<std::uint8_t> rows;
};
struct BitmapFont {
  bool proportional = false;
  std::int32_t pitch = 0;  // quarter dots
  std::map<std::uint8_t, Glyph> glyphs;
};

inline constexpr std::size_t max_fonts = 64;
inline constexpr std::size_t max_glyph_bytes = 1 << 16;

// Lengths in 1/600 inch, in the coordinates of the print direction.
struct PclState {
  // The cursor, on the baseline of the line it is in.
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  std::int64_t last_advance_ = 60;  // for a backspace

  // The sheet and the print direction.
  Paper paper_ = Paper::a4;
  Paper default_paper_ = Paper::a4;  // the one the job started on, for ESC E
  int orientation_ = 0;  // ESC & l O: 0 portrait, 1 landscape, 2 and 3 the same reversed
  int direction_ = 0;  // the print direction, quarter turns counter-clockwise

  // Margins and motion indexes.
  std::int64_t hmi_ = 60;
  std::int64_t vmi_ = power_on_vmi;
  std::int64_t left_margin_ = 0;
  std::int64_t right_margin_ = 0;
  std::int64_t top_margin_ = default_top_margin;  // from the top of the logical page
  std::int64_t text_length_ = 0;                 // from the top margin down
  bool perforation_skip_ = true;
  int line_termination_ = 0;  // ESC & k G: which line ends also do the other

  // Fonts: the two selected (SO and SI switch between them), and those
  // downloaded, by their IDs.
  FontRequest primary_font_;
  FontRequest secondary_font_;
  bool secondary_ = false;
  bool underline_ = false;
  int font_id_ = 0;    // ESC * c D: the font the next header or control is for
  int char_code_ = 0;  // ESC * c E: the code the next character is for
  std::map<int, BitmapFont> fonts_;

  // Rules and filled areas.
  std::int64_t rule_width_ = 0;
  std::int64_t rule_height_ = 0;
  int pattern_id_ = 0;
  // The print model (pcl_print_model.cpp): the current pattern that text
  // and ESC * c 5 P are laid in (ESC * v T, with the pattern ID it was
  // chosen with), the transparency modes and the raster operation.
  int current_pattern_ = 0;  // 0 black, 1 white, 2 shading, 3 cross-hatch, 4 user-defined
  int current_pattern_id_ = 0;
  PrintModel model_{};
  int pixel_placement_ = 0;  // ESC * l R: 0 grid intersection, 1 grid centred
  // ESC * v A, B, C: the colour the next ESC * v I assigns.
  double colour_components_[3] = {0, 0, 0};

  // Raster graphics.
  int resolution_ = 75;  // dots an inch
  std::int64_t compression_ = 0;
  bool raster_ = false;  // between the start and the end of a graphic
  int raster_resolution_ = 75;
  std::int64_t raster_left_ = 0;
  std::vector<std::uint8_t> row_;  // the row being decoded

  // Other languages: HP-GL/2 is noted once a job.
  bool noted_hpgl_ = false;

  // HP-GL/2 (hpgl_frame.cpp): the picture frame on the logical page, in
  // 1/600 inch along its upright axes (whatever the print direction), its
  // anchor from the logical page's top left; the plot size scaled into it
  // (0: the frame's own); and the plotter's state, kept across switches.
  std::int64_t frame_x_ = 0;
  std::int64_t frame_y_ = 0;
  std::int64_t frame_width_ = 0;
  std::int64_t frame_height_ = 0;
  double plot_width_ = 0;
  double plot_height_ = 0;
  hpgl::Hpgl hpgl_;
};

}  // namespace preview::pcl
