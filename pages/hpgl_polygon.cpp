// HP-GL/2: the polygon group: polygon mode (PM) and its buffer edged (EP)
// and filled (FP), rectangles (RA, RR, EA, ER), wedges (WG, EW), circles
// (CI).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "pages/hpgl.h"

namespace preview::hpgl {
namespace {

constexpr double radians_per_degree = std::numbers::pi / 180;

}  // namespace

std::vector<PathPoint> Hpgl::shape_on_page(const std::vector<Vec>& user_points) const {
  std::vector<PathPoint> points;
  for (const Vec& u : user_points) {
    const Vec p = to_page(to_plu(u));
    points.push_back(page_point(p, points.empty()));
  }
  return points;
}

void Hpgl::fill_shape(std::vector<PathPoint> points, bool even_odd) {
  if (lays_nothing() || points.size() < 3) return;
  flush_stroke();
  Path p = fill_style();
  p.points = std::move(points);
  p.closed = true;
  p.even_odd = even_odd;
  put_path(std::move(p));
}

void Hpgl::edge_shape(std::vector<PathPoint> points) {
  if (lays_nothing() || points.size() < 2) return;
  flush_stroke();
  Path p = stroke_style();
  p.points = std::move(points);
  p.closed = true;
  put_path(std::move(p));
}

// PM 0 starts a polygon at the pen, PM 1 closes a subpolygon, PM 2 ends
// the polygon; PD, PA, PR, PE, arcs and circles go into its buffer in
// between instead of onto the page.
void Hpgl::on_pm() {
  switch (int_arg(0, 0)) {
    case 0:
      flush_stroke();
      polygon_mode_ = true;
      polygon_.clear();
      subpolygon_closed_ = true;
      break;
    case 1:
      subpolygon_closed_ = true;
      break;
    case 2:
      polygon_mode_ = false;
      break;
    default:
      break;
  }
}

void Hpgl::on_ep() { edge_shape(polygon_); }

// FP [rule]: 0 even-odd, 1 non-zero winding.
void Hpgl::on_fp() { fill_shape(polygon_, int_arg(0, 0) == 0); }

void Hpgl::rectangle(bool relative, bool fill) {
  if (count() < 2 || polygon_mode_) return;
  const Vec a = to_user(pen_);
  const Vec b = relative ? Vec{a.x + arg(0), a.y + arg(1)} : Vec{arg(0), arg(1)};
  std::vector<PathPoint> points = shape_on_page({a, {b.x, a.y}, b, {a.x, b.y}});
  if (fill) fill_shape(std::move(points), true);
  else edge_shape(std::move(points));
}

void Hpgl::on_ra() { rectangle(false, true); }
void Hpgl::on_rr() { rectangle(true, true); }
void Hpgl::on_ea() { rectangle(false, false); }
void Hpgl::on_er() { rectangle(true, false); }

// WG r,start,sweep[,chord]: a piece of a pie around the pen, from the
// angle `start` (counter-clockwise from the x axis) by `sweep` degrees.
void Hpgl::wedge(bool fill) {
  if (count() < 3 || polygon_mode_) return;
  const Vec c = to_user(pen_);
  const double r = arg(0);
  const double start = arg(1) * radians_per_degree;
  const Vec from{c.x + r * std::cos(start), c.y + r * std::sin(start)};
  std::vector<Vec> user = {c, from};
  const std::vector<Vec> arc = arc_points(c, from, arg(2), chord_of(3));
  user.insert(user.end(), arc.begin(), arc.end());
  if (std::abs(arg(2)) >= 360) user.erase(user.begin());  // a whole circle has no centre line
  if (fill) fill_shape(shape_on_page(user), true);
  else edge_shape(shape_on_page(user));
}

void Hpgl::on_wg() { wedge(true); }
void Hpgl::on_ew() { wedge(false); }

// CI r[,chord]: a circle around the pen, drawn with the pen whether it is
// up or down; the pen stays at the centre. In polygon mode a subpolygon.
void Hpgl::on_ci() {
  if (count() < 1) return;
  const Vec c = to_user(pen_);
  const Vec from{c.x + arg(0), c.y};
  std::vector<Vec> user = {from};
  const std::vector<Vec> arc = arc_points(c, from, 360, chord_of(1));
  user.insert(user.end(), arc.begin(), arc.end());
  std::vector<PathPoint> points = shape_on_page(user);
  if (polygon_mode_) {
    polygon_.insert(polygon_.end(), points.begin(), points.end());
    subpolygon_closed_ = true;
    return;
  }
  edge_shape(std::move(points));
}

std::span<const Command> polygon_commands() {
  static const Command rows[] = {
      {'P', 'M', &Hpgl::on_pm}, {'E', 'P', &Hpgl::on_ep}, {'F', 'P', &Hpgl::on_fp}, {'R', 'A', &Hpgl::on_ra},
      {'R', 'R', &Hpgl::on_rr}, {'E', 'A', &Hpgl::on_ea}, {'E', 'R', &Hpgl::on_er}, {'W', 'G', &Hpgl::on_wg},
      {'E', 'W', &Hpgl::on_ew}, {'C', 'I', &Hpgl::on_ci},
  };
  return rows;
}

}  // namespace preview::hpgl
