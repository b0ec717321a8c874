// ESC/P: the printer's type: pitch, width, emphasis and the other modes, the
// character tables, and the characters printed in it.
#include "pages/escp.h"

#include <utility>

#include "pages/charsets.h"

namespace preview::escp {

std::int32_t Escp::character_width() const {
  std::int32_t w = condensed_ ? (elite_ ? condensed_elite : condensed_pica) : (elite_ ? elite_width : pica_width);
  if (double_width_ || one_line_wide_) w *= 2;
  return w;
}

void Escp::print_character(std::size_t, std::uint8_t b) {
  start_line();
  std::int32_t w = character_width();
  // A character that would pass the right margin goes to the next line,
  // as the printer prints its full line buffer.
  if (x_ + w > right_margin_ && x_ > left_margin_) {
    line_feed();
    start_line();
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

void Escp::on_type(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p) {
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

void Escp::on_master(std::size_t, std::uint8_t, std::span<const std::uint8_t> p) {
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

void Escp::on_table(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p) {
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

std::span<const Command> type_escapes() {
  static constexpr Command rows[] = {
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
  };
  return rows;
}

std::span<const Control> type_controls() {
  static constexpr Control rows[] = {
      {0x0E, &Escp::on_so},
      {0x0F, &Escp::on_si},
      {0x12, &Escp::on_dc2},
      {0x14, &Escp::on_dc4},
  };
  return rows;
}

}  // namespace preview::escp
