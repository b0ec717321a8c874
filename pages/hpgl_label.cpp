// HP-GL/2: the character group: LB and the label's terminator (DT), size
// (SI, SR), direction (DI, DR), origin (LO), character plot (CP) and fonts
// (SD, AD, SS, SA). Labels in the stick fonts are strokes of the pen
// (hpgl_stick_font.h); in other fonts they are set as text runs in the
// type PCL text is drawn with: fixed-spaced fonts in the monospaced face,
// proportional fonts in the faces of their metrics.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "pages/charsets.h"
#include "pages/hpgl.h"
#include "pages/hpgl_stick_font.h"
#include "pages/metrics.h"

namespace preview::hpgl {
namespace {

constexpr double page_units_per_cm = page_units_per_inch / 2.54;
constexpr double page_units_per_point = page_units_per_inch / 72;
// The cap height of the monospaced face, as a share of its em.
constexpr double cap_height_em = 0.73;
// Along a vertical text path, one character follows the last by this
// share of the line spacing.
constexpr double vertical_step = 0.75;

Typeface face_of(const LabelFont& f) {
  if (!f.proportional) return Typeface::fixed;
  switch (f.typeface) {
    case 5:
    case 4101:
    case 16901:
    case 25093:
      return Typeface::serif;
    default:
      return Typeface::sans;
  }
}

// Bytes of a label that TD 1 makes characters, not controls, are kept
// apart from the controls in a private range.
constexpr char32_t transparent_base = 0xF000;

// The character a byte of a label stands for in the font's symbol set
// (kind 1 of SD: the PCL number, value * 32 + letter - 64), or none. A
// set the preview has no table for is read as Roman-8.
char32_t label_glyph(int set, std::uint8_t b) {
  if (set == 10 * 32 + 'U' - 64) return cp437(b);
  if (b < 0x20) return 0;
  if (b < 0x80) return b;
  if (set == 'N' - 64) return b < 0xA0 ? 0 : b;
  if (set == 'U' - 64) return 0;
  return roman8(b);
}

}  // namespace

// The character cell in plu: across, the advance from one character to
// the next; down, the line spacing. SI gives the letters' width and cap
// height in cm, SR in percent of P2 - P1; the cell is half as wide again
// as the letter and twice as high. Without either, the font's pitch and
// height.
Vec Hpgl::cell_plu() const {
  const LabelFont& f = alternate_selected_ ? alternate_ : standard_;
  const double plu_per_cm = plu_per_mm * 10;
  if (size_w_ != 0 || size_h_ != 0) {
    if (size_relative_) {
      return {1.5 * size_w_ / 100 * std::abs(p2_.x - p1_.x), 2 * size_h_ / 100 * std::abs(p2_.y - p1_.y)};
    }
    return {1.5 * size_w_ * plu_per_cm, 2 * size_h_ * plu_per_cm};
  }
  return {plu_per_inch / std::max(f.pitch, 0.1), 1.33 * f.height / 72 * plu_per_inch};
}

// The characters of a label from the pen on, in the label's direction;
// the pen ends after the last. CR goes back to where the line began, LF
// one line down, BS one character back.
// LO places the label as a whole, its parts in both fonts together: a
// first pass without ink measures its longest line along the path.
void Hpgl::label(const std::u32string& text) {
  if (white_pen()) return;
  const bool was_alternate = alternate_selected_;
  const Vec pen = pen_;
  double longest = 0;
  for (const bool draw : {false, true}) {
    pen_ = pen;
    alternate_selected_ = was_alternate;
    double run = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != U'\x0e' && text[i] != U'\x0f') continue;
      if (i > from) label_part(text.substr(from, i - from), draw, from == 0 && draw ? longest : -1, run, longest);
      if (i < text.size()) alternate_selected_ = text[i] == U'\x0e';
      from = i + 1;
    }
  }
  alternate_selected_ = was_alternate;
}

// One part of a label in one font. `length` is the label's longest line
// along its path in plu (negative: the label began before this part);
// `run` and `longest` measure the lines as they go.
void Hpgl::label_part(const std::u32string& text, bool draw, double length, double& line_run, double& longest) {
  const LabelFont& f = alternate_selected_ ? alternate_ : standard_;
  const Vec cell = cell_plu();
  // The direction of the text in plu, and on the page.
  Vec dir = direction_;
  if (direction_relative_) dir = {dir.x / 100 * (p2_.x - p1_.x), dir.y / 100 * (p2_.y - p1_.y)};
  const double len = std::hypot(dir.x, dir.y);
  dir = len > 0 ? Vec{dir.x / len, dir.y / len} : Vec{1, 0};
  const Vec along{dir.x * cell.x, dir.y * cell.x};
  const Vec down{dir.y * cell.y, -dir.x * cell.y};
  // The path of the text (DV): each character's step, and the step of a
  // line feed. Along a vertical path the letters stay upright and follow
  // one another at the letters' height; lines then go on to the left.
  // ES adds its share of a cell to either step.
  const bool vertical = text_path_ == 1 || text_path_ == 3;
  const double sign = text_path_ == 1 || text_path_ == 2 ? -1 : 1;
  const double vstep = vertical_step * (1 + extra_space_);
  const Vec path_step = vertical ? Vec{-down.x * vstep * sign, -down.y * vstep * sign}
                                 : Vec{along.x * sign * (1 + extra_space_), along.y * sign * (1 + extra_space_)};
  const double line_k = 1 + extra_line_;
  const Vec line_step = vertical ? Vec{-along.x / cell.x * cell.y * line_k, -along.y / cell.x * cell.y * line_k}
                                 : Vec{down.x * line_k, down.y * line_k};
  // Leftwards and downwards, a character stands before the pen's point.
  const bool step_first = sign < 0;
  const Vec o = to_page({0, 0});
  const Vec a = to_page(along);
  const double degrees = std::atan2(-(a.y - o.y), a.x - o.x) * 180 / std::numbers::pi;
  const int quarter = static_cast<int>(std::lround(degrees / 90)) & 3;

  // The size of the letters on the page.
  const double advance_page = std::hypot(a.x - o.x, a.y - o.y);
  double em = f.height * page_units_per_point;
  double em_across = 0;
  if (size_w_ != 0 || size_h_ != 0) {
    const Vec b = to_page({down.x / 2, down.y / 2});
    em = std::hypot(b.x - o.x, b.y - o.y) / cap_height_em;
    em_across = advance_page / 1.5 / advance_em(Typeface::fixed, TextStyle{}, U'M');
  }

  // The label's place against the pen: LO 1 to 9 the pen at the left,
  // centre or right end (1-3, 4-6, 7-9) of the bottom, middle or top
  // (1, 2, 3) of the label; 11 to 19 the same half a character further off.
  const int lo = label_origin_ > 10 ? label_origin_ - 10 : label_origin_;
  // Where the pen is along the label's width (0 left, 1/2 centre, 1 right)
  // and height (0 bottom, 1 middle, 2 top).
  const double frac = lo <= 3 ? 0 : lo <= 6 ? 0.5 : 1;
  const int row = (lo - 1) % 3;
  const double off = label_origin_ > 10 ? 0.5 : 0;
  const double step_len = std::hypot(path_step.x, path_step.y);
  const Vec unit_step = step_len > 0 ? Vec{path_step.x / step_len, path_step.y / step_len} : Vec{1, 0};
  const double along_len = std::max(length, 0.0);
  const double edge_off = lo <= 3 ? off : lo >= 7 ? -off : 0;
  // Across the path each part is shifted on its own (and the pen left
  // unshifted after it); along the path the label as a whole.
  Vec cross{};
  Vec along_shift{};
  const auto shift = [&](Vec v, double k) { cross = {cross.x + v.x * k, cross.y + v.y * k}; };
  const auto shift_along = [&](double k) { along_shift = {unit_step.x * k, unit_step.y * k}; };
  if (!vertical) {
    // Along the path by the label's length: a leftward label ends at its
    // left edge. Down from the pen to the baseline: none at the bottom,
    // half the letters' height (a quarter cell) at the middle, all of it
    // at the top; LO 11 to 19 half a cell further away from the pen.
    shift_along(sign > 0 ? -frac * along_len : -(1 - frac) * along_len);
    shift(along, edge_off);
    shift(down, 0.25 * row + (row == 0 ? -off / 2 : row == 2 ? off / 2 : 0));
  } else {
    // A vertical label is one character wide and `length` high: LO's
    // left, centre and right go across the letters, its bottom, middle
    // and top along the path (a downward label's bottom is its end).
    shift(along, -frac + edge_off);
    const double up_share = sign > 0 ? row / 2.0 : (2 - row) / 2.0;
    shift_along(-up_share * along_len);
    shift(down, row == 0 ? -off / 2 : row == 2 ? off / 2 : 0);
  }
  const Vec start = length >= 0 ? Vec{pen_.x + cross.x + along_shift.x, pen_.y + cross.y + along_shift.y}
                                : Vec{pen_.x + cross.x, pen_.y + cross.y};
  const auto measure = [&](Vec step, double k) {
    line_run += k * (step.x * unit_step.x + step.y * unit_step.y);
    longest = std::max(longest, line_run);
  };
  // Characters whose origin lies outside the picture frame (and the
  // window of IW) are clipped away, as the printer clips all it plots.
  const Rect clip = clip_on_page();
  const auto clipped = [&](Vec p) {
    return p.x < clip.x || p.y < clip.y || p.x > std::int64_t{clip.x} + clip.w || p.y > std::int64_t{clip.y} + clip.h;
  };
  // The stick fonts (typefaces 48 and 50) are strokes of the pen, one path
  // a label: the letter two thirds of its cell wide, its cap height half
  // the cell's height.
  const bool stick = f.typeface == 48 || f.typeface == 50;
  Path strokes = stroke_style();
  strokes.ends = LineEnd::round;
  strokes.joins = LineJoin::round;
  strokes.dashes.clear();
  const auto stroke_letter = [&](Vec origin, char32_t c) {
    const Vec unit{along.x / 1.5 / 4, along.y / 1.5 / 4};  // one step of the glyph grid across
    const Vec up{-down.x / 2 / 6, -down.y / 2 / 6};
    const std::string_view g = stick_glyph(c);
    bool starts = true;
    for (std::size_t i = 0; i < g.size(); ++i) {
      if (g[i] == ' ') {
        starts = true;
        continue;
      }
      if (i + 1 >= g.size() || g[i + 1] == ' ') break;
      const double gx = g[i] - '0';
      const double gy = g[i + 1] - '0' - 2;
      ++i;
      const Vec page = to_page({origin.x + unit.x * gx + up.x * gy, origin.y + unit.y * gx + up.y * gy});
      strokes.points.push_back(page_point(page, starts));
      starts = false;
    }
  };
  Vec line_start = start;
  Vec at = start;
  for (const char32_t c : text) {
    if (c == U'\r') {
      at = line_start;
      line_run = 0;
      continue;
    }
    if (c == U'\n') {
      line_run = 0;
      line_start = {line_start.x + line_step.x, line_start.y + line_step.y};
      at = {at.x + line_step.x, at.y + line_step.y};
      continue;
    }
    if (c == U'\b') {
      at = {at.x - path_step.x, at.y - path_step.y};
      measure(path_step, -1);
      continue;
    }
    if (c < U' ') continue;
    const auto byte = static_cast<std::uint8_t>(c >= transparent_base ? c - transparent_base : c);
    const char32_t glyph = label_glyph(f.symbol_set, byte);
    if (stick) {
      measure(path_step, 1);
      if (step_first) at = {at.x + path_step.x, at.y + path_step.y};
      if (glyph > U' ' && draw) stroke_letter(at, glyph);
      if (!step_first) at = {at.x + path_step.x, at.y + path_step.y};
      continue;
    }
    Vec step = path_step;
    if (f.proportional && em_across == 0 && !vertical) {
      const double k = advance_page > 0 ? advance_em(face_of(f), TextStyle{f.weight >= 3, f.posture != 0}, glyph > U' ' ? glyph : U' ') * em / advance_page : 0;
      step = {along.x * sign * (k + extra_space_), along.y * sign * (k + extra_space_)};
    }
    measure(step, 1);
    if (step_first) at = {at.x + step.x, at.y + step.y};
    const Vec p = to_page(at);
    TextRun run;
    run.x = page_unit(p.x);
    run.baseline = page_unit(p.y);
    run.pitch = static_cast<std::int32_t>(std::clamp(std::round(advance_page), 1.0, 1e6));
    run.size = static_cast<std::int32_t>(std::clamp(std::round(em), 1.0, 1e6));
    run.face = face_of(f);
    run.style.bold = f.weight >= 3;
    run.style.italic = f.posture != 0;
    run.direction = static_cast<std::uint16_t>(90 * quarter);
    run.text.assign(1, glyph);
    if (f.proportional && em_across == 0) {
      run.width = run.size;
      const double w = advance_em(run.face, run.style, glyph > U' ' ? glyph : U' ') * em;
      run.pitch = static_cast<std::int32_t>(std::clamp(std::round(w), 1.0, 1e6));
    } else if (em_across > 0) {
      run.width = static_cast<std::int32_t>(std::clamp(std::round(em_across), 1.0, 1e6));
    }
    if (glyph > U' ' && draw && paper_ != nullptr && !clipped(p)) paper_->put_text(std::move(run));
    if (!step_first) at = {at.x + step.x, at.y + step.y};
  }
  if (stick && draw && strokes.points.size() >= 2) put_path(std::move(strokes));
  pen_ = {at.x - cross.x, at.y - cross.y};
}

// LB text, up to the terminator (DT): the bytes in the font's symbol set.
void Hpgl::on_lb() {
  flush_stroke();
  std::u32string text;
  while (pos_ < data_.size() && data_[pos_] != terminator_) {
    const std::uint8_t b = data_[pos_++];
    // CR, LF, BS, and SO and SI (the alternate font and back within the
    // label) are carried out, other controls are left out; after TD 1 all
    // of them are characters of the font. An ESC is a control of the label
    // too: a label ends only at its terminator.
    const bool control = b == '\r' || b == '\n' || b == '\b' || b == 0x0E || b == 0x0F;
    if (transparent_data_ && b < 0x20) text += transparent_base + b;
    else if (control || b >= 0x20) text += char32_t{b};
  }
  if (pos_ < data_.size()) {
    if (print_terminator_) text += terminator_ < 0x20 ? transparent_base + terminator_ : char32_t{terminator_};
    ++pos_;
  }
  label(text);
}

// DT t[,mode]: the label terminator, printed (mode 0) or not (1).
void Hpgl::on_dt() {
  std::size_t p = pos_;
  if (p < data_.size() && data_[p] != ';' && data_[p] != 0x1B) {
    terminator_ = data_[p];
    ++p;
    print_terminator_ = false;
    if (p + 1 < data_.size() && data_[p] == ',') {
      print_terminator_ = data_[p + 1] == '0';
      p += 2;
    }
  } else {
    terminator_ = etx;
    print_terminator_ = false;
  }
  pos_ = p;
  if (pos_ < data_.size() && data_[pos_] == ';') ++pos_;
}

void Hpgl::on_si() {
  size_relative_ = false;
  size_w_ = count() >= 2 ? std::clamp(arg(0), -1e4, 1e4) : 0;
  size_h_ = count() >= 2 ? std::clamp(arg(1), -1e4, 1e4) : 0;
}

void Hpgl::on_sr() {
  size_relative_ = true;
  size_w_ = count() >= 2 ? std::clamp(arg(0), -1e4, 1e4) : 0.75;
  size_h_ = count() >= 2 ? std::clamp(arg(1), -1e4, 1e4) : 1.5;
}

// DI run,rise: the direction of the labels; DR the same in percent of
// P2 - P1.
void Hpgl::on_di() {
  direction_relative_ = false;
  direction_ = count() >= 2 && (arg(0) != 0 || arg(1) != 0) ? Vec{arg(0), arg(1)} : Vec{1, 0};
}

void Hpgl::on_dr() {
  direction_relative_ = count() >= 2 && (arg(0) != 0 || arg(1) != 0);
  direction_ = direction_relative_ ? Vec{arg(0), arg(1)} : Vec{1, 0};
}

// DV path[,line]: the text path against the label's direction.
void Hpgl::on_dv() {
  const int n = int_arg(0, 0);
  text_path_ = n >= 0 && n <= 3 ? n : 0;
}

// ES chars[,lines]: extra space between characters and lines, in cells.
void Hpgl::on_es() {
  extra_space_ = std::clamp(arg(0), -100.0, 100.0);
  extra_line_ = std::clamp(arg(1), -100.0, 100.0);
}

// TD 1: the control bytes of a label are printed as the font's
// characters; TD 0 carries them out.
void Hpgl::on_td() { transparent_data_ = int_arg(0, 0) == 1; }

void Hpgl::on_lo() {
  const int n = int_arg(0, 1);
  if ((n >= 1 && n <= 9) || (n >= 11 && n <= 19) || n == 21) label_origin_ = n == 21 ? 1 : n;
}

// CP spaces,lines: the pen moved by character cells in the label's
// direction; CP; to the start of the next line.
void Hpgl::on_cp() {
  const Vec cell = cell_plu();
  Vec dir = direction_;
  const double len = std::hypot(dir.x, dir.y);
  dir = len > 0 ? Vec{dir.x / len, dir.y / len} : Vec{1, 0};
  const double spaces = count() >= 2 ? arg(0) : 0;
  const double lines = count() >= 2 ? arg(1) : -1;
  pen_ = {pen_.x + dir.x * cell.x * spaces + dir.y * cell.y * -lines,
          pen_.y + dir.y * cell.x * spaces - dir.x * cell.y * -lines};
  if (count() < 2) pen_ = {carriage_.x + dir.y * cell.y, carriage_.y - dir.x * cell.y};
  carriage_ = pen_;
}

// SD and AD kind,value,...: 1 symbol set, 2 spacing, 3 pitch, 4 height,
// 5 posture, 6 weight, 7 typeface.
void Hpgl::font_definition(LabelFont& f) {
  if (count() == 0) f = LabelFont{};
  for (std::size_t i = 0; i + 1 < count(); i += 2) {
    const double v = arg(i + 1);
    switch (int_arg(i)) {
      case 1:
        f.symbol_set = int_arg(i + 1);
        break;
      case 2:
        f.proportional = v != 0;
        break;
      case 3:
        if (v > 0) f.pitch = std::min(v, 1e4);
        break;
      case 4:
        if (v > 0) f.height = std::min(v, 1e4);
        break;
      case 5:
        f.posture = int_arg(i + 1);
        break;
      case 6:
        f.weight = int_arg(i + 1);
        break;
      case 7:
        f.typeface = int_arg(i + 1);
        break;
      default:
        break;
    }
  }
}

void Hpgl::on_sd() { font_definition(standard_); }
void Hpgl::on_ad() { font_definition(alternate_); }
void Hpgl::on_ss() { alternate_selected_ = false; }
void Hpgl::on_sa() { alternate_selected_ = true; }

std::span<const Command> label_commands() {
  static const Command rows[] = {
      {'L', 'B', &Hpgl::on_lb, true}, {'D', 'T', &Hpgl::on_dt, true}, {'S', 'I', &Hpgl::on_si},
      {'S', 'R', &Hpgl::on_sr},       {'D', 'I', &Hpgl::on_di},       {'D', 'R', &Hpgl::on_dr},
      {'L', 'O', &Hpgl::on_lo},       {'C', 'P', &Hpgl::on_cp},       {'S', 'D', &Hpgl::on_sd},
      {'A', 'D', &Hpgl::on_ad},       {'S', 'S', &Hpgl::on_ss},       {'S', 'A', &Hpgl::on_sa},
      {'D', 'V', &Hpgl::on_dv},       {'E', 'S', &Hpgl::on_es},       {'T', 'D', &Hpgl::on_td},
  };
  return rows;
}

}  // namespace preview::hpgl
