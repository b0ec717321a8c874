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
#include "pages/typefaces.h"

namespace preview::hpgl {
namespace {

constexpr double page_units_per_point = page_units_per_inch / 72;
// Along a vertical text path, one character follows the last by this
// share of the line spacing.
constexpr double vertical_step = 0.75;

Typeface face_of(const LabelFont& f) {
  return f.proportional ? proportional_face(f.typeface, f.weight) : Typeface::fixed;
}

// Bytes of a label that TD 1 makes characters, not controls, are kept
// apart from the controls in a private range.
constexpr char32_t transparent_base = 0xF000;

// Math-8 (8M) as kind 1 of SD gives it: the PCL number, value * 32 +
// letter - 64.
constexpr int math_8 = 8 * 32 + 'M' - 64;

// The character a byte of a label stands for in the font's symbol set
// (kind 1 of SD: the PCL number, value * 32 + letter - 64), or none. A
// set the preview has no table for is read as Roman-8.
char32_t label_glyph(int set, std::uint8_t b) {
  if (set == 10 * 32 + 'U' - 64) return cp437(b);
  if (set == math_8) return b < 0x20 ? 0 : math8(b);
  if (b < 0x20) return 0;
  if (b < 0x80) return b;
  if (set == 'N' - 64) return b < 0xA0 ? 0 : b;
  if (set == 'U' - 64) return 0;
  return roman8(b);
}

}  // namespace

// The label's size as the printer measures it: stick fonts (typefaces 48
// and 50, strokes of the pen) against their cell, other fonts against
// their em.
bool Hpgl::stick_font() const {
  const LabelFont& f = alternate_selected_ ? alternate_ : standard_;
  return f.typeface == 48 || f.typeface == 50;
}

// The em of the font selected in plu: its height in points, or SI's (SR's)
// cap height half again.
double Hpgl::em_plu() const {
  const LabelFont& f = alternate_selected_ ? alternate_ : standard_;
  if (size_w_ != 0 || size_h_ != 0) {
    const double h = size_relative_ ? size_h_ / 100 * std::abs(p2_.y - p1_.y) : size_h_ * plu_per_mm * 10;
    return 1.5 * std::abs(h);
  }
  return f.height / 72 * plu_per_inch;
}

// The character cell in plu: across, the advance from one character to
// the next (and the unit of ES); down, the line spacing. SI gives the
// letters' width and cap height in cm, SR in percent of P2 - P1; the cell
// is half as wide again as the letter. A stick font's cell is twice as
// high as its letters, another font's line spacing 1.2 of its em; a
// proportional font's unit across is a third of its em.
Vec Hpgl::cell_plu() const {
  const LabelFont& f = alternate_selected_ ? alternate_ : standard_;
  const double plu_per_cm = plu_per_mm * 10;
  const bool sized = size_w_ != 0 || size_h_ != 0;
  double across = plu_per_inch / std::max(f.pitch, 0.1);
  if (sized) across = 1.5 * size_w_ * (size_relative_ ? std::abs(p2_.x - p1_.x) / 100 : plu_per_cm);
  if (stick_font()) {
    if (sized) return {across, 2 * size_h_ * (size_relative_ ? std::abs(p2_.y - p1_.y) / 100 : plu_per_cm)};
    return {across, 1.33 * f.height / 72 * plu_per_inch};
  }
  if (!sized && f.proportional) across = em_plu() / 3;
  return {across, 1.2 * em_plu()};
}

// The direction of the labels (DI, DR) as a unit vector in plu.
Vec Hpgl::label_direction() const {
  Vec dir = direction_;
  if (direction_relative_) dir = {dir.x / 100 * (p2_.x - p1_.x), dir.y / 100 * (p2_.y - p1_.y)};
  const double len = std::hypot(dir.x, dir.y);
  return len > 0 && std::isfinite(len) ? Vec{dir.x / len, dir.y / len} : Vec{1, 0};
}

// What the first pass over a label measures (without ink) and the second
// carries from one font's part to the next. Lengths in plu.
struct LabelLayout {
  bool draw = false;
  Vec at{};          // the next character's origin
  Vec line_start{};  // where CR returns to
  Vec fed{};         // the line feeds so far
  double run = 0;    // along the path, on this line
  double longest = 0;
  // The letters' height LO places by: each font's, the largest along a
  // line; down a vertical path the sum of those after the first.
  double height = 0;
  double line_heights = 0;
  double vertical_heights = 0;
  bool line_started = false;
  double widest = 0;  // the widest advance, across a vertical path
  // Down a path, each character is set one step of the character before
  // it below that one (the first, its own step below the line's top).
  Vec pending{};
  bool pending_set = false;
};

// The characters of a label from the pen on, in the label's direction.
// CR goes back to where the line began, LF one line on (a quarter turn
// clockwise from the path), BS one character back.
// LO places the label as a whole, its parts in both fonts together: a
// first pass without ink measures it. Its box is the longest line along
// the path and the letters' height across it (along a vertical path: the
// widest character across, three quarters of the letters after the first
// along); LO 11 to 19 move it off by a third of that height both ways.
// The pen then stands where the label ends when LO put it at the label's
// start, and stays where it was otherwise. A white pen lays its letters
// only where white covers (TR 0).
void Hpgl::label(const std::u32string& text) {
  if (lays_nothing()) return;
  const bool was_alternate = alternate_selected_;
  const Vec pen = pen_;
  const auto parts = [&](LabelLayout& m) {
    alternate_selected_ = was_alternate;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != U'\x0e' && text[i] != U'\x0f') continue;
      if (i > from) label_part(text.substr(from, i - from), m);
      if (i < text.size()) alternate_selected_ = text[i] == U'\x0e';
      from = i + 1;
    }
  };
  LabelLayout measure;
  measure.at = measure.line_start = pen;
  parts(measure);

  const Vec d = label_direction();
  const Vec up{-d.y, d.x};
  const bool vertical = text_path_ == 1 || text_path_ == 3;
  const int lo = label_origin_ > 10 ? label_origin_ - 10 : label_origin_;
  const double frac = lo <= 3 ? 0 : lo <= 6 ? 0.5 : 1;  // the pen across: left, centre, right
  const int row = (lo - 1) % 3;                         // and up: bottom, middle, top
  const double h = vertical ? 0.75 * measure.vertical_heights : measure.height;
  const double off = label_origin_ > 10 ? h / 3 : 0;
  const double across_off = lo <= 3 ? off : lo >= 7 ? -off : 0;
  const double up_off = row == 0 ? off : row == 2 ? -off : 0;
  double across = across_off;
  double along_up = up_off - row / 2.0 * h;
  if (!vertical) {
    const double sign = text_path_ == 2 ? -1 : 1;
    across += sign > 0 ? -frac * measure.longest : (1 - frac) * measure.longest;
  } else {
    across -= frac * measure.widest;
    if (text_path_ == 1) along_up += measure.longest;
  }
  const Vec shift{d.x * across + up.x * along_up, d.y * across + up.y * along_up};

  LabelLayout paint;
  paint.draw = true;
  paint.at = paint.line_start = {pen.x + shift.x, pen.y + shift.y};
  parts(paint);
  alternate_selected_ = was_alternate;

  const bool at_start = vertical ? (text_path_ == 1 ? row == 2 : row == 0) : (text_path_ == 2 ? lo >= 7 : lo <= 3);
  const Vec path = text_path_ == 0 ? d : text_path_ == 1 ? Vec{-up.x, -up.y} : text_path_ == 2 ? Vec{-d.x, -d.y} : up;
  const double run = at_start ? paint.run : 0;
  pen_ = {pen.x + paint.fed.x + path.x * run, pen.y + paint.fed.y + path.y * run};
}

// One part of a label in one font, measured or drawn (`m.draw`).
void Hpgl::label_part(const std::u32string& text, LabelLayout& m) {
  const LabelFont& f = alternate_selected_ ? alternate_ : standard_;
  const Vec cell = cell_plu();
  const bool stick = stick_font();
  const Vec dir = label_direction();
  const Vec along{dir.x * cell.x, dir.y * cell.x};
  const Vec down{dir.y * cell.y, -dir.x * cell.y};
  // The path of the text (DV): each character's step, and the step of a
  // line feed. Along a vertical path the letters stay upright and follow
  // one another at 3/4 of the line spacing; lines go on a quarter turn
  // clockwise from the path (DV's second parameter 1: the other way), by
  // the line spacing, or across a vertical path by the em of a font (a
  // stick font: its cell's height). ES adds its share of a cell to
  // either step.
  const bool vertical = text_path_ == 1 || text_path_ == 3;
  const double sign = text_path_ == 1 || text_path_ == 2 ? -1 : 1;
  const double vstep = vertical_step * (1 + extra_space_);
  const Vec path_step = vertical ? Vec{-down.x * vstep * sign, -down.y * vstep * sign}
                                 : Vec{along.x * sign * (1 + extra_space_), along.y * sign * (1 + extra_space_)};
  const double step_len = std::hypot(path_step.x, path_step.y);
  const Vec unit_step = step_len > 0 ? Vec{path_step.x / step_len, path_step.y / step_len} : Vec{1, 0};
  const double line_k = (1 + extra_line_) * (line_feed_reversed_ ? -1 : 1);
  const double line_len = (vertical && !stick ? cell.y / 1.2 : cell.y) * line_k;
  const Vec line_step{unit_step.y * line_len, -unit_step.x * line_len};
  // Leftwards, a character stands before the pen's point; downwards, one
  // step of the character before it (or its own) below that one.
  const bool step_first = text_path_ == 2;
  const bool downwards = text_path_ == 1;
  const Vec o = to_page({0, 0});
  const Vec a = to_page(along);
  // The letters turned to the label's direction on the page, to the
  // whole degree.
  const double degrees = std::atan2(-(a.y - o.y), a.x - o.x) * 180 / std::numbers::pi;
  const auto turn = static_cast<std::uint16_t>(((std::lround(std::isfinite(degrees) ? degrees : 0) % 360) + 360) % 360);

  // The size of the letters on the page.
  const double advance_page = std::hypot(a.x - o.x, a.y - o.y);
  const double page_per_plu = cell.x > 0 ? advance_page / cell.x : 0;
  const double em_p = em_plu();
  const bool sized = size_w_ != 0 || size_h_ != 0;
  const double em = sized ? em_p * page_per_plu : f.height * page_units_per_point;
  const double em_across = sized ? advance_page / 1.5 / advance_em(Typeface::fixed, TextStyle{}, U'M') : 0;
  // The letters' height LO places by: three quarters of the em, or of a
  // stick font's cell 0.44.
  const double letter_height = stick ? 0.44 * cell.y : 0.75 * em_p;
  const Typeface face = face_of(f);
  const TextStyle style{f.weight >= 3, f.posture != 0};
  // The letters in the pen's colour; a white pen's cover what is under
  // them, as PCL's white pattern does when opaque.
  TextInk ink;
  if (white_pen()) {
    ink.fill = Fill::shading;
    ink.level = 0;
    ink.model.pattern_opaque = true;
  } else {
    ink.colour = pen_colour();
  }

  // Characters whose origin lies outside the picture frame (and the
  // window of IW) are clipped away, as the printer clips all it plots.
  const Rect clip = clip_on_page();
  const auto clipped = [&](Vec p) {
    return p.x < clip.x || p.y < clip.y || p.x > std::int64_t{clip.x} + clip.w || p.y > std::int64_t{clip.y} + clip.h;
  };
  // The stick fonts are strokes of the pen, one path a label part: the
  // letter two thirds of its cell wide, its cap height half the cell's
  // height.
  Path strokes = stroke_style();
  strokes.ends = LineEnd::round;
  strokes.joins = LineJoin::round;
  strokes.dashes.clear();
  const Vec unit{along.x / 1.5 / 4, along.y / 1.5 / 4};  // one step of the glyph grid across
  const Vec up{-down.x / 2 / 6, -down.y / 2 / 6};
  {
    const Vec across_page = to_page(unit);
    const Vec up_page = to_page(up);
    strokes.letter_axes = LetterAxes{across_page.x - o.x, across_page.y - o.y, up_page.x - o.x, up_page.y - o.y};
  }
  const auto stroke_letter = [&](Vec origin, char32_t c) {
    const Vec at_page = to_page(origin);
    strokes.letters.push_back(StickLetter{c, at_page.x, at_page.y});
    for_each_stick_point(c, [&](double gx, double gy, bool starts) {
      const Vec page = to_page({origin.x + unit.x * gx + up.x * gy, origin.y + unit.y * gx + up.y * gy});
      strokes.points.push_back(page_point(page, starts));
    });
  };
  const auto new_line = [&] {
    m.run = 0;
    m.pending_set = false;
    m.line_started = false;
    m.line_heights = 0;
  };
  for (const char32_t c : text) {
    if (c == U'\r') {
      m.at = m.line_start;
      new_line();
      continue;
    }
    if (c == U'\n') {
      m.line_start = {m.line_start.x + line_step.x, m.line_start.y + line_step.y};
      m.at = {m.at.x + line_step.x, m.at.y + line_step.y};
      m.fed = {m.fed.x + line_step.x, m.fed.y + line_step.y};
      continue;
    }
    if (c == U'\b') {
      m.at = {m.at.x - path_step.x, m.at.y - path_step.y};
      m.run -= step_len;
      continue;
    }
    if (c < U' ') continue;
    const auto byte = static_cast<std::uint8_t>(c >= transparent_base ? c - transparent_base : c);
    const char32_t glyph = label_glyph(f.symbol_set, byte);
    const char32_t shown = glyph > U' ' ? glyph : U' ';
    const double width_em = f.symbol_set == math_8 ? math8_advance_em(face, style, byte) : advance_em(face, style, shown);
    const double advance_plu = !stick && f.proportional && !sized ? width_em * em_p : cell.x;
    Vec step = path_step;
    if (!stick && f.proportional && !sized && !vertical) {
      const double k = cell.x > 0 ? advance_plu / cell.x : 0;
      step = {along.x * sign * (k + extra_space_), along.y * sign * (k + extra_space_)};
    }
    // Measured as the printer measures the label for LO.
    m.run += std::hypot(step.x, step.y);
    m.longest = std::max(m.longest, m.run);
    m.height = std::max(m.height, letter_height);
    if (m.line_started) m.line_heights += letter_height;
    m.line_started = true;
    m.vertical_heights = std::max(m.vertical_heights, m.line_heights);
    m.widest = std::max(m.widest, advance_plu);

    if (step_first) m.at = {m.at.x + step.x, m.at.y + step.y};
    if (downwards) {
      const Vec s = m.pending_set ? m.pending : step;
      m.at = {m.at.x + s.x, m.at.y + s.y};
      m.pending = step;
      m.pending_set = true;
    }
    const Vec origin = m.at;
    if (!step_first && !downwards) m.at = {m.at.x + step.x, m.at.y + step.y};
    if (!m.draw || glyph <= U' ') continue;
    if (stick) {
      stroke_letter(origin, glyph);
      continue;
    }
    const Vec p = to_page(origin);
    if (paper_ == nullptr || clipped(p)) continue;
    TextRun run;
    run.x = page_unit(p.x);
    run.baseline = page_unit(p.y);
    run.pitch = static_cast<std::int32_t>(std::clamp(std::round(advance_page), 1.0, 1e6));
    run.size = static_cast<std::int32_t>(std::clamp(std::round(em), 1.0, 1e6));
    run.face = face;
    run.style = style;
    run.direction = turn;
    run.text.assign(1, glyph);
    run.ink = paper_->ink_of(ink);
    if (f.proportional && !sized) {
      run.width = run.size;
      run.pitch = static_cast<std::int32_t>(std::clamp(std::round(advance_plu * page_per_plu), 1.0, 1e6));
    } else if (em_across > 0) {
      run.width = static_cast<std::int32_t>(std::clamp(std::round(em_across), 1.0, 1e6));
    }
    paper_->put_text(std::move(run));
  }
  if (stick && m.draw && strokes.points.size() >= 2) put_path(std::move(strokes));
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
  line_feed_reversed_ = int_arg(1, 0) == 1;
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
