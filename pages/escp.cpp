// Epson ESC/P, as an 8-pin dot-matrix printer (FX, LX, MX families)
// understands it.
//
// Units: the head position across in 1/720 inch from the left edge of the
// printable area, the paper position down in 1/216 inch from the top of
// form. The 8 pins are 1/72 inch (3 units) apart; bit 128 of a column byte
// fires the top pin.
//
// The commands are read through two tables: one for the control codes,
// one for the ESC sequences, each row giving the parameter bytes a command
// takes and what it does. A command the printer does not act on is skipped
// with its parameters.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pages/charsets.h"
#include "pages/reader.h"

namespace preview {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::int32_t pin_pitch = 3;                // 1/72 inch in 1/216 inch
constexpr std::int32_t head_height = 7 * pin_pitch;  // top pin to bottom pin
constexpr std::int32_t power_on_spacing = 36;        // 1/6 inch
constexpr std::int64_t position_limit = std::int64_t{1} << 30;

// Character cells across, in 1/720 inch.
constexpr std::int32_t pica_width = 72;       // 10 per inch
constexpr std::int32_t elite_width = 60;      // 12 per inch
constexpr std::int32_t condensed_pica = 42;   // 17.14 per inch
constexpr std::int32_t condensed_elite = 36;  // 20 per inch
// A narrow-carriage printer sets its right margin at 80 pica columns.
constexpr std::int32_t power_on_right_margin = 80 * pica_width;
constexpr int tab_every = 8;  // power-on tab stops, in characters

// The letters of the draft type: capitals 7 pins high standing on the 7th
// pin, descenders on the 8th and below; super- and subscripts half as high
// on the upper and lower pins.
constexpr std::int32_t type_size = 29;  // the em of a letter whose capitals are 7 pins
constexpr std::int32_t type_baseline = 7 * pin_pitch;
constexpr std::int32_t script_size = 16;
constexpr std::int32_t superscript_baseline = 4 * pin_pitch - 1;
constexpr std::int32_t subscript_baseline = 8 * pin_pitch;

struct BitImageDensity {
  int dots_per_inch;
  // High-speed modes move the head so fast that a pin which fired cannot
  // fire again in the very next column.
  bool high_speed;
};

// ESC * m, m = 0 to 7. ESC K, L, Y and Z stand for m = 0 to 3 until ESC ?
// assigns them another.
constexpr std::array<BitImageDensity, 8> densities{{
    {60, false},   // single density
    {120, false},  // double density
    {120, true},   // high-speed double density
    {240, true},   // quadruple density
    {80, false},   // CRT graphics
    {72, false},   // one-to-one plotter
    {90, false},   // CRT graphics II
    {144, false},  // double-density plotter
}};

std::string command_name(std::uint8_t command) {
  char buf[16];
  if (command > 0x20 && command < 0x7F) {
    std::snprintf(buf, sizeof buf, "ESC %c", command);
  } else {
    std::snprintf(buf, sizeof buf, "ESC 0x%02X", command);
  }
  return buf;
}

class Escp;
using Handler = void (Escp::*)(std::size_t at, std::uint8_t code, std::span<const std::uint8_t> params);

struct Command {
  std::uint8_t code;
  std::uint8_t params;  // fixed parameter bytes, taken before the handler runs
  Handler run;          // nullptr: skipped with its parameters
};

class Escp final : public Reader {
 public:
  Escp(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path) : Reader(data, from, paper_path) {
    initialise();
  }

  // The rows of the tables; the handlers are members, so the tables are
  // built here.
  static const std::array<const Command*, 256>& escape_table();
  static const std::array<Handler, 32>& control_table();

 private:
  void step() override {
    const std::size_t at = pos_;
    const std::uint8_t b = data_[pos_++];
    if (b < 0x20) {
      if (const Handler h = control_table()[b]) (this->*h)(at, b, {});
      return;
    }
    if (b == 0x7F) return;  // DEL
    if (b >= 0x80 && b < 0xA0 && upper_controls()) {
      // In the italic table the upper control codes act as the lower ones.
      const auto low = static_cast<std::uint8_t>(b & 0x7F);
      if (low != esc) {
        if (const Handler h = control_table()[low]) (this->*h)(at, low, {});
      }
      return;
    }
    print_character(at, b);
  }

  void initialise() {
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

  bool upper_controls() const { return upper_controls_set_ || !graphics_table_; }

  std::int32_t character_width() const {
    std::int32_t w = condensed_ ? (elite_ ? condensed_elite : condensed_pica) : (elite_ ? elite_width : pica_width);
    if (double_width_ || one_line_wide_) w *= 2;
    return w;
  }

  // Top of form on a new sheet, at the left margin.
  bool form_feed(std::size_t at) {
    x_ = left_margin_;
    y_ = 0;
    one_line_wide_ = false;
    return eject(at);
  }

  // Before anything prints at the current line: a line whose bottom pin
  // would fall below the printable area (or the page length set) goes to
  // the top of a new sheet.
  bool start_line(std::size_t at) {
    if (y_ + head_height < std::min<std::int64_t>(feeder_.sheet().printable_height, page_length_)) return true;
    return form_feed(at);
  }

  void line_feed() {
    x_ = left_margin_;
    y_ = std::min<std::int64_t>(y_ + line_spacing_, position_limit);
    one_line_wide_ = false;
  }

  void print_character(std::size_t at, std::uint8_t b) {
    if (!start_line(at)) return;
    std::int32_t w = character_width();
    // A character that would pass the right margin goes to the next line,
    // as the printer prints its full line buffer.
    if (x_ + w > right_margin_ && x_ > left_margin_) {
      line_feed();
      if (!start_line(at)) return;
      w = character_width();
    }
    TextRun run;
    run.x = static_cast<std::int32_t>(x_);
    run.pitch = w;
    run.style = style_;
    const bool italic_half = !graphics_table_ && b >= 0x80;
    const auto low = static_cast<std::uint8_t>(b & 0x7F);
    char32_t c = graphics_table_ ? (b < 0x80 ? epson_national(national_, b) : cp437(b)) : epson_national(national_, low);
    if (italic_half) run.style.italic = true;
    if (c == 0x7F) c = U' ';
    run.text.assign(1, c);
    const auto y = static_cast<std::int32_t>(y_);
    run.size = script_ == 0 ? type_size : script_size;
    run.baseline = y + (script_ == 0 ? type_baseline : script_ == 1 ? superscript_baseline : subscript_baseline);
    feeder_.put_text(std::move(run));
    x_ += w;
  }

  // Takes `count` parameter bytes after the command at `at`, or reports
  // the command cut short.
  bool take(std::size_t at, std::size_t count, std::uint8_t command) {
    if (left() >= count) return true;
    fail_cut_short(at, command_name(command), expected(count, "parameter byte"));
    return false;
  }

  // --- control codes ---

  void on_escape(std::size_t at, std::uint8_t, std::span<const std::uint8_t>) {
    if (left() == 0) {
      fail(at, "ESC at the end of the data");
      return;
    }
    const std::uint8_t c = data_[pos_++];
    const Command* command = escape_table()[c];
    if (command == nullptr) {
      // Not a command of the printer: ESC is dropped. A control code after
      // it keeps its own meaning (a CR or LF must not be lost).
      if (c < 0x20) --pos_;
      return;
    }
    if (!take(at, command->params, c)) return;
    const std::span<const std::uint8_t> params = data_.subspan(pos_, command->params);
    pos_ += command->params;
    if (command->run != nullptr) (this->*command->run)(at, c, params);
  }
  void on_cr(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { x_ = left_margin_; }
  void on_lf(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { line_feed(); }
  void on_ff(std::size_t at, std::uint8_t, std::span<const std::uint8_t>) {
    form_feed(at);
    form_feed_command();
  }
  void on_vt(std::size_t at, std::uint8_t, std::span<const std::uint8_t>) {
    // To the next vertical tab stop; without stops, a line feed. With no
    // stop left below, to the top of the next form.
    if (vertical_tabs_.empty()) {
      line_feed();
      return;
    }
    const auto next = std::upper_bound(vertical_tabs_.begin(), vertical_tabs_.end(), y_);
    if (next == vertical_tabs_.end()) {
      form_feed(at);
      return;
    }
    x_ = left_margin_;
    y_ = *next;
    one_line_wide_ = false;
  }
  void on_ht(std::size_t, std::uint8_t, std::span<const std::uint8_t>) {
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
  void on_bs(std::size_t, std::uint8_t, std::span<const std::uint8_t>) {
    x_ = std::max<std::int64_t>(left_margin_, x_ - character_width());
  }
  void on_so(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { one_line_wide_ = true; }
  void on_si(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { condensed_ = true; }
  void on_dc2(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { condensed_ = false; }
  void on_dc4(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { one_line_wide_ = false; }

  // --- ESC sequences ---

  void on_reset(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { initialise(); }
  void on_spacing(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p) {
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
  void on_feed(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p) {
    // ESC J: one immediate feed of n/216 inch; ESC j: backwards.
    if (c == 'J') {
      y_ = std::min<std::int64_t>(y_ + p[0], position_limit);
    } else {
      y_ = std::max<std::int64_t>(0, y_ - p[0]);
    }
  }
  void on_absolute(std::size_t, std::uint8_t, std::span<const std::uint8_t> p) {
    // n/60 inch from the left margin
    x_ = left_margin_ + 12 * (p[0] + 256 * p[1]);
  }
  void on_relative(std::size_t, std::uint8_t, std::span<const std::uint8_t> p) {
    // signed n/120 inch, not past the left margin
    const auto n = static_cast<std::int16_t>(p[0] | (p[1] << 8));
    x_ = std::max<std::int64_t>(left_margin_, x_ + 6 * std::int64_t{n});
  }
  void on_reassign(std::size_t, std::uint8_t, std::span<const std::uint8_t> p) {
    // ESC ? K|L|Y|Z m: let ESC K, L, Y or Z print in mode m
    const std::string_view letters = "KLYZ";
    if (const auto i = letters.find(static_cast<char>(p[0])); i != std::string_view::npos) klyz_modes_[i] = p[1];
  }
  void on_klyz(std::size_t at, std::uint8_t c, std::span<const std::uint8_t>) {
    const std::string_view letters = "KLYZ";
    bit_image(at, command_name(c), klyz_modes_[letters.find(static_cast<char>(c))]);
  }
  void on_graphics(std::size_t at, std::uint8_t, std::span<const std::uint8_t> p) {
    bit_image(at, "ESC * " + std::to_string(p[0]), p[0]);
  }
  void on_page_length(std::size_t at, std::uint8_t c, std::span<const std::uint8_t> p) {
    // ESC C n: n lines of the current spacing; ESC C NUL n: n inches.
    if (p[0] != 0) {
      page_length_ = std::int64_t{p[0]} * line_spacing_;
      return;
    }
    if (!take(at, 1, c)) return;
    const std::uint8_t inches = data_[pos_++];
    if (inches != 0) page_length_ = 216 * std::int64_t{inches};
  }
  void on_tabs(std::size_t at, std::uint8_t c, std::span<const std::uint8_t>) {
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
  void on_list(std::size_t at, std::uint8_t c, std::span<const std::uint8_t>) {
    // ESC b: a channel of the vertical format unit, closed by NUL.
    while (pos_ < data_.size()) {
      if (data_[pos_++] == 0) return;
    }
    fail_cut_short_because(at, command_name(c), "no NUL closes its list");
  }
  void on_extended(std::size_t at, std::uint8_t, std::span<const std::uint8_t> p) {
    // ESC/P 2 extended command: ESC ( letter nL nH and that many bytes
    const std::size_t n = p[1] + 256u * p[2];
    if (left() < n) {
      fail_cut_short(at, "ESC ( " + std::string(1, static_cast<char>(p[0])), announced(n, "byte"));
      return;
    }
    pos_ += n;
  }
  void on_type(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p) {
    switch (c) {
      case 'M':
        elite_ = true;
        break;
      case 'P':
        elite_ = false;
        break;
      case 0x0F:
        condensed_ = true;
        break;
      case 0x0E:
        one_line_wide_ = true;
        break;
      case 'W':  // n = 1 or '1' on, 0 or '0' off
        double_width_ = (p[0] & 1) != 0;
        break;
      case 'E':
        style_.bold = true;
        break;
      case 'F':
        style_.bold = false;
        break;
      case 'G':
        style_.double_strike = true;
        break;
      case 'H':
        style_.double_strike = false;
        break;
      case '4':
        style_.italic = true;
        break;
      case '5':
        style_.italic = false;
        break;
      case '-':
        style_.underline = (p[0] & 1) != 0;
        break;
      case 'S':  // 0 superscript, 1 subscript
        script_ = (p[0] & 1) != 0 ? 2 : 1;
        break;
      case 'T':
        script_ = 0;
        break;
      default:
        break;
    }
  }
  void on_master(std::size_t, std::uint8_t, std::span<const std::uint8_t> p) {
    // ESC ! n: 1 elite, 2 proportional (drawn at its pitch), 4 condensed,
    // 8 emphasized, 16 double-strike, 32 double width, 64 italic, 128
    // underline.
    const std::uint8_t n = p[0];
    elite_ = (n & 1) != 0;
    condensed_ = (n & 4) != 0;
    style_.bold = (n & 8) != 0;
    style_.double_strike = (n & 16) != 0;
    double_width_ = (n & 32) != 0;
    style_.italic = (n & 64) != 0;
    style_.underline = (n & 128) != 0;
  }
  void on_table(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p) {
    switch (c) {
      case 't':  // 0 italic, 1 graphics (code page 437)
        graphics_table_ = (p[0] & 1) != 0;
        break;
      case 'R':
        national_ = p[0] < epson_national_sets ? p[0] : 0;
        break;
      case '6':
        upper_controls_set_ = false;
        break;
      default:  // '7'
        upper_controls_set_ = true;
        break;
    }
  }
  void on_margin(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p) {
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

  // A bit image: nL nH, then that many column bytes, one column of the
  // density each, bit 128 on the top pin.
  void bit_image(std::size_t at, const std::string& name, std::uint8_t mode) {
    if (left() < 2) {
      fail_cut_short(at, name, "nL nH expected", true);
      return;
    }
    const std::size_t n = data_[pos_] + 256u * data_[pos_ + 1];
    pos_ += 2;
    if (mode >= densities.size()) {
      fail(at, name + ": bit-image density " + std::to_string(mode) + " is not one of an 8-pin printer");
      return;
    }
    if (left() < n) {
      fail_cut_short(at, name + " bit image", announced(n, "column byte"));
      return;
    }
    const BitImageDensity density = densities[mode];
    const auto step = static_cast<std::uint16_t>(720 / density.dots_per_inch);
    if (n > 0 && !start_line(at)) return;
    // Pin by pin, so that the dots go down in their order on the page.
    for (int pin = 0; pin < 8; ++pin) {
      const auto mask = static_cast<std::uint8_t>(0x80 >> pin);
      bool fired = false;  // in the previous column
      for (std::size_t col = 0; col < n; ++col) {
        const bool wanted = (data_[pos_ + col] & mask) != 0;
        const bool struck = wanted && !(density.high_speed && fired);
        fired = struck;
        if (wanted)
          feeder_.put(x_ + static_cast<std::int64_t>(col) * step, y_ + pin * pin_pitch, step, pin_pitch, struck);
      }
    }
    if (n > 0) feeder_.mark();
    pos_ += n;
    x_ = std::min<std::int64_t>(x_ + static_cast<std::int64_t>(n) * step, position_limit);
  }

  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  std::int32_t line_spacing_ = power_on_spacing;
  std::array<std::uint8_t, 4> klyz_modes_{0, 1, 2, 3};
  bool elite_ = false;
  bool condensed_ = false;
  bool double_width_ = false;
  bool one_line_wide_ = false;  // SO: double width to the end of the line
  TextStyle style_;
  int script_ = 0;  // 0 normal, 1 superscript, 2 subscript
  bool graphics_table_ = true;
  bool upper_controls_set_ = false;  // ESC 7
  int national_ = 0;
  std::int64_t left_margin_ = 0;
  std::int64_t right_margin_ = power_on_right_margin;
  std::vector<std::int64_t> tabs_;
  bool default_tabs_ = true;
  std::vector<std::int64_t> vertical_tabs_;
  std::int64_t page_length_ = 0;
};

const std::array<const Command*, 256>& Escp::escape_table() {
  static const std::vector<Command> rows = {
      // Printer set-up and line spacing.
      {'@', 0, &Escp::on_reset},
      {'0', 0, &Escp::on_spacing},
      {'1', 0, &Escp::on_spacing},
      {'2', 0, &Escp::on_spacing},
      {'3', 1, &Escp::on_spacing},
      {'A', 1, &Escp::on_spacing},
      {'J', 1, &Escp::on_feed},
      {'j', 1, &Escp::on_feed},
      {'C', 1, &Escp::on_page_length},
      {'B', 0, &Escp::on_tabs},
      {'D', 0, &Escp::on_tabs},
      {'b', 0, &Escp::on_list},
      {'l', 1, &Escp::on_margin},
      {'Q', 1, &Escp::on_margin},
      // Head position.
      {'$', 2, &Escp::on_absolute},
      {'\\', 2, &Escp::on_relative},
      // Bit images.
      {'K', 0, &Escp::on_klyz},
      {'L', 0, &Escp::on_klyz},
      {'Y', 0, &Escp::on_klyz},
      {'Z', 0, &Escp::on_klyz},
      {'*', 1, &Escp::on_graphics},
      {'?', 2, &Escp::on_reassign},
      // Type.
      {'M', 0, &Escp::on_type},
      {'P', 0, &Escp::on_type},
      {0x0F, 0, &Escp::on_type},
      {0x0E, 0, &Escp::on_type},
      {'W', 1, &Escp::on_type},
      {'E', 0, &Escp::on_type},
      {'F', 0, &Escp::on_type},
      {'G', 0, &Escp::on_type},
      {'H', 0, &Escp::on_type},
      {'4', 0, &Escp::on_type},
      {'5', 0, &Escp::on_type},
      {'-', 1, &Escp::on_type},
      {'S', 1, &Escp::on_type},
      {'T', 0, &Escp::on_type},
      {'!', 1, &Escp::on_master},
      {'t', 1, &Escp::on_table},
      {'R', 1, &Escp::on_table},
      {'6', 0, &Escp::on_table},
      {'7', 0, &Escp::on_table},
      {'(', 3, &Escp::on_extended},
      // Skipped with their parameters: paper-end sensing, print direction,
      // speed, type styles this preview does not draw (NLQ, proportional,
      // double height, outline), user-defined characters, justification,
      // skip over perforation, colour, intercharacter space.
      {'#', 0, nullptr},
      {'8', 0, nullptr},
      {'9', 0, nullptr},
      {'<', 0, nullptr},
      {'=', 0, nullptr},
      {'>', 0, nullptr},
      {'O', 0, nullptr},
      {'g', 0, nullptr},
      {'%', 1, nullptr},
      {'+', 1, nullptr},
      {'/', 1, nullptr},
      {'I', 1, nullptr},
      {'N', 1, nullptr},
      {'U', 1, nullptr},
      {'a', 1, nullptr},
      {'i', 1, nullptr},
      {'k', 1, nullptr},
      {'m', 1, nullptr},
      {'p', 1, nullptr},
      {'q', 1, nullptr},
      {'r', 1, nullptr},
      {'s', 1, nullptr},
      {'w', 1, nullptr},
      {'x', 1, nullptr},
      {0x19, 1, nullptr},
      {'e', 2, nullptr},
      {'f', 2, nullptr},
      {':', 3, nullptr},
  };
  static const std::array<const Command*, 256> table = [] {
    std::array<const Command*, 256> t{};
    for (const Command& c : rows) t[c.code] = &c;
    return t;
  }();
  return table;
}

const std::array<Handler, 32>& Escp::control_table() {
  static const std::array<Handler, 32> table = [] {
    std::array<Handler, 32> t{};
    t[0x08] = &Escp::on_bs;
    t[0x09] = &Escp::on_ht;
    t[0x0A] = &Escp::on_lf;
    t[0x0B] = &Escp::on_vt;
    t[0x0C] = &Escp::on_ff;
    t[0x0D] = &Escp::on_cr;
    t[0x0E] = &Escp::on_so;
    t[0x0F] = &Escp::on_si;
    t[0x12] = &Escp::on_dc2;
    t[0x14] = &Escp::on_dc4;
    t[0x1B] = &Escp::on_escape;
    // NUL, BEL, DC1, DC3 (printer select), CAN (cancel the line buffer)
    // leave nothing on paper.
    return t;
  }();
  return table;
}

}  // namespace

std::unique_ptr<Reader> escp_reader(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path) {
  return std::make_unique<Escp>(data, from, paper_path);
}

}  // namespace preview
