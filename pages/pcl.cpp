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
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/charsets.h"
#include "pages/metrics.h"
#include "pages/reader.h"

namespace preview {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::int64_t position_limit = std::int64_t{1} << 30;
constexpr std::int64_t value_limit = std::int64_t{1} << 40;
constexpr std::int64_t power_on_vmi = 100;  // 1/6 inch
// The default top and bottom margins of the text area, 1/2 inch each: 3
// lines at 6 lines an inch.
constexpr std::int64_t default_top_margin = 300;
constexpr std::int64_t default_bottom_margin = 300;
constexpr double units_per_point = 600.0 / 72;

// The resolutions a LaserJet prints raster at; others are raised to the
// next one.
int supported_resolution(std::int64_t requested) {
  for (int r : {75, 100, 150, 200, 300}) {
    if (requested <= r) return r;
  }
  return 600;
}

bool is_parameterised(std::uint8_t b) { return b >= 0x21 && b <= 0x2F; }
bool is_group(std::uint8_t b) { return b >= 0x60 && b <= 0x7E; }
bool is_terminator(std::uint8_t b) { return b >= 0x40 && b <= 0x5E; }
std::uint8_t upper(std::uint8_t b) { return is_group(b) ? static_cast<std::uint8_t>(b - 0x20) : b; }

struct Parameter {
  std::int64_t value = 0;  // integer part, saturated
  double real = 0;         // with its decimals
  bool signed_value = false;
  bool has_value = false;
  std::uint8_t name = 0;  // upper case
};

std::string sequence_name(std::uint8_t parameterised, std::uint8_t group, std::uint8_t name) {
  std::string s = "ESC ";
  s += static_cast<char>(parameterised);
  if (group != 0) s += static_cast<char>(group);
  if (name != 0) {
    s += ' ';
    s += static_cast<char>(name);
  }
  return s;
}

// A symbol set by its PCL name: the value times 32 plus the letter's
// number (A = 1), as font headers store it.
constexpr int symbol_set(int value, char letter) { return value * 32 + (letter - 64); }
constexpr int roman_8 = symbol_set(8, 'U');
constexpr int pc_8 = symbol_set(10, 'U');
constexpr int latin_1 = symbol_set(0, 'N');
constexpr int ascii = symbol_set(0, 'U');

// The face a typeface number is drawn with when its font is
// proportional: the Times family with serifs, the rest (Univers,
// Helvetica, Arial, ...) without.
Typeface face_of(int typeface) {
  switch (typeface) {
    case 5:      // Times Roman
    case 4101:   // CG Times
    case 4197:   // Garamond
    case 16901:  // Times New Roman
    case 25093:  // Times
    case 4140:   // Century Schoolbook
    case 23:     // Century Schoolbook
    case 4119:   // CG Century Schoolbook
      return Typeface::serif;
    default:
      return Typeface::sans;
  }
}

char32_t symbol(int set, std::uint8_t b) {
  if (set == pc_8) return cp437(b);
  if (b < 0x80) return b;
  if (set == latin_1) return b < 0xA0 ? U' ' : b;
  if (set == ascii) return U' ';
  return roman8(b);
}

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

class Pcl;
using Handler = bool (Pcl::*)(std::size_t at, const Parameter& p);

struct Row {
  std::uint8_t first;
  std::uint8_t group;  // 0: none
  std::uint8_t name;   // 0: any parameter character
  Handler run;
};

class Pcl final : public Reader {
 public:
  Pcl(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path) : Reader(data, from, paper_path) {
    // The sheet loaded: the paper the job starts on.
    for (const Paper p : {Paper::a4, Paper::letter, Paper::legal, Paper::executive}) {
      for (const bool turned : {false, true}) {
        if (page_printer_sheet(p, turned) == feeder_.sheet()) {
          paper_ = default_paper_ = p;
          landscape_ = turned;
        }
      }
    }
    reset_state();
  }

  static const std::vector<Row>& table();

 private:
  void step() override {
    const std::size_t at = pos_;
    const std::uint8_t b = data_[pos_++];
    switch (b) {
      case esc:
        escape(at);
        return;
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
        eject(at);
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
      case ' ':
        character(at, b);
        return;
      default:
        break;
    }
    if (b < 0x20) return;
    if (b == '@' && pjl_line(at)) return;
    character(at, b);
  }

  // --- text ---

  const FontRequest& font() const { return secondary_ ? secondary_font_ : primary_font_; }

  // The first line's baseline: 3/4 of the VMI below the top margin.
  std::int64_t home_y() const { return top_margin_ + 3 * vmi_ / 4; }
  bool at_home() const { return x_ == left_margin_ && y_ == home_y(); }

  // --- the print direction ---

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
  // A point in the coordinates of a print direction (quarter turns
  // counter-clockwise) on the logical page, and back. At 90 degrees the
  // lines run up the page from its bottom left corner, at 180 leftwards
  // from its bottom right, at 270 down from its top right.
  Point to_logical(Point p, int direction) const {
    switch (direction) {
      case 1:
        return {p.y, logical_length() - p.x};
      case 2:
        return {logical_width() - p.x, logical_length() - p.y};
      case 3:
        return {logical_width() - p.y, p.x};
      default:
        return p;
    }
  }
  Point from_logical(Point p, int direction) const {
    switch (direction) {
      case 1:
        return {logical_length() - p.y, p.x};
      case 2:
        return {logical_width() - p.x, logical_length() - p.y};
      case 3:
        return {p.y, logical_width() - p.x};
      default:
        return p;
    }
  }
  static Box box_of(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  // The printable area in the print direction's coordinates.
  Box printable() const {
    const Sheet& s = feeder_.sheet();
    return box_of(from_logical({0, s.origin_y}, direction_),
                  from_logical({logical_width(), s.origin_y + s.printable_height}, direction_));
  }
  std::int64_t printable_top() const { return printable().top; }
  std::int64_t printable_bottom() const { return printable().bottom; }
  // A point of the print direction on the page, whose coordinates count
  // from the top left of the printable area.
  Point on_sheet(std::int64_t x, std::int64_t y) const {
    const Point p = to_logical({std::min(x, position_limit), std::min(y, position_limit)}, direction_);
    return {p.x, p.y - feeder_.sheet().origin_y};
  }
  // A rectangle of w by h from (x, y) in the print direction, on the page;
  // what lies outside the printable area is cut off.
  std::optional<Box> cells_on_sheet(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) const {
    const Sheet& s = feeder_.sheet();
    const Box b = box_of(on_sheet(x, y), on_sheet(x + w, y + h));
    const Box cut{std::max<std::int64_t>(b.left, 0), std::max<std::int64_t>(b.top, 0),
                  std::min<std::int64_t>(b.right, s.printable_width), std::min<std::int64_t>(b.bottom, s.printable_height)};
    if (cut.right <= cut.left || cut.bottom <= cut.top) return std::nullopt;
    return cut;
  }
  // One dot of w by h (a raster cell, a dot of a bitmap character).
  void put_dot(std::int64_t x, std::int64_t y, std::uint16_t w, std::uint16_t h) {
    const Point at = on_sheet(x, y);
    switch (direction_) {
      case 1:
        feeder_.put(at.x, at.y - w, h, w);
        return;
      case 2:
        feeder_.put(at.x - w, at.y - h, w, h);
        return;
      case 3:
        feeder_.put(at.x - h, at.y, h, w);
        return;
      default:
        feeder_.put(at.x, at.y, w, h);
        return;
    }
  }

  // ESC & a n P. The cursor keeps its place on the page and the margins
  // theirs, each now counted in the new direction: at 90 degrees the old
  // left margin is the new top margin, the old top margin the new right
  // margin. The HMI stays; raster graphics under way end.
  bool on_print_direction(std::size_t, const Parameter& p) {
    if (p.signed_value || p.value < 0 || p.value > 270 || p.value % 90 != 0) return true;
    const int to = static_cast<int>(p.value / 90);
    if (to == direction_) return true;
    raster_ = false;
    const Point cursor = to_logical({x_, y_}, direction_);
    const Point a = to_logical({left_margin_, top_margin_}, direction_);
    const Point b = to_logical({right_margin_, top_margin_ + text_length_}, direction_);
    direction_ = to;
    const Point at = from_logical(cursor, direction_);
    x_ = std::clamp<std::int64_t>(at.x, 0, position_limit);
    y_ = std::clamp<std::int64_t>(at.y, 0, position_limit);
    const Box margins = box_of(from_logical(a, direction_), from_logical(b, direction_));
    left_margin_ = margins.left;
    right_margin_ = margins.right;
    top_margin_ = margins.top;
    text_length_ = margins.bottom - margins.top;
    return true;
  }

  // The text area below a top margin: the rest of the logical page less
  // the bottom margin of 1/2 inch, unless the page is shorter than that.
  std::int64_t default_text_length() const {
    const std::int64_t rest = page_length() - top_margin_;
    return rest > default_bottom_margin ? rest - default_bottom_margin : rest;
  }
  void reset_vertical_margins() {
    top_margin_ = page_length() > default_top_margin ? default_top_margin : 0;
    text_length_ = default_text_length();
  }

  void carriage_return() { x_ = left_margin_; }
  void line_feed() {
    y_ = std::min(y_ + vmi_, position_limit);
    // Below the text area, the next line goes to the top of a new page
    // when it prints (perforation skip).
  }

  // The HMI follows the font selected: 1/pitch inch.
  void font_changed() {
    const FontRequest& f = font();
    double pitch = f.proportional ? 120.0 / std::max(f.height, 0.25) : f.pitch;
    if (f.downloaded >= 0) {
      if (const auto it = fonts_.find(f.downloaded); it != fonts_.end() && it->second.pitch > 0)
        pitch = 1200.0 / it->second.pitch;
    }
    hmi_ = std::clamp<std::int64_t>(std::llround(600.0 / std::max(pitch, 0.1)), 1, 6000);
  }

  void character(std::size_t at, std::uint8_t b) {
    const FontRequest& f = font();
    const BitmapFont* bitmap = nullptr;
    if (f.downloaded >= 0) {
      if (const auto it = fonts_.find(f.downloaded); it != fonts_.end()) bitmap = &it->second;
    }
    std::int64_t advance = hmi_;
    const Glyph* glyph = nullptr;
    if (bitmap != nullptr) {
      if (const auto g = bitmap->glyphs.find(b); g != bitmap->glyphs.end()) {
        glyph = &g->second;
        if (bitmap->proportional) advance = std::max<std::int64_t>(0, glyph->delta_x / 2);  // quarter dots to 1/600
      }
    }
    // Without end-of-line wrap a character at or past the right margin is
    // lost; one that reaches over it prints, and the cursor stops at the
    // margin.
    if (x_ >= right_margin_) return;
    if (perforation_skip_ && y_ > text_bottom() && !page_break(at)) return;
    if (y_ > printable_bottom() && !page_break(at)) return;
    if (glyph != nullptr) {
      put_glyph(*glyph);
    } else if (bitmap == nullptr) {
      TextRun run;
      run.text.assign(1, symbol(f.symbol_set, b));
      run.style.bold = f.weight >= 3;
      run.style.italic = f.style != 0;
      run.style.underline = underline_;
      const double em = f.height * units_per_point;
      if (f.proportional) {
        run.face = face_of(f.typeface);
        run.width = static_cast<std::int32_t>(std::clamp(std::lround(em), 1L, 60000L));
        advance = std::max<std::int64_t>(1, std::llround(advance_em(run.face, run.style, run.text[0]) * em));
      }
      const Point origin = on_sheet(x_, y_);
      run.x = static_cast<std::int32_t>(std::clamp(origin.x, -position_limit, position_limit));
      run.baseline = static_cast<std::int32_t>(std::clamp(origin.y, -position_limit, position_limit));
      run.direction = static_cast<std::uint16_t>(90 * direction_);
      run.pitch = static_cast<std::int32_t>(advance);
      run.size = static_cast<std::int32_t>(std::clamp(std::lround(em), 1L, 60000L));
      feeder_.put_text(std::move(run));
    } else {
      feeder_.mark();
    }
    last_advance_ = advance;
    x_ = std::min(x_ + advance, right_margin_);
  }

  void put_glyph(const Glyph& g) {
    const std::int64_t bytes_per_row = (g.width + 7) / 8;
    for (std::int32_t r = 0; r < g.height; ++r) {
      for (std::int32_t c = 0; c < g.width; ++c) {
        const std::size_t i = static_cast<std::size_t>(r * bytes_per_row + c / 8);
        if (i >= g.rows.size() || (g.rows[i] & (0x80 >> (c % 8))) == 0) continue;
        put_dot(x_ + 2 * (g.left + c), y_ + 2 * (r - g.top), 2, 2);
      }
    }
    feeder_.mark();
  }

  std::int64_t text_bottom() const { return top_margin_ + text_length_; }

  bool page_break(std::size_t at) {
    if (!eject(at)) return false;
    y_ = home_y();
    return true;
  }

  // A job language line (@PJL ...) after a universal exit tells the
  // printer about the job; it is not printed. Skips it with its line end.
  // A job that enters another language (PCL XL, PostScript) is skipped to
  // the next universal exit.
  bool pjl_line(std::size_t at) {
    static constexpr std::string_view tag = "PJL";
    if (left() < tag.size() || !std::equal(tag.begin(), tag.end(), data_.begin() + static_cast<std::ptrdiff_t>(pos_))) {
      return false;
    }
    const std::size_t from = pos_;
    while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != esc) ++pos_;
    std::string line(data_.begin() + static_cast<std::ptrdiff_t>(from), data_.begin() + static_cast<std::ptrdiff_t>(pos_));
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (line.find("ENTER") != std::string::npos && line.find("LANGUAGE") != std::string::npos &&
        line.find("PCL", line.find("LANGUAGE")) == std::string::npos) {
      const bool xl = line.find("PCLXL") != std::string::npos;
      note(at, xl ? "PCL XL is not drawn: the job is skipped to its end"
                  : "a job in another printer language is not drawn: it is skipped to its end");
      skip_to_universal_exit();
    } else if (line.find("PCLXL") != std::string::npos) {
      note(at, "PCL XL is not drawn: the job is skipped to its end");
      skip_to_universal_exit();
    }
    return true;
  }

  void skip_to_universal_exit() {
    static constexpr std::string_view exit = "\x1b%-12345X";
    const auto it = std::search(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.end(), exit.begin(), exit.end());
    pos_ = static_cast<std::size_t>(it - data_.begin());
  }

  // --- escape sequences ---

  void escape(std::size_t at) {
    if (left() == 0) {
      fail(at, "ESC at the end of the data");
      return;
    }
    const std::uint8_t first = data_[pos_];
    if (!is_parameterised(first)) {
      if (first < 0x30) return;  // a lone ESC before a control code: the code keeps its meaning
      ++pos_;
      if (first == 'E') reset(at);
      if (first == '9') clear_margins();
      return;
    }
    ++pos_;
    std::uint8_t group = 0;
    if (pos_ < data_.size() && is_group(data_[pos_])) group = data_[pos_++];
    for (;;) {
      Parameter p;
      if (!value_field(p)) {
        fail_cut_short_because(at, sequence_name(first, group, 0));
        return;
      }
      const std::uint8_t c = data_[pos_];
      if (!is_group(c) && !is_terminator(c)) return;  // not PCL syntax: the sequence ends before it
      ++pos_;
      p.name = upper(c);
      if (!parameter(at, first, group, p)) return;
      if (is_terminator(c)) return;
    }
  }

  // Reads an optional sign, digits and decimals; false when the data ends
  // before a parameter character.
  bool value_field(Parameter& p) {
    bool negative = false;
    if (pos_ < data_.size() && (data_[pos_] == '+' || data_[pos_] == '-')) {
      p.signed_value = true;
      negative = data_[pos_] == '-';
      ++pos_;
    }
    digits(p);
    if (pos_ < data_.size() && data_[pos_] == '.') {
      ++pos_;
      double scale = 0.1;
      while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
        p.real += (data_[pos_] - '0') * scale;
        scale /= 10;
        p.has_value = true;
        ++pos_;
      }
    }
    if (negative) {
      p.value = -p.value;
      p.real = -p.real;
    }
    return pos_ < data_.size();
  }

  void digits(Parameter& p) {
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
      p.value = std::min(p.value * 10 + (data_[pos_] - '0'), value_limit);
      p.has_value = true;
      ++pos_;
    }
    p.real = static_cast<double>(p.value);
  }

  // Carries out one parameter; false when the sequence cannot go on.
  bool parameter(std::size_t at, std::uint8_t first, std::uint8_t group, const Parameter& p) {
    for (const Row& row : table()) {
      if (row.first == first && row.group == group && (row.name == p.name || row.name == 0)) {
        return (this->*row.run)(at, p);
      }
    }
    // Sequences followed by binary data: fonts, characters, symbol sets,
    // patterns, palettes (all ... W).
    if (p.name == 'W') return skip_data(at, first, group, p);
    return true;
  }

  bool skip_data(std::size_t at, std::uint8_t first, std::uint8_t group, const Parameter& p) {
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(0, p.value));
    if (left() < n) {
      fail_cut_short(at, sequence_name(first, group, p.name) + " data", announced(n, "byte"));
      return false;
    }
    pos_ += n;
    return true;
  }

  void reset_state() {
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
  }

  void clear_margins() {
    left_margin_ = 0;
    right_margin_ = page_width();
  }

  void reset(std::size_t at) {
    // A reset prints a page that holds anything.
    if (feeder_.marked()) eject(at);
    // The sheet goes back to the printer's default, upright.
    new_sheet(at, default_paper_, false);
    reset_state();
    // Downloaded temporary fonts go; this preview keeps them all, as
    // permanent ones would stay.
  }

  // Raster graphics.
  bool on_raster_row(std::size_t at, const Parameter& p) { return raster_row(at, p.value); }
  bool on_compression(std::size_t, const Parameter& p) {
    compression_ = p.value;
    return true;
  }
  bool on_raster_skip(std::size_t, const Parameter& p) {
    y_ = std::min(y_ + std::max<std::int64_t>(0, p.value) * pitch(), position_limit);
    return true;
  }
  bool on_raster_start(std::size_t, const Parameter& p) {
    start_raster(p.value == 1 || p.value == 3);
    return true;
  }
  bool on_raster_end(std::size_t, const Parameter& p) {
    raster_ = false;
    if (p.name == 'C') compression_ = 0;
    return true;
  }
  bool on_resolution(std::size_t, const Parameter& p) {
    if (!raster_) resolution_ = supported_resolution(p.value);
    return true;
  }

  // Cursor position.
  void move(std::int64_t& axis, const Parameter& p, double units, std::int64_t origin) {
    const auto distance = static_cast<std::int64_t>(std::llround(std::clamp(p.real * units, -1e12, 1e12)));
    axis = std::clamp(p.signed_value ? axis + distance : origin + distance, std::int64_t{0}, position_limit);
  }
  bool on_units_x(std::size_t, const Parameter& p) {  // ESC * p X, 1/300 inch
    move(x_, p, 2, 0);
    return true;
  }
  // Absolute vertical positions count from the top margin (rows from the
  // home line below it), relative ones from the cursor; neither goes
  // above the top of the logical page.
  bool on_units_y(std::size_t, const Parameter& p) {  // ESC * p Y, 1/300 inch from the top margin
    move(y_, p, 2, top_margin_);
    return true;
  }
  bool on_column(std::size_t, const Parameter& p) {  // ESC & a C, columns of the HMI
    move(x_, p, static_cast<double>(hmi_), 0);
    return true;
  }
  bool on_row(std::size_t, const Parameter& p) {  // ESC & a R, rows of the VMI
    move(y_, p, static_cast<double>(vmi_), home_y());
    return true;
  }
  bool on_decipoints_x(std::size_t, const Parameter& p) {  // ESC & a H
    move(x_, p, 600.0 / 720, 0);
    return true;
  }
  bool on_decipoints_y(std::size_t, const Parameter& p) {  // ESC & a V, from the top margin
    move(y_, p, 600.0 / 720, top_margin_);
    return true;
  }
  bool on_margin(std::size_t, const Parameter& p) {  // ESC & a L, M: columns
    const std::int64_t place = std::clamp<std::int64_t>(p.value * hmi_, 0, page_width());
    if (p.name == 'L') {
      if (place < right_margin_) left_margin_ = place;
      x_ = std::max(x_, left_margin_);
    } else if (place + hmi_ > left_margin_) {
      right_margin_ = std::min<std::int64_t>(place + hmi_, page_width());
    }
    return true;
  }

  // Line and page layout. A new line spacing moves a cursor still at the
  // home position to the new home line, 3/4 of the new VMI below the top
  // margin, as a LaserJet does.
  void set_vmi(std::int64_t vmi) {
    const bool was_home = at_home();
    vmi_ = vmi;
    if (was_home) y_ = home_y();
  }
  bool on_lines_per_inch(std::size_t, const Parameter& p) {  // ESC & l D
    if (p.value == 0) {
      set_vmi(0);
    } else if (p.value > 0 && p.value <= 48 && 48 % p.value == 0) {
      set_vmi(600 / p.value);
    }
    return true;
  }
  bool on_vmi(std::size_t, const Parameter& p) {  // ESC & l C, 1/48 inch
    set_vmi(std::clamp<std::int64_t>(std::llround(std::clamp(p.real, 0.0, 1e6) * 12.5), 0, 60000));
    return true;
  }
  bool on_hmi(std::size_t, const Parameter& p) {  // ESC & k H, 1/120 inch
    hmi_ = std::clamp<std::int64_t>(std::llround(std::clamp(p.real, 0.0, 1e6) * 5), 0, 60000);
    return true;
  }
  // ESC & l E, lines of the current VMI from the top of the logical page;
  // the text length goes back to the rest of the page less 1/2 inch. A
  // margin below the page is ignored. A cursor at the home position moves
  // with it, as on a LaserJet.
  bool on_top_margin(std::size_t, const Parameter& p) {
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
  bool on_text_length(std::size_t, const Parameter& p) {
    std::int64_t length = std::clamp<std::int64_t>(p.value, 0, value_limit / 60000) * vmi_;
    if (length == 0) length = default_text_length();
    if (top_margin_ + length <= page_length()) text_length_ = length;
    return true;
  }
  bool on_perforation_skip(std::size_t, const Parameter& p) {  // ESC & l L
    perforation_skip_ = p.value != 0;
    return true;
  }
  bool on_line_termination(std::size_t, const Parameter& p) {  // ESC & k G
    if (p.value >= 0 && p.value <= 3) line_termination_ = static_cast<int>(p.value);
    return true;
  }
  bool on_page_size(std::size_t at, const Parameter& p) {  // ESC & l A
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
    if (paper) new_sheet(at, *paper, landscape_);
    return true;
  }
  bool on_orientation(std::size_t at, const Parameter& p) {  // ESC & l O
    if (p.value == 0 || p.value == 1) new_sheet(at, paper_, p.value == 1);
    if (p.value == 2 || p.value == 3) new_sheet(at, paper_, p.value == 3);
    return true;
  }
  void new_sheet(std::size_t at, Paper paper, bool landscape) {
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
  }

  // Underline.
  bool on_underline(std::size_t, const Parameter& p) {  // ESC & d D on, @ off
    underline_ = p.name == 'D';
    return true;
  }

  // Fonts.
  FontRequest& font_of(std::uint8_t first) { return first == ')' ? secondary_font_ : primary_font_; }
  bool on_font_attribute(std::size_t, const Parameter& p, std::uint8_t first) {
    FontRequest& f = font_of(first);
    f.downloaded = -1;
    switch (p.name) {
      case 'P':
        f.proportional = p.value == 1;
        break;
      case 'H':
        if (p.real > 0) f.pitch = std::clamp(p.real, 0.1, 576.0);
        break;
      case 'V':
        if (p.real > 0) f.height = std::clamp(p.real, 0.25, 999.75);
        break;
      case 'S':
        f.style = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 32767));
        break;
      case 'B':
        f.weight = static_cast<int>(std::clamp<std::int64_t>(p.value, -7, 7));
        break;
      case 'T':
        f.typeface = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 65535));
        // Line Printer comes in 16.67 pitch, 8.5 point.
        if (f.typeface == 0 && f.pitch == 10) {
          f.pitch = 16.67;
          f.height = 8.5;
        }
        break;
      default:
        return true;
    }
    font_changed();
    return true;
  }
  bool on_primary_attribute(std::size_t at, const Parameter& p) {
    if (p.name == 'W') return character_data(at, p);
    return on_font_attribute(at, p, '(');
  }
  bool on_secondary_attribute(std::size_t at, const Parameter& p) {
    if (p.name == 'W') return font_header(at, p);
    return on_font_attribute(at, p, ')');
  }
  bool on_symbol_set(std::size_t, const Parameter& p, std::uint8_t first) {
    FontRequest& f = font_of(first);
    if (p.name == 'X') {  // a downloaded font by its ID
      f.downloaded = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 32767));
    } else if (p.name == '@') {  // ESC ( 3 @: the default font
      if (p.value == 3) f = FontRequest{};
    } else if (p.name != 'W') {
      f.symbol_set = symbol_set(static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 2047)), static_cast<char>(p.name));
      f.downloaded = -1;
    }
    font_changed();
    return true;
  }
  bool on_primary_set(std::size_t at, const Parameter& p) {
    if (p.name == 'W') return skip_data(at, '(', 0, p);  // a symbol set definition
    return on_symbol_set(at, p, '(');
  }
  bool on_secondary_set(std::size_t at, const Parameter& p) {
    if (p.name == 'W') return skip_data(at, ')', 0, p);
    return on_symbol_set(at, p, ')');
  }
  bool on_font_id(std::size_t, const Parameter& p) {  // ESC * c D
    font_id_ = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 32767));
    return true;
  }
  bool on_char_code(std::size_t, const Parameter& p) {  // ESC * c E
    char_code_ = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 65535));
    return true;
  }
  bool on_font_control(std::size_t, const Parameter& p) {  // ESC * c F
    if (p.value == 0 || p.value == 1) fonts_.clear();
    if (p.value == 2) fonts_.erase(font_id_);
    if (p.value == 3) {
      if (const auto it = fonts_.find(font_id_); it != fonts_.end()) it->second.glyphs.erase(static_cast<std::uint8_t>(char_code_));
    }
    return true;
  }

  // ESC ) s n W: a font header. Bitmap fonts (format 0) are kept; other
  // formats are skipped with their data.
  bool font_header(std::size_t at, const Parameter& p) {
    const std::size_t from = pos_;
    if (!skip_data(at, ')', 's', p)) return false;
    const std::span<const std::uint8_t> h = data_.subspan(from, pos_ - from);
    if (h.size() < 26 || h[2] != 0) return true;
    const auto u16 = [&](std::size_t i) { return static_cast<std::int32_t>(h[i] << 8 | h[i + 1]); };
    if (fonts_.size() >= max_fonts && !fonts_.contains(font_id_)) return true;
    BitmapFont& f = fonts_[font_id_];
    f = BitmapFont{};
    f.proportional = h[13] == 1;
    f.pitch = u16(16);
    font_changed();
    return true;
  }

  // ESC ( s n W: a character of the current font ID at the current code.
  bool character_data(std::size_t at, const Parameter& p) {
    const std::size_t from = pos_;
    if (!skip_data(at, '(', 's', p)) return false;
    const std::span<const std::uint8_t> d = data_.subspan(from, pos_ - from);
    const auto it = fonts_.find(font_id_);
    if (it == fonts_.end() || d.size() < 16 || d[0] != 4 || d[1] != 0 || char_code_ > 255) return true;
    const auto s16 = [&](std::size_t i) { return static_cast<std::int32_t>(static_cast<std::int16_t>(d[i] << 8 | d[i + 1])); };
    Glyph g;
    const std::size_t descriptor = std::max<std::size_t>(14, d[2]) + 2;  // format and continuation bytes
    g.left = s16(6);
    g.top = s16(8);
    g.width = std::clamp(s16(10), 0, 16384);
    g.height = std::clamp(s16(12), 0, 16384);
    g.delta_x = s16(14);
    if (descriptor > d.size() || d[3] != 1) return true;  // class 1, uncompressed bitmap
    const std::size_t need = static_cast<std::size_t>((g.width + 7) / 8) * static_cast<std::size_t>(g.height);
    const std::span<const std::uint8_t> bits = d.subspan(descriptor);
    if (need > bits.size() || need > max_glyph_bytes) return true;
    g.rows.assign(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(need));
    it->second.glyphs[static_cast<std::uint8_t>(char_code_)] = std::move(g);
    return true;
  }

  // Rules and filled areas: ESC * c A, B (PCL units), H, V (decipoints),
  // G (pattern), P (fill).
  bool on_rule_size(std::size_t, const Parameter& p) {
    const double units = p.name == 'A' || p.name == 'B' ? 2 : 600.0 / 720;
    const auto size = static_cast<std::int64_t>(std::llround(std::clamp(p.real, 0.0, 1e7) * units));
    (p.name == 'A' || p.name == 'H' ? rule_width_ : rule_height_) = std::min(size, position_limit);
    return true;
  }
  bool on_pattern_id(std::size_t, const Parameter& p) {
    pattern_id_ = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 32767));
    return true;
  }
  bool on_fill(std::size_t, const Parameter& p) {
    // The area's top left corner at the cursor, in the print direction.
    const std::optional<Box> box = cells_on_sheet(x_, y_, rule_width_, rule_height_);
    if (!box) return true;
    Area a;
    a.x = static_cast<std::int32_t>(box->left);
    a.y = static_cast<std::int32_t>(box->top);
    a.w = static_cast<std::int32_t>(box->right - box->left);
    a.h = static_cast<std::int32_t>(box->bottom - box->top);
    a.direction = static_cast<std::uint16_t>(90 * direction_);
    switch (p.value) {
      case 0:  // black
        break;
      case 2:  // shading, percent
        if (pattern_id_ <= 0) return true;
        a.fill = Fill::shading;
        a.level = static_cast<std::uint8_t>(std::min(pattern_id_, 100));
        break;
      case 3:  // cross-hatch 1 to 6
        if (pattern_id_ < 1 || pattern_id_ > 6) return true;
        a.fill = Fill::hatch;
        a.level = static_cast<std::uint8_t>(pattern_id_);
        break;
      default:  // white fill, user-defined and current patterns are not drawn
        return true;
    }
    if (a.w > 0 && a.h > 0) feeder_.put_area(a);
    return true;
  }

  // Transparent print data: the bytes are characters, control codes
  // included.
  bool on_transparent(std::size_t at, const Parameter& p) {
    const std::size_t from = pos_;
    if (!skip_data(at, '&', 'p', p)) return false;
    for (std::size_t i = from; i < pos_; ++i) character(at, data_[i]);
    return true;
  }

  // HP-GL/2 is not drawn: its commands are skipped to the return to PCL
  // (ESC % n A), a reset or a universal exit.
  bool on_language(std::size_t at, const Parameter& p) {
    if (p.name == 'X' && p.value == -12345) {  // universal exit: a new job
      noted_hpgl_ = false;
      return true;
    }
    if (p.name != 'B') return true;
    if (!noted_hpgl_) note(at, "HP-GL/2 graphics are not drawn");
    noted_hpgl_ = true;
    while (pos_ + 1 < data_.size()) {
      if (data_[pos_] == esc && (data_[pos_ + 1] == '%' || data_[pos_ + 1] == 'E')) {
        if (data_[pos_ + 1] == 'E') return false;
        std::size_t q = pos_ + 2;
        while (q < data_.size() && (data_[q] == '-' || data_[q] == '+' || (data_[q] >= '0' && data_[q] <= '9'))) ++q;
        if (q < data_.size() && (data_[q] == 'A' || data_[q] == 'X')) return false;  // read on from here
      }
      ++pos_;
    }
    pos_ = data_.size();
    return false;
  }

  std::int64_t pitch() const { return 600 / (raster_ ? raster_resolution_ : resolution_); }

  // A raster graphic starts on a whole dot of the print engine: 1/300 inch
  // on the 300-dpi LaserJets, whose raster resolutions (75, 100, 150, 300)
  // divide 300, 1/600 on the 600-dpi ones that 200 and 600 need. The cursor
  // is kept in 1/600 inch, where 3/4 of a 1/6-inch line lands on half a
  // 300-dpi dot; it is taken down to the engine dot it lies in.
  std::int64_t on_engine_dot(std::int64_t units) const {
    const std::int64_t dot = 300 % raster_resolution_ == 0 ? 2 : 1;
    return units - (((units % dot) + dot) % dot);
  }

  void start_raster(bool at_cursor) {
    if (raster_) return;
    raster_ = true;
    raster_resolution_ = resolution_;
    raster_left_ = at_cursor ? on_engine_dot(x_) : 0;
    y_ = on_engine_dot(y_);
  }

  // Decodes `n` bytes of raster data into row_, keeping no more bytes than
  // the printable width can show. False for a method the preview cannot
  // decode.
  bool decode_row(std::span<const std::uint8_t> in, std::size_t keep) {
    row_.clear();
    auto put = [&](std::uint8_t b, std::size_t count) {
      count = std::min(count, keep - std::min(keep, row_.size()));
      row_.insert(row_.end(), count, b);
    };
    switch (compression_) {
      case 0:
        row_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(std::min(keep, in.size())));
        return true;
      case 1:  // run-length: a repeat count less one, then the byte; a lone last byte is dropped
        for (std::size_t i = 0; i + 1 < in.size(); i += 2) put(in[i + 1], in[i] + 1u);
        return true;
      case 2:  // TIFF PackBits
        for (std::size_t i = 0; i < in.size();) {
          const auto control = static_cast<std::int8_t>(in[i++]);
          if (control >= 0) {
            for (std::size_t k = 0; k <= static_cast<std::size_t>(control) && i < in.size(); ++k) put(in[i++], 1);
          } else if (control != -128) {
            if (i < in.size()) put(in[i++], static_cast<std::size_t>(1 - control));
          }
        }
        return true;
      default:
        return false;
    }
  }

  bool raster_row(std::size_t at, std::int64_t value) {
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(0, value));
    if (left() < n) {
      fail_cut_short(at, "ESC *b W raster row", announced(n, "byte"));
      return false;
    }
    if (compression_ < 0 || compression_ > 2) {
      fail(at, "ESC *b W: raster compression method " + std::to_string(compression_) + " is not supported");
      return false;
    }
    // A row without ESC * r A starts raster graphics at the left edge.
    start_raster(false);
    const std::int64_t dot = pitch();
    const std::int64_t width = printable().right - raster_left_;
    const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(0, (width + 8 * dot - 1) / (8 * dot)));
    decode_row(data_.subspan(pos_, n), keep);
    pos_ += n;
    // The paper runs out: the row goes to the top of the printable area
    // of the next sheet.
    if (y_ + dot > printable_bottom()) {
      if (!eject(at)) return false;
      y_ = printable_top();
    }
    for (std::size_t i = 0; i < row_.size(); ++i) {
      if (row_[i] == 0) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if ((row_[i] & (0x80 >> bit)) == 0) continue;
        const std::int64_t x = raster_left_ + (static_cast<std::int64_t>(i) * 8 + bit) * dot;
        put_dot(x, y_, static_cast<std::uint16_t>(dot), static_cast<std::uint16_t>(dot));
      }
    }
    feeder_.mark();
    y_ = std::min(y_ + dot, position_limit);
    return true;
  }

  static constexpr std::size_t max_fonts = 64;
  static constexpr std::size_t max_glyph_bytes = 1 << 16;

  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  int resolution_ = 75;
  std::int64_t compression_ = 0;
  bool raster_ = false;
  int raster_resolution_ = 75;
  std::int64_t raster_left_ = 0;
  std::vector<std::uint8_t> row_;

  Paper paper_ = Paper::a4;
  Paper default_paper_ = Paper::a4;
  bool landscape_ = false;
  int direction_ = 0;  // the print direction, quarter turns counter-clockwise
  FontRequest primary_font_;
  FontRequest secondary_font_;
  bool secondary_ = false;
  std::int64_t hmi_ = 60;
  std::int64_t vmi_ = power_on_vmi;
  std::int64_t last_advance_ = 60;
  std::int64_t left_margin_ = 0;
  std::int64_t right_margin_ = 0;
  std::int64_t top_margin_ = default_top_margin;  // from the top of the logical page
  std::int64_t text_length_ = 0;                 // from the top margin down
  bool perforation_skip_ = true;
  int line_termination_ = 0;
  bool underline_ = false;
  std::int64_t rule_width_ = 0;
  std::int64_t rule_height_ = 0;
  int pattern_id_ = 0;
  int font_id_ = 0;
  int char_code_ = 0;
  std::map<int, BitmapFont> fonts_;
  bool noted_hpgl_ = false;
};

const std::vector<Row>& Pcl::table() {
  static const std::vector<Row> rows = {
      // Raster graphics.
      {'*', 'b', 'W', &Pcl::on_raster_row},
      {'*', 'b', 'M', &Pcl::on_compression},
      {'*', 'b', 'Y', &Pcl::on_raster_skip},
      {'*', 'r', 'A', &Pcl::on_raster_start},
      {'*', 'r', 'B', &Pcl::on_raster_end},
      {'*', 'r', 'C', &Pcl::on_raster_end},
      {'*', 't', 'R', &Pcl::on_resolution},
      // Cursor position and margins.
      {'*', 'p', 'X', &Pcl::on_units_x},
      {'*', 'p', 'Y', &Pcl::on_units_y},
      {'&', 'a', 'C', &Pcl::on_column},
      {'&', 'a', 'R', &Pcl::on_row},
      {'&', 'a', 'H', &Pcl::on_decipoints_x},
      {'&', 'a', 'V', &Pcl::on_decipoints_y},
      {'&', 'a', 'L', &Pcl::on_margin},
      {'&', 'a', 'M', &Pcl::on_margin},
      {'&', 'a', 'P', &Pcl::on_print_direction},
      // Lines and pages.
      {'&', 'l', 'D', &Pcl::on_lines_per_inch},
      {'&', 'l', 'C', &Pcl::on_vmi},
      {'&', 'l', 'E', &Pcl::on_top_margin},
      {'&', 'l', 'F', &Pcl::on_text_length},
      {'&', 'l', 'L', &Pcl::on_perforation_skip},
      {'&', 'l', 'A', &Pcl::on_page_size},
      {'&', 'l', 'O', &Pcl::on_orientation},
      {'&', 'k', 'H', &Pcl::on_hmi},
      {'&', 'k', 'G', &Pcl::on_line_termination},
      {'&', 'd', 'D', &Pcl::on_underline},
      {'&', 'd', '@', &Pcl::on_underline},
      {'&', 'p', 'X', &Pcl::on_transparent},
      // Fonts.
      {'(', 's', 0, &Pcl::on_primary_attribute},
      {')', 's', 0, &Pcl::on_secondary_attribute},
      {'(', 0, 0, &Pcl::on_primary_set},
      {')', 0, 0, &Pcl::on_secondary_set},
      {'*', 'c', 'D', &Pcl::on_font_id},
      {'*', 'c', 'E', &Pcl::on_char_code},
      {'*', 'c', 'F', &Pcl::on_font_control},
      // Rules and filled areas.
      {'*', 'c', 'A', &Pcl::on_rule_size},
      {'*', 'c', 'B', &Pcl::on_rule_size},
      {'*', 'c', 'H', &Pcl::on_rule_size},
      {'*', 'c', 'V', &Pcl::on_rule_size},
      {'*', 'c', 'G', &Pcl::on_pattern_id},
      {'*', 'c', 'P', &Pcl::on_fill},
      // Other languages.
      {'%', 0, 0, &Pcl::on_language},
  };
  return rows;
}

}  // namespace

std::unique_ptr<Reader> pcl_reader(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path) {
  return std::make_unique<Pcl>(data, from, paper_path);
}

}  // namespace preview
