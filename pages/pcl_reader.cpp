// PCL: the command reader: splits the data into text, control codes and
// escape sequences and hands each parameter to the command table.
#include "pages/pcl.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace preview::pcl {

namespace {

bool is_parameterised(std::uint8_t b) { return b >= 0x21 && b <= 0x2F; }
bool is_group(std::uint8_t b) { return b >= 0x60 && b <= 0x7E; }
bool is_terminator(std::uint8_t b) { return b >= 0x40 && b <= 0x5E; }
std::uint8_t upper(std::uint8_t b) { return is_group(b) ? static_cast<std::uint8_t>(b - 0x20) : b; }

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

}  // namespace

Pcl::Pcl(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path) : Reader(data, from, paper_path) {
  // The sheet loaded: the paper the job starts on.
  for (const Paper p : {Paper::a4, Paper::letter, Paper::legal, Paper::executive}) {
    for (const bool turned : {false, true}) {
      if (page_printer_sheet(p, turned) == feeder_.sheet()) {
        paper_ = default_paper_ = p;
        orientation_ = turned ? 1 : 0;
      }
    }
  }
  reset_state();
}

void Pcl::step() {
  const std::size_t at = pos_;
  const std::uint8_t b = data_[pos_++];
  if (b == esc) {
    escape(at);
  } else if (b < 0x20) {
    control_code(at, b);
  } else if (b != '@' || !pjl_line(at)) {
    character(at, b);
  }
}

void Pcl::escape(std::size_t at) {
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
bool Pcl::value_field(Parameter& p) {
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

void Pcl::digits(Parameter& p) {
  while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
    p.value = std::min(p.value * 10 + (data_[pos_] - '0'), value_limit);
    p.has_value = true;
    ++pos_;
  }
  p.real = static_cast<double>(p.value);
}

// Carries out one parameter; false when the sequence cannot go on.
bool Pcl::parameter(std::size_t at, std::uint8_t first, std::uint8_t group, const Parameter& p) {
  for (const Command& row : command_table()) {
    if (row.first == first && row.group == group && (row.name == p.name || row.name == 0)) {
      return (this->*row.run)(at, p);
    }
  }
  // Sequences followed by binary data: fonts, characters, symbol sets,
  // patterns, palettes (all ... W).
  if (p.name == 'W') return skip_data(at, first, group, p);
  return true;
}

bool Pcl::skip_data(std::size_t at, std::uint8_t first, std::uint8_t group, const Parameter& p) {
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(0, p.value));
  if (left() < n) {
    fail_cut_short(at, sequence_name(first, group, p.name) + " data", announced(n, "byte"));
    return false;
  }
  pos_ += n;
  return true;
}

const std::vector<Command>& command_table() {
  static const std::vector<Command> all = [] {
    std::vector<Command> rows;
    for (const std::span<const Command> group : {raster_commands(), cursor_commands(), direction_commands(), page_commands(),
                                                 fonts_commands(), symbol_sets_commands(), soft_fonts_commands(),
                                                 rules_commands(), other_languages_commands(), frame_commands(),
                                                 palette_commands(), patterns_commands(), print_model_commands()}) {
      rows.insert(rows.end(), group.begin(), group.end());
    }
    return rows;
  }();
  return all;
}

}  // namespace preview::pcl

namespace preview {

std::unique_ptr<Reader> pcl_reader(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path) {
  return std::make_unique<pcl::Pcl>(data, from, paper_path);
}

}  // namespace preview
