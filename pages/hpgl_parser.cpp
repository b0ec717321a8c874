// HP-GL/2: the command reader: splits the data into commands and their
// parameters and hands each to the command table.
#include <algorithm>
#include <cmath>
#include <vector>

#include "pages/hpgl.h"

namespace preview::hpgl {
namespace {

bool is_letter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
char upper(std::uint8_t b) { return static_cast<char>(b >= 'a' ? b - 0x20 : b); }
bool is_digit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// Parameters beyond this are read and dropped: no command of the
// language needs more at once (PD, PA and PR take theirs in pairs as
// they come, below).
constexpr std::size_t max_args = 1 << 14;
constexpr double value_limit = 1e9;

const std::vector<Command>& command_table() {
  static const std::vector<Command> all = [] {
    std::vector<Command> rows;
    for (const std::span<const Command> group : {config_commands(), vector_commands(), lines_fills_commands(),
                                                 arcs_commands(), polygon_commands(), label_commands()}) {
      rows.insert(rows.end(), group.begin(), group.end());
    }
    return rows;
  }();
  return all;
}

}  // namespace

std::size_t Hpgl::read(std::span<const std::uint8_t> data, std::size_t pos, PageFeeder& paper, const Frame& frame,
                       const Note& note) {
  data_ = data;
  pos_ = pos;
  paper_ = &paper;
  note_ = &note;
  if (frame.left != frame_.left || frame.top != frame_.top || frame.width != frame_.width ||
      frame.height != frame_.height || frame.plot_width != frame_.plot_width || frame.plot_height != frame_.plot_height ||
      frame.landscape != frame_.landscape) {
    frame_changed(frame);
  }
  while (!at_end()) {
    const std::uint8_t b = data_[pos_];
    if (!is_letter(b)) {
      ++pos_;  // separators, blanks, stray bytes between commands
      continue;
    }
    const std::size_t at = pos_;
    if (pos_ + 1 >= data_.size() || !is_letter(data_[pos_ + 1])) {
      ++pos_;
      continue;
    }
    const char a = upper(data_[pos_]);
    const char c = upper(data_[pos_ + 1]);
    pos_ += 2;
    command(at, a, c);
  }
  flush_stroke();
  paper_ = nullptr;
  note_ = nullptr;
  return pos_;
}

void Hpgl::command(std::size_t at, char a, char b) {
  at_ = at;
  for (const Command& row : command_table()) {
    if (row.a == a && row.b == b) {
      if (!row.raw) numbers();
      (this->*row.run)();
      return;
    }
  }
  // Not drawn: stepped over by its syntax.
  const std::string name{a, b};
  if (name == "CO") {
    skip_quoted();
  } else if (name == "BL" || name == "WD") {
    skip_label();
  } else if (name == "SM") {
    if (!at_end()) ++pos_;  // the symbol character
  } else {
    numbers();
  }
  if (noted_.insert(name).second && note_ != nullptr && *note_) (*note_)(at, "HP-GL/2 " + name + " is not drawn");
}

// The numeric parameters up to the next command or a semicolon, into
// args_.
void Hpgl::numbers() {
  args_.clear();
  while (!at_end()) {
    const std::uint8_t b = data_[pos_];
    if (b == ';') {
      ++pos_;
      return;
    }
    if (is_letter(b)) return;
    if (b != '+' && b != '-' && b != '.' && !is_digit(b)) {
      ++pos_;  // commas and blanks between parameters
      continue;
    }
    bool negative = false;
    if (b == '+' || b == '-') {
      negative = b == '-';
      ++pos_;
    }
    double v = 0;
    bool any = false;
    while (!at_end() && is_digit(data_[pos_])) {
      v = std::min(v * 10 + (data_[pos_] - '0'), value_limit);
      any = true;
      ++pos_;
    }
    if (!at_end() && data_[pos_] == '.') {
      ++pos_;
      double scale = 0.1;
      while (!at_end() && is_digit(data_[pos_])) {
        v += (data_[pos_] - '0') * scale;
        scale /= 10;
        any = true;
        ++pos_;
      }
    }
    if (any && args_.size() < max_args) args_.push_back(negative ? -v : v);
  }
}

int Hpgl::int_arg(std::size_t i, int otherwise) const {
  if (i >= args_.size()) return otherwise;
  return static_cast<int>(std::clamp(std::trunc(args_[i]), -1e9, 1e9));
}

// Text up to the label terminator, which is read with it.
void Hpgl::skip_label() {
  while (pos_ < data_.size() && data_[pos_] != terminator_) ++pos_;
  if (pos_ < data_.size()) ++pos_;
}

void Hpgl::skip_quoted() {
  while (pos_ < data_.size() && (data_[pos_] == ' ' || data_[pos_] == ',')) ++pos_;
  if (pos_ >= data_.size() || data_[pos_] != '"') return;
  ++pos_;
  while (pos_ < data_.size() && data_[pos_] != '"') ++pos_;
  if (pos_ < data_.size()) ++pos_;
}

}  // namespace preview::hpgl
