// ESC/P: the command reader: splits the data into characters, control codes
// and ESC sequences, takes each command's parameter bytes and hands it to the
// command tables; the commands the preview steps over.
#include "pages/escp.h"

#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace preview::escp {

std::string command_name(std::uint8_t command) {
  char buf[16];
  if (command > 0x20 && command < 0x7F) {
    std::snprintf(buf, sizeof buf, "ESC %c", command);
  } else {
    std::snprintf(buf, sizeof buf, "ESC 0x%02X", command);
  }
  return buf;
}

Escp::Escp(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path) : Reader(data, from, paper_path) {
  initialise();
}

void Escp::step() {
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

// Takes `count` parameter bytes after the command at `at`, or reports
// the command cut short.
bool Escp::take(std::size_t at, std::size_t count, std::uint8_t command) {
  if (left() >= count) return true;
  fail_cut_short(at, command_name(command), expected(count, "parameter byte"));
  return false;
}

void Escp::on_escape(std::size_t at, std::uint8_t, std::span<const std::uint8_t>) {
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

void Escp::on_extended(std::size_t at, std::uint8_t, std::span<const std::uint8_t> p) {
  // ESC/P 2 extended command: ESC ( letter nL nH and that many bytes
  const std::size_t n = p[1] + 256u * p[2];
  if (left() < n) {
    fail_cut_short(at, "ESC ( " + std::string(1, static_cast<char>(p[0])), announced(n, "byte"));
    return;
  }
  pos_ += n;
}

std::span<const Command> reader_escapes() {
  static constexpr Command rows[] = {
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
  return rows;
}

std::span<const Control> reader_controls() {
  static constexpr Control rows[] = {
      {0x1B, &Escp::on_escape},
  };
  return rows;
}

const std::array<const Command*, 256>& escape_table() {
  static const std::array<const Command*, 256> table = [] {
    std::array<const Command*, 256> t{};
    for (const std::span<const Command> group :
         {reader_escapes(), state_escapes(), paper_feed_escapes(), head_position_escapes(), type_escapes(), bit_images_escapes()}) {
      for (const Command& c : group) t[c.code] = &c;
    }
    return t;
  }();
  return table;
}

// NUL, BEL, DC1, DC3 (printer select), CAN (cancel the line buffer)
// leave nothing on paper.
const std::array<Handler, 32>& control_table() {
  static const std::array<Handler, 32> table = [] {
    std::array<Handler, 32> t{};
    for (const std::span<const Control> group : {reader_controls(), paper_feed_controls(), head_position_controls(), type_controls()}) {
      for (const Control& c : group) t[c.code] = c.run;
    }
    return t;
  }();
  return table;
}

}  // namespace preview::escp

namespace preview {

std::unique_ptr<Reader> escp_reader(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path) {
  return std::make_unique<escp::Escp>(data, from, paper_path);
}

}  // namespace preview
