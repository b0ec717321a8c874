// PCL: fonts and their selection, and the characters printed in them.
#include "pages/pcl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pages/metrics.h"
#include "pages/typefaces.h"

namespace preview::pcl {

namespace {

// The em of a fixed-spaced font, in points, times its pitch.
constexpr double courier_em = 120;
constexpr double line_printer_em = 8.5 * 16.67;

}  // namespace

// The HMI follows the font selected: 1/pitch inch.
void Pcl::font_changed() {
  const FontRequest& f = font();
  double pitch = f.proportional ? 120.0 / std::max(f.height, 0.25) : f.pitch;
  if (f.downloaded >= 0) {
    if (const auto it = fonts_.find(f.downloaded); it != fonts_.end() && it->second.pitch > 0)
      pitch = 1200.0 / it->second.pitch;
  }
  hmi_ = std::clamp<std::int64_t>(std::llround(600.0 / std::max(pitch, 0.1)), 1, 6000);
}

void Pcl::character(std::size_t, std::uint8_t b) {
  const FontRequest& f = font();
  const BitmapFont* bitmap = nullptr;
  if (f.downloaded >= 0) {
    if (const auto it = fonts_.find(f.downloaded); it != fonts_.end()) bitmap = &it->second;
  }
  std::int64_t advance = hmi_;
  const Glyph* glyph = nullptr;
  if (bitmap != nullptr) {
    if (const auto g = bitmap->glyphs.find(b); g != bitmap->glyphs.end()) {
      glyph = &g->second;
      if (bitmap->proportional) advance = std::max<std::int64_t>(0, glyph->delta_x / 2);  // quarter dots to 1/600
    }
  }
  // Without end-of-line wrap a character at or past the right margin is
  // lost; one that reaches over it prints, and the cursor stops at the
  // margin.
  if (x_ >= right_margin_) return;
  if (glyph != nullptr) {
    put_glyph(*glyph);
  } else if (bitmap == nullptr) {
    advance = put_character(f, b, advance);
  } else {
    feeder_.mark();
  }
  last_advance_ = advance;
  x_ = std::min(x_ + advance, right_margin_);
}

// Byte `b` set in the type font `f` asks for, at the cursor; gives the
// advance: `fixed_advance` (the HMI) for fixed-pitch type, the
// character's own width for proportional type.
std::int64_t Pcl::put_character(const FontRequest& f, std::uint8_t b, std::int64_t fixed_advance) {
  std::int64_t advance = fixed_advance;
  TextRun run;
  run.text.assign(1, symbol(f.symbol_set, b));
  run.style.bold = f.weight >= 3;
  run.style.italic = f.style != 0;
  run.style.underline = underline_;
  // A proportional font is as high as asked for; a fixed-spaced one as
  // its pitch makes it, the height asked for does not count: Courier's
  // letters are 0.6 of its em wide, 12 point at 10 characters an inch,
  // 7.2 at 16.67; Line Printer's are narrower, 8.5 point at 16.67.
  const double em = (f.proportional ? f.height : (f.typeface == 0 ? line_printer_em : courier_em) / f.pitch) *
                     units_per_point;
  if (f.proportional) {
    run.face = proportional_face(f.typeface, f.weight);
    run.width = static_cast<std::int32_t>(std::clamp(std::lround(em), 1L, 60000L));
    const double width_em =
        f.symbol_set == math_8 ? math8_advance_em(run.face, run.style, b) : advance_em(run.face, run.style, run.text[0]);
    advance = std::max<std::int64_t>(1, std::llround(width_em * em));
  }
  const Point origin = on_sheet(x_, y_);
  run.x = static_cast<std::int32_t>(std::clamp(origin.x, -position_limit, position_limit));
  run.baseline = static_cast<std::int32_t>(std::clamp(origin.y, -position_limit, position_limit));
  run.direction = static_cast<std::uint16_t>(90 * direction_);
  run.pitch = static_cast<std::int32_t>(advance);
  run.size = static_cast<std::int32_t>(std::clamp(std::lround(em), 1L, 60000L));
  // In the current pattern, through the print model; a user-defined
  // pattern deleted since it was chosen leaves the letters black.
  if (current_pattern_ != 0 || !(model_ == PrintModel{})) {
    TextInk ink;
    ink.model = model_;
    if (current_pattern_ != 0 && !pattern_of(current_pattern_, current_pattern_id_, ink.fill, ink.level, ink.tile)) {
      ink = TextInk{};
      ink.model = model_;
    }
    run.ink = feeder_.ink_of(ink);
  }
  feeder_.put_text(std::move(run));
  return advance;
}

// Underline.
bool Pcl::on_underline(std::size_t, const Parameter& p) {  // ESC & d D on, @ off
  underline_ = p.name == 'D';
  return true;
}

bool Pcl::on_font_attribute(std::size_t, const Parameter& p, std::uint8_t first) {
  FontRequest& f = font_of(first);
  f.downloaded = -1;
  switch (p.name) {
    case 'P':
      f.proportional = p.value == 1;
      break;
    case 'H':
      if (p.real > 0) f.pitch = std::clamp(p.real, 0.1, 576.0);
      break;
    case 'V':
      if (p.real > 0) f.height = std::clamp(p.real, 0.25, 999.75);
      break;
    case 'S':
      f.style = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 32767));
      break;
    case 'B':
      f.weight = static_cast<int>(std::clamp<std::int64_t>(p.value, -7, 7));
      break;
    case 'T':
      f.typeface = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 65535));
      // Line Printer comes in 16.67 pitch, 8.5 point.
      if (f.typeface == 0 && f.pitch == 10) {
        f.pitch = 16.67;
        f.height = 8.5;
      }
      break;
    default:
      return true;
  }
  font_changed();
  return true;
}

bool Pcl::on_primary_attribute(std::size_t at, const Parameter& p) {
  if (p.name == 'W') return character_data(at, p);
  return on_font_attribute(at, p, '(');
}

bool Pcl::on_secondary_attribute(std::size_t at, const Parameter& p) {
  if (p.name == 'W') return font_header(at, p);
  return on_font_attribute(at, p, ')');
}

// Transparent print data: the bytes are characters, control codes
// included.
bool Pcl::on_transparent(std::size_t at, const Parameter& p) {
  const std::size_t from = pos_;
  if (!skip_data(at, '&', 'p', p)) return false;
  for (std::size_t i = from; i < pos_; ++i) character(at, data_[i]);
  return true;
}

std::span<const Command> fonts_commands() {
  static constexpr Command rows[] = {
      {'&', 'd', 'D', &Pcl::on_underline},
      {'&', 'd', '@', &Pcl::on_underline},
      {'&', 'p', 'X', &Pcl::on_transparent},
      {'(', 's', 0, &Pcl::on_primary_attribute},
      {')', 's', 0, &Pcl::on_secondary_attribute},
  };
  return rows;
}

}  // namespace preview::pcl
