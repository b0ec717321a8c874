// HP-GL/2: configuration and status: IN, DF, IP, IR, SC, IW, RO, BP, PG,
// and the way from user units to plotter units to the page.
#include <algorithm>
#include <cmath>
#include <utility>

#include "pages/hpgl.h"

namespace preview::hpgl {
namespace {

// User units to plu along one axis: plu = origin + factor * user.
struct Axes {
  Vec factor{1, 1};
  Vec origin{0, 0};
};

Axes axes_of(const HpglState& s) {
  Axes a;
  const double xmin = s.sc_[0];
  const double xmax = s.sc_[1];
  const double ymin = s.sc_[2];
  const double ymax = s.sc_[3];
  switch (s.scaling_) {
    case Scaling::none:
      return a;
    case Scaling::point_factor:  // xmin, x factor, ymin, y factor
      a.factor = {xmax, ymax};
      break;
    case Scaling::anisotropic:
    case Scaling::isotropic: {
      a.factor = {(s.p2_.x - s.p1_.x) / (xmax - xmin), (s.p2_.y - s.p1_.y) / (ymax - ymin)};
      if (s.scaling_ == Scaling::isotropic) {
        // One factor both ways, the smaller; the plot placed in the room
        // left over at left and bottom percent.
        const double f = std::min(std::abs(a.factor.x), std::abs(a.factor.y));
        const double room_x = (s.p2_.x - s.p1_.x) - std::copysign(f, a.factor.x) * (xmax - xmin);
        const double room_y = (s.p2_.y - s.p1_.y) - std::copysign(f, a.factor.y) * (ymax - ymin);
        a.factor = {std::copysign(f, a.factor.x), std::copysign(f, a.factor.y)};
        a.origin = {room_x * s.sc_left_ / 100, room_y * s.sc_bottom_ / 100};
      }
      break;
    }
  }
  a.origin.x += s.p1_.x - a.factor.x * xmin;
  a.origin.y += s.p1_.y - a.factor.y * ymin;
  return a;
}

// The page units (1/600 inch) of one plu, across and up: the plot size,
// when given, is scaled to fill the picture frame.
Vec scale_of(const Frame& f) {
  const double plu = page_units_per_inch / plu_per_inch;
  return {f.plot_width > 0 ? plu * f.width / f.plot_width : plu, f.plot_height > 0 ? plu * f.height / f.plot_height : plu};
}

bool finite(double v) { return std::isfinite(v) && std::abs(v) < 1e12; }

}  // namespace

void Hpgl::power_on(const Frame& given) {
  const Frame frame = given;  // IN passes the frame_ it is about to set back
  std::set<std::string> noted = std::move(noted_);
  static_cast<HpglState&>(*this) = HpglState{};
  noted_ = std::move(noted);
  last_tile_version_ = ~std::uint64_t{0};
  frame_ = frame;
  default_p1_p2();
}

void Hpgl::frame_changed(const Frame& frame) {
  flush_stroke();
  frame_ = frame;
  default_p1_p2();
  window_set_ = false;
  polygon_mode_ = false;
  polygon_.clear();
  style_changed();
}

void Hpgl::move_pen_to_page(Vec page) {
  flush_stroke();
  pen_ = from_page(page);
}

// The picture frame in plu, along the turned axes.
Vec Hpgl::frame_plu() const {
  const Vec s = scale_of(frame_);
  const Vec size{frame_.width / s.x, frame_.height / s.y};
  return rotation_ % 180 == 0 ? size : Vec{size.y, size.x};
}

Vec Hpgl::to_page(Vec plu) const {
  const Vec s = scale_of(frame_);
  const double w = frame_.width / s.x;
  const double h = frame_.height / s.y;
  Vec u = plu;
  switch (rotation_) {
    case 90:
      u = {w - plu.y, plu.x};
      break;
    case 180:
      u = {w - plu.x, h - plu.y};
      break;
    case 270:
      u = {plu.y, h - plu.x};
      break;
    default:
      break;
  }
  return {frame_.left + u.x * s.x, frame_.top + frame_.height - u.y * s.y};
}

Vec Hpgl::from_page(Vec page) const {
  const Vec s = scale_of(frame_);
  const double w = frame_.width / s.x;
  const double h = frame_.height / s.y;
  const Vec u{(page.x - frame_.left) / s.x, (frame_.top + frame_.height - page.y) / s.y};
  switch (rotation_) {
    case 90:
      return {u.y, w - u.x};
    case 180:
      return {w - u.x, h - u.y};
    case 270:
      return {h - u.y, u.x};
    default:
      return u;
  }
}

Vec Hpgl::to_plu(Vec user) const {
  const Axes a = axes_of(*this);
  const Vec v{a.origin.x + a.factor.x * user.x, a.origin.y + a.factor.y * user.y};
  return finite(v.x) && finite(v.y) ? v : pen_;
}

Vec Hpgl::delta_to_plu(Vec user) const {
  const Axes a = axes_of(*this);
  const Vec v{a.factor.x * user.x, a.factor.y * user.y};
  return finite(v.x) && finite(v.y) ? v : Vec{};
}

Vec Hpgl::to_user(Vec plu) const {
  const Axes a = axes_of(*this);
  const Vec v{(plu.x - a.origin.x) / a.factor.x, (plu.y - a.origin.y) / a.factor.y};
  return finite(v.x) && finite(v.y) ? v : Vec{};
}

double Hpgl::page_units_per_plu() const { return scale_of(frame_).x; }

double Hpgl::diagonal_plu() const { return std::hypot(p2_.x - p1_.x, p2_.y - p1_.y); }

// What HP-GL/2 may draw in: the picture frame, and in it the window of IW.
Rect Hpgl::clip_on_page() const {
  double left = frame_.left;
  double top = frame_.top;
  double right = frame_.left + frame_.width;
  double bottom = frame_.top + frame_.height;
  if (window_set_) {
    const Vec a = to_page(window_min_);
    const Vec b = to_page(window_max_);
    left = std::max(left, std::min(a.x, b.x));
    right = std::min(right, std::max(a.x, b.x));
    top = std::max(top, std::min(a.y, b.y));
    bottom = std::min(bottom, std::max(a.y, b.y));
  }
  if (right <= left || bottom <= top) return Rect{};
  return Rect{page_unit(left), page_unit(top), page_unit(right) - page_unit(left), page_unit(bottom) - page_unit(top)};
}

void Hpgl::default_p1_p2() {
  p1_ = {0, 0};
  p2_ = frame_plu();
}

// IN: everything back to power-on, in the picture frame PCL set, with
// HP-GL/2's eight pens in their colours; PCL's patterns stay.
void Hpgl::on_in() {
  flush_stroke();
  std::map<int, UserPattern> patterns = std::move(user_patterns_);
  power_on(frame_);
  user_patterns_ = std::move(patterns);
  palette_ = Palette::plotter();
}

// DF: the defaults of what a plot sets for itself: scaling, window,
// line and fill types, labels; the pen, P1 and P2 and the rotation stay.
void Hpgl::on_df() {
  flush_stroke();
  const HpglState fresh;
  scaling_ = fresh.scaling_;
  window_set_ = false;
  line_type_ = fresh.line_type_;
  line_solid_ = true;
  pattern_length_ = fresh.pattern_length_;
  pattern_in_mm_ = false;
  ends_ = fresh.ends_;
  joins_ = fresh.joins_;
  mitre_limit_ = fresh.mitre_limit_;
  fill_ = fresh.fill_;
  screen_ = fresh.screen_;
  anchor_ = fresh.anchor_;
  polygon_mode_ = false;
  polygon_.clear();
  terminator_ = fresh.terminator_;
  print_terminator_ = fresh.print_terminator_;
  standard_ = fresh.standard_;
  alternate_ = fresh.alternate_;
  alternate_selected_ = false;
  size_w_ = size_h_ = 0;
  direction_ = fresh.direction_;
  direction_relative_ = false;
  label_origin_ = fresh.label_origin_;
  text_path_ = 0;
  line_feed_reversed_ = false;
  extra_space_ = extra_line_ = 0;
  transparent_data_ = false;
  transparent_ = true;
  rop_ = 252;
  chord_degrees_ = fresh.chord_degrees_;
  style_changed();
}

// IP p1x,p1y[,p2x,p2y] in plu; with P1 alone, P2 keeps its distance.
void Hpgl::on_ip() {
  flush_stroke();
  if (count() < 2) {
    default_p1_p2();
  } else {
    const Vec d{p2_.x - p1_.x, p2_.y - p1_.y};
    p1_ = {arg(0), arg(1)};
    p2_ = count() >= 4 ? Vec{arg(2), arg(3)} : Vec{p1_.x + d.x, p1_.y + d.y};
  }
  style_changed();
}

// IR: as IP, in percent of the picture frame.
void Hpgl::on_ir() {
  flush_stroke();
  const Vec f = frame_plu();
  if (count() < 2) {
    default_p1_p2();
  } else {
    const Vec d{p2_.x - p1_.x, p2_.y - p1_.y};
    p1_ = {f.x * arg(0) / 100, f.y * arg(1) / 100};
    p2_ = count() >= 4 ? Vec{f.x * arg(2) / 100, f.y * arg(3) / 100} : Vec{p1_.x + d.x, p1_.y + d.y};
  }
  style_changed();
}

// SC xmin,xmax,ymin,ymax[,type[,left,bottom]]: user units from P1 to P2
// (type 0 each axis its own, 1 the same both ways); type 2 takes
// xmin,xfactor,ymin,yfactor. SC; plots in plu again.
void Hpgl::on_sc() {
  flush_stroke();
  if (count() < 4) {
    scaling_ = Scaling::none;
    return;
  }
  const int type = int_arg(4, 0);
  if (type == 2 ? (arg(1) == 0 || arg(3) == 0) : (arg(0) == arg(1) || arg(2) == arg(3))) return;
  for (int i = 0; i < 4; ++i) sc_[i] = arg(static_cast<std::size_t>(i));
  scaling_ = type == 1 ? Scaling::isotropic : type == 2 ? Scaling::point_factor : Scaling::anisotropic;
  sc_left_ = type == 1 ? std::clamp(arg(5, 50), 0.0, 100.0) : 50;
  sc_bottom_ = type == 1 ? std::clamp(arg(6, 50), 0.0, 100.0) : 50;
  style_changed();
}

// IW xll,yll,xur,yur in user units: the soft clip window. IW; none.
void Hpgl::on_iw() {
  flush_stroke();
  if (count() < 4) {
    window_set_ = false;
  } else {
    const Vec a = to_plu({arg(0), arg(1)});
    const Vec b = to_plu({arg(2), arg(3)});
    window_min_ = {std::min(a.x, b.x), std::min(a.y, b.y)};
    window_max_ = {std::max(a.x, b.x), std::max(a.y, b.y)};
    window_set_ = true;
  }
  style_changed();
}

// RO n: the plotter's axes turned n degrees counter-clockwise in the
// picture frame; P1 and P2 go to the turned frame's corners, the pen
// keeps its place on the page.
void Hpgl::on_ro() {
  flush_stroke();
  const int n = int_arg(0, 0);
  if (n % 90 != 0 || n < 0 || n > 270) return;
  const Vec pen = to_page(pen_);
  const Vec window_a = to_page(window_min_);
  const Vec window_b = to_page(window_max_);
  rotation_ = n;
  pen_ = from_page(pen);
  const Vec a = from_page(window_a);
  const Vec b = from_page(window_b);
  window_min_ = {std::min(a.x, b.x), std::min(a.y, b.y)};
  window_max_ = {std::max(a.x, b.x), std::max(a.y, b.y)};
  default_p1_p2();
  style_changed();
}

// BP: begin plot, with its title string and value pairs: as IN.
void Hpgl::on_bp() {
  while (!at_end() && data_[pos_] != ';' && !(data_[pos_] >= 'A' && data_[pos_] <= 'Z')) {
    if (data_[pos_] == '"') skip_quoted();
    else ++pos_;
  }
  if (!at_end() && data_[pos_] == ';') ++pos_;
  on_in();
}

// PG: a PCL printer does not feed the sheet for it (FF does).
void Hpgl::on_pg() {}

std::span<const Command> config_commands() {
  static const Command rows[] = {
      {'I', 'N', &Hpgl::on_in}, {'D', 'F', &Hpgl::on_df}, {'I', 'P', &Hpgl::on_ip}, {'I', 'R', &Hpgl::on_ir},
      {'S', 'C', &Hpgl::on_sc}, {'I', 'W', &Hpgl::on_iw}, {'R', 'O', &Hpgl::on_ro}, {'B', 'P', &Hpgl::on_bp, true},
      {'P', 'G', &Hpgl::on_pg},
  };
  return rows;
}

}  // namespace preview::hpgl
