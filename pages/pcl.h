// HP PCL 5, as a LaserJet understands it: raster graphics, text in its
// fixed-pitch fonts, rules and filled areas, downloaded bitmap fonts.
//
// Units: the cursor in 1/600 inch from the logical page origin; for text
// the cursor stands on the baseline. The print direction (ESC & a P) turns
// the logical page's coordinate system by quarter turns for what is
// printed after it: the cursor and the margins are kept in the turned
// system, and each character, rule and raster row is carried from there
// to the sheet. The logical page runs the whole
// length of the sheet: its top is the sheet's top edge, 1/6 inch above the
// printable area that the page's dots and runs are counted from. A
// LaserJet starts with a top margin of 1/2 inch and homes the cursor 3/4
// of a line (the VMI) below it: 1/2 inch plus 1/8 inch at 6 lines an inch.
// Absolute vertical positions count from the top margin, rows from the
// home line. Positions in the data are PCL units
// of 1/300 inch (ESC * p), decipoints of 1/720 inch (ESC & a H, V),
// columns of the horizontal motion index in 1/120 inch and rows of the
// vertical motion index in 1/48 inch; raster rows are 1/75, 1/100, 1/150,
// 1/200, 1/300 or 1/600 inch high and wide.
//
// An escape sequence is ESC, a parameterised character (0x21-0x2F), an
// optional group character (0x60-0x7E), then one or more parameters: a
// value field (sign, digits, decimals) and a parameter character, lower
// case (0x60-0x7E) when another parameter of the same group follows, upper
// case (0x40-0x5E) for the last. ESC and one character 0x30-0x7E is a
// two-character sequence (ESC E, the reset; ESC 9, clear the margins).
// Each parameter is carried out through a table of the sequences the
// preview acts on; every other parameter is skipped.
//
// The interpreter is one class over the language's state record
// (pcl_state.h), its code one file a command group, pcl_GROUP.cpp, named
// as the chapters of the printer's manual are; each group lists its
// commands in a table of its own, which the command reader
// (pcl_reader.cpp) looks parameters up in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "pages/pcl_state.h"
#include "pages/reader.h"

namespace preview::pcl {

struct Parameter {
  std::int64_t value = 0;  // integer part, saturated
  double real = 0;         // with its decimals
  bool signed_value = false;
  bool has_value = false;
  std::uint8_t name = 0;  // upper case
};

struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

struct Box {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
};

class Pcl;
using Handler = bool (Pcl::*)(std::size_t at, const Parameter& p);

// One row of a command table: the parameterised character, the group
// character (0: none) and the parameter character (0: any) it is for.
struct Command {
  std::uint8_t first;
  std::uint8_t group;
  std::uint8_t name;
  Handler run;
};

class Pcl final : public Reader, private PclState {
 public:
  // pcl_reader.cpp
  Pcl(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path);
  void step() override;
  void escape(std::size_t at);
  bool value_field(Parameter& p);
  void digits(Parameter& p);
  bool parameter(std::size_t at, std::uint8_t first, std::uint8_t group, const Parameter& p);
  bool skip_data(std::size_t at, std::uint8_t first, std::uint8_t group, const Parameter& p);

  // pcl_resets.cpp
  std::int64_t default_text_length() const;
  void reset_vertical_margins();
  void reset_state();
  void clear_margins();
  void reset(std::size_t at);
  void new_logical_page(Paper paper, int orientation);
  void home_cursor();

  // pcl_direction.cpp
  Point to_logical(Point p, int direction) const;
  Point from_logical(Point p, int direction) const;
  Box printable() const;
  Point on_sheet(std::int64_t x, std::int64_t y) const;
  std::optional<Box> cells_on_sheet(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) const;
  void put_dot(std::int64_t x, std::int64_t y, std::uint16_t w, std::uint16_t h);
  bool on_print_direction(std::size_t, const Parameter& p);
  // The logical page spans the printable width and the sheet's length;
  // the printable area, which the page's coordinates count from, starts
  // origin_y below its top.
  std::int64_t logical_width() const { return feeder_.sheet().printable_width; }
  std::int64_t logical_length() const { return feeder_.sheet().height; }
  bool turned() const { return direction_ % 2 == 1; }
  // The logical page as the print direction has it: turned a quarter, its
  // width is the logical page's length.
  std::int64_t page_width() const { return turned() ? logical_length() : logical_width(); }
  std::int64_t page_length() const { return turned() ? logical_width() : logical_length(); }
  static Box box_of(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  std::int64_t printable_top() const { return printable().top; }
  std::int64_t printable_bottom() const { return printable().bottom; }

  // pcl_page.cpp
  bool on_margin(std::size_t, const Parameter& p);
  bool on_top_margin(std::size_t, const Parameter& p);
  bool on_text_length(std::size_t, const Parameter& p);
  bool on_perforation_skip(std::size_t, const Parameter& p);
  bool on_page_size(std::size_t at, const Parameter& p);
  bool on_orientation(std::size_t at, const Parameter& p);
  std::int64_t text_bottom() const { return top_margin_ + text_length_; }

  // pcl_cursor.cpp
  void line_feed();
  void control_code(std::size_t at, std::uint8_t b);
  void move(std::int64_t& axis, const Parameter& p, double units, std::int64_t origin);
  bool on_units_x(std::size_t, const Parameter& p);
  bool on_units_y(std::size_t, const Parameter& p);
  bool on_column(std::size_t, const Parameter& p);
  bool on_row(std::size_t, const Parameter& p);
  bool on_decipoints_x(std::size_t, const Parameter& p);
  bool on_decipoints_y(std::size_t, const Parameter& p);
  void set_vmi(std::int64_t vmi);
  bool on_lines_per_inch(std::size_t, const Parameter& p);
  bool on_vmi(std::size_t, const Parameter& p);
  bool on_hmi(std::size_t, const Parameter& p);
  bool on_line_termination(std::size_t, const Parameter& p);
  // The first line's baseline: 3/4 of the VMI below the top margin.
  std::int64_t home_y() const { return top_margin_ + 3 * vmi_ / 4; }
  bool at_home() const { return x_ == left_margin_ && y_ == home_y(); }
  void carriage_return() { x_ = left_margin_; }

  // pcl_fonts.cpp
  void font_changed();
  void character(std::size_t at, std::uint8_t b);
  std::int64_t put_character(const FontRequest& f, std::uint8_t b, std::int64_t fixed_advance);
  bool on_underline(std::size_t, const Parameter& p);
  bool on_font_attribute(std::size_t, const Parameter& p, std::uint8_t first);
  bool on_primary_attribute(std::size_t at, const Parameter& p);
  bool on_secondary_attribute(std::size_t at, const Parameter& p);
  bool on_transparent(std::size_t at, const Parameter& p);
  const FontRequest& font() const { return secondary_ ? secondary_font_ : primary_font_; }
  FontRequest& font_of(std::uint8_t first) { return first == ')' ? secondary_font_ : primary_font_; }

  // pcl_symbol_sets.cpp
  bool on_symbol_set(std::size_t, const Parameter& p, std::uint8_t first);
  bool on_primary_set(std::size_t at, const Parameter& p);
  bool on_secondary_set(std::size_t at, const Parameter& p);

  // pcl_soft_fonts.cpp
  void put_glyph(const Glyph& g);
  bool on_font_id(std::size_t, const Parameter& p);
  bool on_char_code(std::size_t, const Parameter& p);
  bool on_font_control(std::size_t, const Parameter& p);
  bool font_header(std::size_t at, const Parameter& p);
  bool character_data(std::size_t at, const Parameter& p);

  // pcl_rules.cpp
  bool on_rule_size(std::size_t, const Parameter& p);
  bool on_pattern_id(std::size_t, const Parameter& p);
  bool on_fill(std::size_t, const Parameter& p);
  // An area the print model's source covers, black all over (a rule, a
  // stretch of raster or glyph dots), at (x, y) in the print direction,
  // laid in the pattern `kind` of `id` (as pattern_of counts), or white
  // over anything (`whitens`, ESC * c 1 P); left out where it changes
  // nothing.
  void put_source_area(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int kind, int id,
                       bool whitens);
  // `count` black dots of dot_w by dot_h in a row from (x, y): the page's
  // dots, or through the current pattern and raster operation an area.
  void put_source_dots(std::int64_t x, std::int64_t y, std::int64_t count, std::int64_t dot_w, std::int64_t dot_h);

  // pcl_palette.cpp
  bool on_simple_colour(std::size_t, const Parameter& p);
  bool on_configure_image_data(std::size_t at, const Parameter& p);
  bool on_colour_component(std::size_t, const Parameter& p);
  bool on_assign_colour(std::size_t, const Parameter& p);

  // pcl_print_model.cpp
  bool on_source_transparency(std::size_t, const Parameter& p);
  bool on_pattern_transparency(std::size_t, const Parameter& p);
  bool on_current_pattern(std::size_t, const Parameter& p);
  bool on_logical_operation(std::size_t, const Parameter& p);
  bool on_pixel_placement(std::size_t, const Parameter& p);
  // The pattern `kind` (as ESC * c P counts: 0 black, 1 white, 2 shading,
  // 3 cross-hatch, 4 user-defined) of pattern ID `id` into `fill`, `level`
  // and `tile`; false for one that does not exist.
  bool pattern_of(int kind, int id, Fill& fill, std::uint8_t& level, Tile& tile);

  // pcl_patterns.cpp
  bool on_pattern_data(std::size_t at, const Parameter& p);
  bool on_pattern_control(std::size_t, const Parameter& p);

  // pcl_raster.cpp
  bool on_compression(std::size_t, const Parameter& p);
  bool on_raster_skip(std::size_t, const Parameter& p);
  bool on_raster_start(std::size_t, const Parameter& p);
  bool on_raster_end(std::size_t, const Parameter& p);
  bool on_resolution(std::size_t, const Parameter& p);
  std::int64_t on_engine_dot(std::int64_t units) const;
  void start_raster(bool at_cursor);
  bool decode_row(std::span<const std::uint8_t> in, std::size_t keep);
  bool raster_row(std::size_t at, std::int64_t value);
  bool on_raster_row(std::size_t at, const Parameter& p) { return raster_row(at, p.value); }
  std::int64_t pitch() const { return 600 / (raster_ ? raster_resolution_ : resolution_); }

  // pcl_other_languages.cpp
  bool pjl_line(std::size_t at);
  void skip_to_universal_exit();
  bool on_language(std::size_t at, const Parameter& p);

  // hpgl_frame.cpp: the picture frame HP-GL/2 draws in.
  void reset_picture_frame();
  hpgl::Frame picture_frame() const;
  bool on_frame_size(std::size_t, const Parameter& p);
  bool on_frame_anchor(std::size_t, const Parameter& p);
  bool on_plot_size(std::size_t, const Parameter& p);
};

// The command tables of the groups, each in its group's file, and all of
// them together.
std::span<const Command> direction_commands();
std::span<const Command> page_commands();
std::span<const Command> cursor_commands();
std::span<const Command> fonts_commands();
std::span<const Command> symbol_sets_commands();
std::span<const Command> soft_fonts_commands();
std::span<const Command> rules_commands();
std::span<const Command> raster_commands();
std::span<const Command> other_languages_commands();
std::span<const Command> frame_commands();
std::span<const Command> palette_commands();
std::span<const Command> patterns_commands();
std::span<const Command> print_model_commands();
const std::vector<Command>& command_table();

// The character byte `b` stands for in symbol set `set` (pcl_symbol_sets.cpp).
char32_t symbol(int set, std::uint8_t b);

}  // namespace preview::pcl
