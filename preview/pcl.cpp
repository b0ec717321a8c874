// HP PCL raster graphics, as a LaserJet understands it.
//
// Units: the cursor in 1/600 inch from the logical page origin. Positions
// in the data (ESC * p) are PCL units of 1/300 inch; raster rows are 1/75,
// 1/100, 1/150, 1/200, 1/300 or 1/600 inch high and wide.
//
// An escape sequence is ESC, a parameterised character (0x21-0x2F), an
// optional group character (0x60-0x7E), then one or more parameters: a
// value field (sign, digits, decimals) and a parameter character, lower
// case (0x60-0x7E) when another parameter of the same group follows, upper
// case (0x40-0x5E) for the last. ESC and one character 0x30-0x7E is a
// two-character sequence (ESC E, the reset).
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "preview/reader.h"

namespace preview {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::int64_t line_height = 100;  // 1/6 inch, the power-on line spacing
constexpr std::int64_t cell_width = 60;    // 10-pitch Courier
constexpr std::int64_t position_limit = std::int64_t{1} << 30;
constexpr std::int64_t value_limit = std::int64_t{1} << 40;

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
  bool signed_value = false;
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

class Pcl final : public Reader {
 public:
  using Reader::Reader;

 private:
  void step() override {
    const std::size_t at = pos_;
    const std::uint8_t b = data_[pos_++];
    switch (b) {
      case esc:
        escape(at);
        return;
      case '\r':
        x_ = 0;
        return;
      case '\n':
        y_ = std::min(y_ + line_height, position_limit);
        return;
      case '\f':
        eject(at);
        form_feed_command();
        y_ = 0;
        return;
      default:
        break;
    }
    if (b < 0x20 || b == 0x7F) return;
    if (b == '@' && pjl_line()) return;
    feeder_.mark();
    x_ = std::min(x_ + cell_width, position_limit);
  }

  // A job language line (@PJL ...) after a universal exit tells the
  // printer about the job; it is not printed. Skips it with its line end.
  bool pjl_line() {
    static constexpr std::string_view tag = "PJL";
    if (left() < tag.size() || !std::equal(tag.begin(), tag.end(), data_.begin() + static_cast<std::ptrdiff_t>(pos_))) {
      return false;
    }
    while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != esc) ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    return true;
  }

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
      return;
    }
    ++pos_;
    std::uint8_t group = 0;
    if (pos_ < data_.size() && is_group(data_[pos_])) group = data_[pos_++];
    for (;;) {
      Parameter p;
      if (!value_field(p)) {
        fail(at, sequence_name(first, group, 0) + " cut short at the end of the data");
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
    if (pos_ < data_.size() && (data_[pos_] == '+' || data_[pos_] == '-')) {
      p.signed_value = true;
      const bool negative = data_[pos_] == '-';
      ++pos_;
      digits(p);
      if (negative) p.value = -p.value;
    } else {
      digits(p);
    }
    if (pos_ < data_.size() && data_[pos_] == '.') {
      ++pos_;
      while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') ++pos_;
    }
    return pos_ < data_.size();
  }

  void digits(Parameter& p) {
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
      p.value = std::min(p.value * 10 + (data_[pos_] - '0'), value_limit);
      ++pos_;
    }
  }

  // Carries out one parameter; false when the sequence cannot go on.
  bool parameter(std::size_t at, std::uint8_t first, std::uint8_t group, const Parameter& p) {
    if (first == '*' && group == 'b' && p.name == 'W') return raster_row(at, p.value);
    if (first == '*' && group == 'b' && p.name == 'M') {
      compression_ = p.value;
      return true;
    }
    if (first == '*' && group == 'b' && p.name == 'Y') {
      y_ = std::min(y_ + std::max<std::int64_t>(0, p.value) * pitch(), position_limit);
      return true;
    }
    if (first == '*' && group == 'r' && p.name == 'A') {
      start_raster(p.value == 1 || p.value == 3);
      return true;
    }
    if (first == '*' && group == 'r' && (p.name == 'B' || p.name == 'C')) {
      raster_ = false;
      if (p.name == 'C') compression_ = 0;
      return true;
    }
    if (first == '*' && group == 't' && p.name == 'R') {
      if (!raster_) resolution_ = supported_resolution(p.value);
      return true;
    }
    if (first == '*' && group == 'p' && (p.name == 'X' || p.name == 'Y')) {
      std::int64_t& axis = p.name == 'X' ? x_ : y_;
      const std::int64_t units = 2 * p.value;  // PCL units are 1/300 inch
      axis = std::clamp(p.signed_value ? axis + units : units, std::int64_t{0}, position_limit);
      return true;
    }
    // Sequences followed by binary data: fonts, characters, symbol sets,
    // patterns, palettes (all ... W) and transparent print data (ESC & p X).
    if (p.name == 'W' || (first == '&' && group == 'p' && p.name == 'X')) {
      const auto n = static_cast<std::size_t>(std::max<std::int64_t>(0, p.value));
      if (left() < n) {
        fail(at, sequence_name(first, group, p.name) + " data cut short: " + std::to_string(n) + " bytes announced, " +
                     std::to_string(left()) + " in the data");
        return false;
      }
      pos_ += n;
    }
    return true;
  }

  void reset(std::size_t at) {
    // A reset prints a page that holds anything.
    if (feeder_.marked()) eject(at);
    resolution_ = 75;
    compression_ = 0;
    raster_ = false;
    x_ = 0;
    y_ = 0;
  }

  std::int64_t pitch() const { return 600 / (raster_ ? raster_resolution_ : resolution_); }

  void start_raster(bool at_cursor) {
    if (raster_) return;
    raster_ = true;
    raster_resolution_ = resolution_;
    raster_left_ = at_cursor ? x_ : 0;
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
      fail(at, "ESC *b W raster row cut short: " + std::to_string(n) + " bytes announced, " + std::to_string(left()) +
                   " in the data");
      return false;
    }
    if (compression_ < 0 || compression_ > 2) {
      fail(at, "ESC *b W: raster compression method " + std::to_string(compression_) + " is not supported");
      return false;
    }
    // A row without ESC * r A starts raster graphics at the left edge.
    start_raster(false);
    const std::int64_t dot = pitch();
    const std::int64_t width = feeder_.sheet().printable_width - raster_left_;
    const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(0, (width + 8 * dot - 1) / (8 * dot)));
    decode_row(data_.subspan(pos_, n), keep);
    pos_ += n;
    // The paper runs out: the row goes to the top of the next sheet.
    if (y_ + dot > feeder_.sheet().printable_height) {
      if (!eject(at)) return false;
      y_ = 0;
    }
    for (std::size_t i = 0; i < row_.size(); ++i) {
      if (row_[i] == 0) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if ((row_[i] & (0x80 >> bit)) == 0) continue;
        const std::int64_t x = raster_left_ + (static_cast<std::int64_t>(i) * 8 + bit) * dot;
        feeder_.put(x, y_, static_cast<std::uint16_t>(dot), static_cast<std::uint16_t>(dot));
      }
    }
    feeder_.mark();
    y_ = std::min(y_ + dot, position_limit);
    return true;
  }

  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  int resolution_ = 75;
  std::int64_t compression_ = 0;
  bool raster_ = false;
  int raster_resolution_ = 75;
  std::int64_t raster_left_ = 0;
  std::vector<std::uint8_t> row_;
};

}  // namespace

std::unique_ptr<Reader> pcl_reader(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path) {
  return std::make_unique<Pcl>(data, from, paper_path);
}

}  // namespace preview
