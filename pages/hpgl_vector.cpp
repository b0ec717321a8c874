// HP-GL/2: the vector group: PU, PD, PA, PR and the encoded polylines of
// PE, the way drivers send most of their lines.
#include <algorithm>
#include <cmath>

#include "pages/hpgl.h"

namespace preview::hpgl {
void Hpgl::move_to(Vec plu) {
  pen_ = plu;
  if (polygon_mode_) subpolygon_closed_ = true;
}

// A line of the pen from where it is to `plu`: into the polygon buffer in
// polygon mode, else onto the stroke being drawn.
void Hpgl::line_to(Vec plu) {
  if (polygon_mode_) {
    if (subpolygon_closed_ || polygon_.empty()) polygon_.push_back(page_point(to_page(pen_), true));
    subpolygon_closed_ = false;
    polygon_.push_back(page_point(to_page(plu), false));
    pen_ = plu;
    return;
  }
  if (lays_nothing()) {
    pen_ = plu;
    return;
  }
  if (stroke_version_ != style_version_) {
    flush_stroke();
    stroke_ = stroke_style();
    stroke_version_ = style_version_;
  }
  const PathPoint from = page_point(to_page(pen_), true);
  if (stroke_.points.empty() || stroke_.points.back().x != from.x || stroke_.points.back().y != from.y) {
    stroke_.points.push_back(from);
  }
  stroke_.points.push_back(page_point(to_page(plu), false));
  pen_ = plu;
  // A long polyline is handed on in pieces, as the printer draws it.
  if (stroke_.points.size() >= 4096) flush_stroke();
}

void Hpgl::plot_pairs(bool relative) {
  for (std::size_t i = 0; i + 1 < count(); i += 2) {
    const Vec v{arg(i), arg(i + 1)};
    Vec to;
    if (relative) {
      const Vec d = delta_to_plu(v);
      to = {pen_.x + d.x, pen_.y + d.y};
    } else {
      to = to_plu(v);
    }
    if (pen_down_) line_to(to);
    else move_to(to);
  }
}

// PU and PD lift and lower the pen, then plot their pairs, absolute or
// relative as PA or PR last said.
void Hpgl::on_pu() {
  pen_down_ = false;
  plot_pairs(relative_);
}

void Hpgl::on_pd() {
  pen_down_ = true;
  plot_pairs(relative_);
}

void Hpgl::on_pa() {
  relative_ = false;
  plot_pairs(false);
}

void Hpgl::on_pr() {
  relative_ = true;
  plot_pairs(true);
}

// One number of PE: base-64 digits, least significant first, 63 to 126
// going on and 191 to 254 the last (in 7-bit mode base 32, 63 to 94 and
// 95 to 126); the lowest bit of the whole is the sign. Bytes up to a
// blank and DEL are ignored. False at a byte that is no digit.
bool Hpgl::pe_value(bool seven_bit, std::int64_t& value) {
  std::uint64_t v = 0;
  int shift = 0;
  while (!at_end()) {
    const int ch = data_[pos_];
    if ((ch & 127) <= 32 || (ch & 127) == 127) {
      ++pos_;
      continue;
    }
    if (shift > 30) return false;
    const int d = ch - 63;
    if (seven_bit ? (d & ~63) != 0 : (d & ~191) != 0) return false;
    ++pos_;
    v += static_cast<std::uint64_t>(seven_bit ? (d & 31) : (d & 63)) << shift;
    shift += seven_bit ? 5 : 6;
    if (seven_bit ? (d & 32) != 0 : (d & 128) != 0) {
      value = (v & 1) != 0 ? -static_cast<std::int64_t>(v >> 1) : static_cast<std::int64_t>(v >> 1);
      return true;
    }
  }
  return false;
}

// PE: flags and pairs up to a semicolon: ':' a pen number, '<' the next
// pair with the pen up, '>' the fraction bits of what follows, '=' the
// next pair absolute, '7' 7-bit data. Pairs are relative and drawn with
// the pen down otherwise. Afterwards the plot goes on absolute or
// relative as before.
void Hpgl::on_pe() {
  const bool was_relative = relative_;
  bool seven_bit = false;
  bool up = false;
  bool absolute = false;
  int fraction_bits = 0;
  while (!at_end()) {
    const int ch = data_[pos_] & 127;
    if (ch == ';') {
      ++pos_;
      break;
    }
    if (ch <= 32 || ch == 127) {
      ++pos_;
      continue;
    }
    std::int64_t a = 0;
    std::int64_t b = 0;
    switch (ch) {
      case ':':
        ++pos_;
        if (pe_value(seven_bit, a)) {
          args_.assign(1, static_cast<double>(a));
          on_sp();
        }
        continue;
      case '<':
        ++pos_;
        up = true;
        continue;
      case '>':
        ++pos_;
        if (pe_value(seven_bit, a) && a >= -26 && a <= 26) fraction_bits = static_cast<int>(a);
        continue;
      case '=':
        ++pos_;
        absolute = true;
        continue;
      case '7':
        ++pos_;
        seven_bit = true;
        continue;
      default:
        break;
    }
    if (!pe_value(seven_bit, a) || !pe_value(seven_bit, b)) {
      if (!at_end()) ++pos_;  // not a digit: skipped
      continue;
    }
    const double scale = std::ldexp(1.0, -fraction_bits);
    const Vec v{static_cast<double>(a) * scale, static_cast<double>(b) * scale};
    Vec to;
    if (absolute) {
      to = to_plu(v);
    } else {
      const Vec d = delta_to_plu(v);
      to = {pen_.x + d.x, pen_.y + d.y};
    }
    pen_down_ = !up;
    if (up) move_to(to);
    else line_to(to);
    up = absolute = false;
  }
  relative_ = was_relative;
}

std::span<const Command> vector_commands() {
  static const Command rows[] = {
      {'P', 'U', &Hpgl::on_pu}, {'P', 'D', &Hpgl::on_pd}, {'P', 'A', &Hpgl::on_pa},
      {'P', 'R', &Hpgl::on_pr}, {'P', 'E', &Hpgl::on_pe, true},
  };
  return rows;
}

}  // namespace preview::hpgl
