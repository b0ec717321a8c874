// HP-GL/2: line and fill attributes: PW, WU, LT, LA, FT, SV, AC, PC, NP,
// CR, SP, TR, CT, RF, MC, and the strokes and fills they give.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "pages/hpgl.h"

namespace preview::hpgl {
namespace {

// The printer's eight line types: dashes and gaps in percent of the
// pattern length, a 0 a dot.
constexpr std::array<std::array<int, 8>, 8> line_types = {{
    {0, 100},
    {50, 50},
    {70, 30},
    {80, 10, 0, 10},
    {70, 10, 10, 10},
    {50, 10, 10, 10, 10, 10},
    {70, 10, 0, 10, 0, 10},
    {50, 10, 0, 10, 10, 10, 0, 10},
}};
constexpr std::array<std::size_t, 8> line_type_entries = {2, 2, 2, 4, 4, 6, 6, 8};

constexpr double page_units_per_mm = page_units_per_inch / 25.4;
// WU 1: widths in percent of the P1-P2 diagonal; the default 0.1 %.
constexpr double default_relative_width = 0.1;

}  // namespace

double Hpgl::pen_width_page() const {
  const std::size_t i = static_cast<std::size_t>(std::clamp(pen_number_, 0, static_cast<int>(widths_.size()) - 1));
  const double w = widths_[i];
  const double units = relative_widths_ ? w / 100 * diagonal_plu() * page_units_per_plu() : w * page_units_per_mm;
  return std::clamp(units, 1.0, 65536.0);  // from a dot to about 109 inches
}

Path Hpgl::stroke_style() const {
  Path p;
  p.pen_width = static_cast<std::int32_t>(std::lround(pen_width_page()));
  p.ends = ends_;
  p.joins = joins_;
  p.mitre_limit = static_cast<std::uint8_t>(std::clamp(mitre_limit_, 1.0, 255.0));
  p.clip = clip_on_page();
  p.colour = pen_colour();
  p.hatch_through = page_point(to_page(anchor_), false);
  p.direction = static_cast<std::uint16_t>(rotation_);
  switch (screen_.type) {
    case 1:
      lay_screen(p, Screen::shading, screen_);
      break;
    case 21:
      lay_screen(p, Screen::hatch, screen_);
      break;
    case 2:
    case 22:
      lay_screen(p, Screen::cells, screen_);
      break;
    default:
      break;
  }
  if (!line_solid_) {
    const double length = pattern_in_mm_ ? pattern_length_ * page_units_per_mm
                                         : pattern_length_ / 100 * diagonal_plu() * page_units_per_plu();
    const int type = std::clamp(std::abs(line_type_), 1, 8);
    const auto t = static_cast<std::size_t>(type - 1);
    for (std::size_t k = 0; k < line_type_entries[t]; ++k) {
      const int percent = line_types[t][k];
      const double dash = percent == 0 ? p.pen_width : length * percent / 100;
      p.dashes.push_back(static_cast<std::int32_t>(std::clamp(std::lround(dash), 1L, 1L << 30)));
    }
  }
  return p;
}

void Hpgl::lay_screen(Path& p, Screen s, const FillType& f) const {
  switch (s) {
    case Screen::shading:
      p.fill = Fill::shading;
      p.level = static_cast<std::uint8_t>(std::clamp(f.level, 0, 100));
      break;
    case Screen::hatch:
      p.fill = Fill::hatch;
      p.level = static_cast<std::uint8_t>(std::clamp(f.level, 1, 6));
      break;
    case Screen::cells:
      p.tile = pattern_tile(f);
      break;
  }
}

Path Hpgl::fill_style() const {
  Path p;
  p.filled = true;
  p.clip = clip_on_page();
  p.colour = pen_colour();
  p.pen_width = static_cast<std::int32_t>(std::lround(pen_width_page()));
  // Hatches and PCL's patterns are laid from the anchor corner (AC), and
  // turned with the plot (RO) about it.
  p.hatch_through = page_point(to_page(anchor_), false);
  p.direction = static_cast<std::uint16_t>(rotation_);
  switch (fill_.type) {
    case 3:
    case 4: {
      const double spacing = fill_.spacing > 0 ? fill_.spacing : diagonal_plu() / 100;
      p.hatch_spacing = std::clamp(spacing * page_units_per_plu(), 1.0, 1e7);
      // The angle is the plot's, turned with it; in landscape the printer
      // keeps it on the sheet, a quarter turn from the logical page.
      const int turn = rotation_ + (frame_.landscape ? 90 : 0);
      p.hatch_angle = static_cast<std::int16_t>(std::lround(std::fmod(std::fmod(fill_.angle, 360.0) + turn, 360.0)));
      p.cross_hatch = fill_.type == 4;
      break;
    }
    case 10:
      lay_screen(p, Screen::shading, fill_);
      break;
    case 21:
      lay_screen(p, Screen::hatch, fill_);
      break;
    case 11:
    case 22:
      lay_screen(p, Screen::cells, fill_);
      break;
    default:  // 1, 2 solid
      break;
  }
  return p;
}

// An RF pattern's cells are the printer's dots (1/300 inch), a PCL
// pattern's those of its resolution; both are laid from the anchor
// corner (AC), fixed to the page, turned with the plot (RO) about it. A
// pattern not defined fills solid.
Tile Hpgl::pattern_tile(const FillType& f) const {
  if (last_tile_version_ == style_version_ && last_tile_of_.type == f.type && last_tile_of_.level == f.level) {
    return last_tile_;
  }
  last_tile_version_ = style_version_;
  last_tile_of_ = f;
  last_tile_ = made_tile(f);
  return last_tile_;
}

Tile Hpgl::made_tile(const FillType& f) const {
  const PathPoint anchor = page_point(to_page(anchor_), false);
  if (f.type == 2 || f.type == 11) {
    const auto it = raster_fills_.find(f.level);
    if (it == raster_fills_.end()) return Tile{};
    const RasterFill& rf = it->second;
    UserPattern u;
    u.width = rf.width;
    u.height = rf.height;
    u.coloured = true;
    u.pixels.reserve(rf.pens.size());
    for (const int pen : rf.pens) u.pixels.push_back(static_cast<std::uint8_t>(std::clamp(pen, 0, 255)));
    return tile_of(turned(u, rotation_), palette_, pen_colour(), transparent_, anchor);
  }
  const auto it = user_patterns_.find(f.level);
  if (it == user_patterns_.end()) return Tile{};
  return tile_of(turned(it->second, rotation_), palette_, pen_colour(), transparent_, anchor);
}

void Hpgl::flush_stroke() {
  if (stroke_.points.size() >= 2) {
    Path done = std::move(stroke_);
    put_path(std::move(done));
    // What was moved away (dashes, the pattern's cells) is made anew for
    // the next line.
    stroke_ = Path{};
    stroke_version_ = ~std::uint64_t{0};
  }
  stroke_.points.clear();
}

void Hpgl::put_path(Path p) {
  if (paper_ == nullptr || p.points.empty()) return;
  if (p.level == 0 && p.fill == Fill::shading) return;  // a 0 % shade lays no ink
  if (!p.tile.cells.empty() &&
      std::none_of(p.tile.cells.begin(), p.tile.cells.end(), [](std::uint32_t c) { return c != 0; })) {
    return;  // a pattern of transparent white
  }
  // The ink through the raster operation, as PCL's print model lays it
  // (page.h): the pen's ink is the source (black), the fill's cells the
  // pattern. A ROP that keeps the page as it is under black ink (P xor D,
  // 90, which drivers use for their XOR masks) lays none of it; where it
  // turns the page over under white, the white cells of an opaque pattern
  // (TR 0) invert the page.
  const PrintModel model{static_cast<std::uint8_t>(rop_), false, true};
  if (laid(model, true, true) == Laid::keep) {
    // A colour of its own is the pattern P of P xor D (90), primary by
    // primary.
    const bool plain = p.tile.cells.empty() && p.hatch_spacing == 0 &&
                       (p.fill == Fill::solid || (p.fill == Fill::shading && p.level >= 100));
    if (rop_ == 90 && p.colour != black_rgb && plain) {
      p.xor_colour = true;
      paper_->put_path(std::move(p));
      return;
    }
    const bool white_inverts = laid(model, true, false) == Laid::invert;
    const bool patterned =
        p.filled && p.hatch_spacing == 0 && ((p.fill == Fill::shading && p.level < 100) || !p.tile.cells.empty());
    if (transparent_ || !white_inverts || !patterned) return;
    p.inverts = true;
  }
  paper_->put_path(std::move(p));
}

// MC mode[,rop]: 0 the printer's own operation, 1 the ROP3 given.
void Hpgl::on_mc() {
  flush_stroke();
  rop_ = int_arg(0, 0) == 0 ? 252 : std::clamp(int_arg(1, 252), 0, 255);
}

// PW [width[,pen]]: in mm, or in percent of the P1-P2 diagonal after WU 1.
void Hpgl::on_pw() {
  const double width = count() == 0 ? (relative_widths_ ? default_relative_width : default_pen_width_mm)
                                    : std::clamp(arg(0), 0.0, 1e5);
  if (count() >= 2) {
    const int pen = int_arg(1);
    if (pen >= 0 && pen < static_cast<int>(widths_.size())) widths_[static_cast<std::size_t>(pen)] = width;
  } else {
    std::fill(widths_.begin(), widths_.end(), width);
  }
  style_changed();
}

void Hpgl::on_wu() {
  relative_widths_ = int_arg(0, 0) == 1;
  std::fill(widths_.begin(), widths_.end(), relative_widths_ ? default_relative_width : default_pen_width_mm);
  style_changed();
}

// LT [type[,length[,mode]]]: LT; a solid line (the last type kept for LT
// 99); mode 0 the length in percent of the P1-P2 diagonal, 1 in mm.
void Hpgl::on_lt() {
  if (count() == 0) {
    previous_line_type_ = line_type_;
    previous_solid_ = line_solid_;
    line_solid_ = true;
  } else if (int_arg(0) == 99) {
    if (!previous_solid_) {
      line_type_ = previous_line_type_;
      line_solid_ = false;
    }
  } else {
    const int type = int_arg(0);
    if (type < -8 || type > 8) return;
    if (count() >= 2 && arg(1) <= 0) return;
    previous_line_type_ = line_type_;
    previous_solid_ = line_solid_;
    line_type_ = type;
    line_solid_ = false;
    if (count() >= 3) pattern_in_mm_ = int_arg(2) == 1;
    if (count() >= 2) pattern_length_ = std::min(arg(1), 1e6);
    else if (count() < 3) pattern_length_ = pattern_in_mm_ ? pattern_length_ : 4;
  }
  style_changed();
}

// LA kind,value,...: 1 ends (1 butt, 2 square, 3 triangular, 4 round), 2
// joins (1 mitred, 2 mitred then bevelled, 3 triangular, 4 round, 5
// bevelled, 6 none), 3 the mitre limit. LA; the defaults.
void Hpgl::on_la() {
  if (count() == 0) {
    const HpglState fresh;
    ends_ = fresh.ends_;
    joins_ = fresh.joins_;
    mitre_limit_ = fresh.mitre_limit_;
  }
  for (std::size_t i = 0; i + 1 < count(); i += 2) {
    const int kind = int_arg(i);
    const int v = int_arg(i + 1);
    if (kind == 1 && v >= 1 && v <= 4) {
      static constexpr LineEnd ends[] = {LineEnd::butt, LineEnd::square, LineEnd::triangle, LineEnd::round};
      ends_ = ends[v - 1];
    } else if (kind == 2 && v >= 1 && v <= 6) {
      static constexpr LineJoin joins[] = {LineJoin::mitre, LineJoin::mitre, LineJoin::triangle,
                                           LineJoin::round, LineJoin::bevel, LineJoin::none};
      joins_ = joins[v - 1];
    } else if (kind == 3) {
      mitre_limit_ = std::clamp(arg(i + 1), 1.0, 255.0);
    }
  }
  style_changed();
}

// FT [type[,option1[,option2]]]: 1 and 2 solid, 3 hatch and 4
// cross-hatch (spacing in the current units, angle in degrees), 10
// shading (percent), 21 PCL cross-hatch pattern (1 to 6).
void Hpgl::on_ft() {
  if (count() == 0) {
    fill_ = FillType{};
  } else {
    const int type = int_arg(0);
    switch (type) {
      case 1:
      case 2:
        fill_.type = type;
        break;
      case 11:
      case 22:
        fill_.type = type;
        if (count() >= 2) fill_.level = int_arg(1);
        break;
      case 3:
      case 4:
        fill_.type = type;
        if (count() >= 2) fill_.spacing = std::abs(delta_to_plu({arg(1), 0}).x);
        if (count() >= 3) fill_.angle = arg(2);
        break;
      case 10:
        fill_.type = type;
        if (count() >= 2) fill_.level = static_cast<int>(std::clamp(arg(1), 0.0, 100.0));
        break;
      case 21:
        fill_.type = type;
        if (count() >= 2) fill_.level = std::clamp(int_arg(1), 1, 6);
        break;
      default:
        return;
    }
  }
  style_changed();
}

// SV [type[,option]]: lines and edges in a screen: 0 solid, 1 shading
// (percent), 2 an RF pattern (its index), 21 a PCL cross-hatch (1 to 6),
// 22 a PCL user-defined pattern (its ID).
void Hpgl::on_sv() {
  const int type = int_arg(0, 0);
  if (type != 0 && type != 1 && type != 2 && type != 21 && type != 22) return;
  flush_stroke();
  screen_.type = type;
  if (type == 1) screen_.level = static_cast<int>(std::clamp(arg(1, 50), 0.0, 100.0));
  else if (type == 21) screen_.level = std::clamp(int_arg(1, 1), 1, 6);
  else if (type != 0) screen_.level = int_arg(1, 0);
  style_changed();
}

// AC [x,y]: the anchor corner PCL patterns are laid from, in user units;
// AC; the plotter's origin.
void Hpgl::on_ac() {
  flush_stroke();
  anchor_ = count() >= 2 ? to_plu({arg(0), arg(1)}) : Vec{};
  style_changed();
}

// PC [pen[,a,b,c]]: a pen's colour, its three primaries in the colour
// range (CR); PC pen its default, PC; every pen's default.
void Hpgl::on_pc() {
  flush_stroke();
  const int n = static_cast<int>(palette_.colours.size());
  if (count() == 0) {
    for (int i = 0; i < n; ++i) palette_.colours[static_cast<std::size_t>(i)] = palette_.default_at(i);
  } else {
    const int pen = int_arg(0);
    if (pen < 0 || pen >= n || count() == 2 || count() == 3) return;
    palette_.colours[static_cast<std::size_t>(pen)] =
        count() >= 4 ? palette_.colour_of(arg(1), arg(2), arg(3)) : palette_.default_at(pen);
  }
  style_changed();
}

// CR [black r, white r, black g, white g, black b, white b]: the colour
// range of PC; CR; 0 to 255.
void Hpgl::on_cr() {
  if (count() != 0 && count() < 6) return;
  for (std::size_t i = 0; i < 3; ++i) {
    palette_.black[i] = count() == 0 ? 0 : arg(2 * i);
    palette_.white[i] = count() == 0 ? 255 : arg(2 * i + 1);
  }
}

// NP [n]: the number of pens (2 to 32768), new ones in their default
// colours; NP; eight.
void Hpgl::on_np() {
  flush_stroke();
  const int n = int_arg(0, 8);
  if (n < 2 || n > 32768) return;
  palette_.resize(n);
  widths_.resize(static_cast<std::size_t>(n), relative_widths_ ? default_relative_width : default_pen_width_mm);
  style_changed();
}

// SP n: pen n; above the number of pens, counted round pens 1 to n - 1.
void Hpgl::on_sp() {
  int pen = int_arg(0, 0);
  if (pen < 0) return;
  const int pens = static_cast<int>(palette_.colours.size());
  if (pen >= pens) pen = pens <= 1 ? 0 : (pen - 1) % (pens - 1) + 1;
  pen_number_ = pen;
  style_changed();
}

void Hpgl::on_tr() {
  transparent_ = int_arg(0, 1) != 0;
  style_changed();
}

// RF index,width,height,cells...: a fill pattern of width by height
// cells (1 to 64 each), each a pen number (0 white). RF index; or RF;
// take patterns back.
void Hpgl::on_rf() {
  if (count() <= 1) {
    if (count() == 1) raster_fills_.erase(int_arg(0));
    else raster_fills_.clear();
    return;
  }
  const int w = int_arg(1);
  const int h = int_arg(2);
  if (count() < 3 || w < 1 || w > 64 || h < 1 || h > 64 || raster_fills_.size() > 256) return;
  RasterFill rf{w, h, {}};
  const auto cells = static_cast<std::size_t>(w * h);
  for (std::size_t i = 0; i < cells; ++i) rf.pens.push_back(int_arg(3 + i));
  raster_fills_[int_arg(0)] = std::move(rf);
  style_changed();
}

// CT: the chord tolerance mode: arcs are drawn with chords of the angle
// their commands give either way.
void Hpgl::on_ct() {}

std::span<const Command> lines_fills_commands() {
  static const Command rows[] = {
      {'P', 'W', &Hpgl::on_pw}, {'W', 'U', &Hpgl::on_wu}, {'L', 'T', &Hpgl::on_lt}, {'L', 'A', &Hpgl::on_la},
      {'F', 'T', &Hpgl::on_ft}, {'P', 'C', &Hpgl::on_pc}, {'N', 'P', &Hpgl::on_np}, {'S', 'P', &Hpgl::on_sp},
      {'T', 'R', &Hpgl::on_tr}, {'C', 'T', &Hpgl::on_ct}, {'R', 'F', &Hpgl::on_rf},
      {'M', 'C', &Hpgl::on_mc}, {'S', 'V', &Hpgl::on_sv}, {'A', 'C', &Hpgl::on_ac}, {'C', 'R', &Hpgl::on_cr},
  };
  return rows;
}

}  // namespace preview::hpgl
