// Epson ESC/P, as an 8-pin dot-matrix printer (FX, LX, MX families)
// understands it.
//
// Units: the head position across in 1/720 inch from the left margin, the
// paper position down in 1/216 inch from the top of form. The 8 pins are
// 1/72 inch (3 units) apart; bit 128 of a column byte fires the top pin.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "preview/reader.h"

namespace preview {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::int32_t pin_pitch = 3;                // 1/72 inch in 1/216 inch
constexpr std::int32_t head_height = 7 * pin_pitch;  // top pin to bottom pin
constexpr std::int32_t cell_width = 72;              // a pica character, 1/10 inch
constexpr std::int32_t power_on_spacing = 36;        // 1/6 inch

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

// Parameter bytes of the commands that only set a mode (pitch, font,
// margins, underline...): skipped with their parameters.
int parameter_count(std::uint8_t command) {
  constexpr std::string_view none = "#456789<=>EFGHMOPTg\x0E\x0F";
  constexpr std::string_view one = "!-%+/INQRSUWaijklmpqrstwx\x19";
  constexpr std::string_view two = "ef";
  constexpr std::string_view three = ":";
  const char c = static_cast<char>(command);
  if (none.find(c) != std::string_view::npos) return 0;
  if (one.find(c) != std::string_view::npos) return 1;
  if (two.find(c) != std::string_view::npos) return 2;
  if (three.find(c) != std::string_view::npos) return 3;
  return -1;
}

std::string command_name(std::uint8_t command) {
  char buf[16];
  if (command > 0x20 && command < 0x7F) {
    std::snprintf(buf, sizeof buf, "ESC %c", command);
  } else {
    std::snprintf(buf, sizeof buf, "ESC 0x%02X", command);
  }
  return buf;
}

class Escp final : public Reader {
 public:
  using Reader::Reader;

 private:
  void step() override {
    const std::size_t at = pos_;
    const std::uint8_t b = data_[pos_++];
    switch (b) {
      case '\r':
        x_ = 0;
        return;
      case '\n':
        x_ = 0;
        y_ += line_spacing_;
        return;
      case '\f':
        form_feed(at);
        form_feed_command();
        return;
      case esc:
        command(at);
        return;
      default:
        break;
    }
    if (b < 0x20 || b == 0x7F) return;  // bell, tabs, shift codes: nothing on paper
    if (!start_line(at)) return;
    feeder_.mark();
    x_ += cell_width;
  }

  // Top of form on a new sheet, at the left margin.
  bool form_feed(std::size_t at) {
    x_ = 0;
    y_ = 0;
    return eject(at);
  }

  // Before anything prints at the current line: a line whose bottom pin
  // would fall below the printable area goes to the top of a new sheet.
  bool start_line(std::size_t at) {
    if (y_ + head_height < feeder_.sheet().printable_height) return true;
    return form_feed(at);
  }

  // Takes `count` parameter bytes after the command at `at`, or reports
  // the command cut short.
  bool take(std::size_t at, std::size_t count, std::uint8_t command) {
    if (left() >= count) return true;
    fail(at, command_name(command) + " cut short: " + std::to_string(count) + " parameter byte" +
                 (count == 1 ? "" : "s") + " expected, " + std::to_string(left()) + " in the data");
    return false;
  }

  void command(std::size_t at) {
    if (left() == 0) {
      fail(at, "ESC at the end of the data");
      return;
    }
    const std::uint8_t c = data_[pos_++];
    switch (c) {
      case '@':  // initialise: power-on line spacing and bit-image modes
        line_spacing_ = power_on_spacing;
        klyz_modes_ = {0, 1, 2, 3};
        x_ = 0;
        return;
      case '0':
        line_spacing_ = 27;  // 1/8 inch
        return;
      case '1':
        line_spacing_ = 21;  // 7/72 inch
        return;
      case '2':
        line_spacing_ = power_on_spacing;
        return;
      case '3':  // n/216 inch
        if (!take(at, 1, c)) return;
        line_spacing_ = data_[pos_++];
        return;
      case 'A':  // n/72 inch
        if (!take(at, 1, c)) return;
        line_spacing_ = pin_pitch * data_[pos_++];
        return;
      case 'J':  // one immediate feed of n/216 inch
        if (!take(at, 1, c)) return;
        y_ += data_[pos_++];
        return;
      case '$': {  // absolute head position, n/60 inch from the left margin
        if (!take(at, 2, c)) return;
        x_ = 12 * (data_[pos_] + 256 * data_[pos_ + 1]);
        pos_ += 2;
        return;
      }
      case '\\': {  // relative head position, signed n/120 inch
        if (!take(at, 2, c)) return;
        const auto n = static_cast<std::int16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        x_ = std::max<std::int64_t>(0, x_ + 6 * std::int64_t{n});
        return;
      }
      case '?': {  // ESC ? K|L|Y|Z m: let ESC K, L, Y or Z print in mode m
        if (!take(at, 2, c)) return;
        const std::uint8_t which = data_[pos_];
        const std::uint8_t mode = data_[pos_ + 1];
        pos_ += 2;
        const std::string_view letters = "KLYZ";
        if (const auto i = letters.find(static_cast<char>(which)); i != std::string_view::npos) {
          klyz_modes_[i] = mode;
        }
        return;
      }
      case 'K':
        bit_image(at, "ESC K", klyz_modes_[0]);
        return;
      case 'L':
        bit_image(at, "ESC L", klyz_modes_[1]);
        return;
      case 'Y':
        bit_image(at, "ESC Y", klyz_modes_[2]);
        return;
      case 'Z':
        bit_image(at, "ESC Z", klyz_modes_[3]);
        return;
      case '*': {
        if (!take(at, 1, c)) return;
        const std::uint8_t mode = data_[pos_++];
        bit_image(at, "ESC * " + std::to_string(mode), mode);
        return;
      }
      case 'C': {  // page length in lines, or ESC C NUL n in inches
        if (!take(at, 1, c)) return;
        if (data_[pos_++] == 0 && take(at, 1, c)) ++pos_;
        return;
      }
      case 'B':
      case 'D':
      case 'b':  // tab stops, closed by NUL
        skip_to_nul(at, c);
        return;
      case '(': {  // ESC/P 2 extended command: ESC ( letter nL nH and that many bytes
        if (!take(at, 3, c)) return;
        const std::size_t n = data_[pos_ + 1] + 256u * data_[pos_ + 2];
        pos_ += 3;
        if (left() < n) {
          fail(at, "ESC ( " + std::string(1, static_cast<char>(data_[pos_ - 3])) + " cut short: " + std::to_string(n) +
                       " bytes announced, " + std::to_string(left()) + " in the data");
          return;
        }
        pos_ += n;
        return;
      }
      default:
        break;
    }
    const int count = parameter_count(c);
    if (count > 0) {
      if (take(at, static_cast<std::size_t>(count), c)) pos_ += static_cast<std::size_t>(count);
      return;
    }
    // Not a command of the printer: ESC is dropped. A control code after it
    // keeps its own meaning (a CR or LF must not be lost).
    if (count < 0 && c < 0x20) --pos_;
  }

  void skip_to_nul(std::size_t at, std::uint8_t command) {
    while (pos_ < data_.size()) {
      if (data_[pos_++] == 0) return;
    }
    fail(at, command_name(command) + " cut short: no NUL closes its list");
  }

  // A bit image: nL nH, then that many column bytes, one column of the
  // density each, bit 128 on the top pin.
  void bit_image(std::size_t at, const std::string& name, std::uint8_t mode) {
    if (left() < 2) {
      fail(at, name + " cut short: nL nH expected, " + std::to_string(left()) + " byte" + (left() == 1 ? "" : "s") +
                   " in the data");
      return;
    }
    const std::size_t n = data_[pos_] + 256u * data_[pos_ + 1];
    pos_ += 2;
    if (mode >= densities.size()) {
      fail(at, name + ": bit-image density " + std::to_string(mode) + " is not one of an 8-pin printer");
      return;
    }
    if (left() < n) {
      fail(at, name + " bit image cut short: " + std::to_string(n) + " column bytes announced, " +
                   std::to_string(left()) + " in the data");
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
    x_ += static_cast<std::int64_t>(n) * step;
  }

  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  std::int32_t line_spacing_ = power_on_spacing;
  std::array<std::uint8_t, 4> klyz_modes_{0, 1, 2, 3};
};

}  // namespace

std::unique_ptr<Reader> escp_reader(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path) {
  return std::make_unique<Escp>(data, from, paper_path);
}

}  // namespace preview
