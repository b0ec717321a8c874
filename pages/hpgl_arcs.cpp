// HP-GL/2: arcs: AA, AR (around a centre), AT, RT (through a point), drawn
// as the printer draws every curve, in chords of a given angle.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "pages/hpgl.h"

namespace preview::hpgl {
namespace {

constexpr double radians_per_degree = std::numbers::pi / 180;
// No curve is cut into more chords than this, whatever its angles.
constexpr double max_chords = 720;

}  // namespace

// The chord angle at parameter i: 5 degrees by default, 0.5 to 180.
double Hpgl::chord_of(std::size_t i) const {
  const double c = std::abs(arg(i, chord_degrees_));
  return std::clamp(c == 0 ? chord_degrees_ : c, 0.5, 180.0);
}

// The ends of the chords of an arc from `from` around `center` by
// `sweep_degrees` (counter-clockwise when positive), in user units.
std::vector<Vec> Hpgl::arc_points(Vec center, Vec from, double sweep_degrees, double chord) const {
  std::vector<Vec> points;
  const double r = std::hypot(from.x - center.x, from.y - center.y);
  if (!std::isfinite(r) || !std::isfinite(sweep_degrees)) return points;
  const double sweep = std::clamp(sweep_degrees, -360.0, 360.0);
  const double start = std::atan2(from.y - center.y, from.x - center.x);
  const double n = std::clamp(std::ceil(std::abs(sweep) / chord), 1.0, max_chords);
  for (int k = 1; k <= static_cast<int>(n); ++k) {
    const double a = start + sweep * radians_per_degree * k / n;
    points.push_back({center.x + r * std::cos(a), center.y + r * std::sin(a)});
  }
  return points;
}

void Hpgl::arc_around(Vec center, double sweep_degrees, double chord) {
  for (const Vec& p : arc_points(center, to_user(pen_), sweep_degrees, chord)) {
    if (pen_down_) line_to(to_plu(p));
    else move_to(to_plu(p));
  }
}

// From the pen through `through` to `end`: the circle through the three
// points, or a line when they lie on one.
void Hpgl::three_point_arc(Vec through, Vec end, double chord) {
  const Vec a = to_user(pen_);
  const double d = 2 * (a.x * (through.y - end.y) + through.x * (end.y - a.y) + end.x * (a.y - through.y));
  if (std::abs(d) < 1e-9) {
    if (pen_down_) line_to(to_plu(end));
    else move_to(to_plu(end));
    return;
  }
  const double a2 = a.x * a.x + a.y * a.y;
  const double b2 = through.x * through.x + through.y * through.y;
  const double c2 = end.x * end.x + end.y * end.y;
  const Vec center{(a2 * (through.y - end.y) + b2 * (end.y - a.y) + c2 * (a.y - through.y)) / d,
                   (a2 * (end.x - through.x) + b2 * (a.x - end.x) + c2 * (through.x - a.x)) / d};
  const auto angle = [&](Vec p) { return std::atan2(p.y - center.y, p.x - center.x); };
  const auto ccw = [](double from, double to) {
    double s = to - from;
    while (s < 0) s += 2 * std::numbers::pi;
    return s;
  };
  const double to_end = ccw(angle(a), angle(end));
  const double to_through = ccw(angle(a), angle(through));
  // Counter-clockwise when the point lies on the way there, else round
  // the other way.
  const double sweep = to_through <= to_end ? to_end : to_end - 2 * std::numbers::pi;
  arc_around(center, sweep / radians_per_degree, chord);
}

// AA x,y,sweep[,chord]: an arc around the centre (x, y).
void Hpgl::on_aa() {
  if (count() < 3) return;
  arc_around({arg(0), arg(1)}, arg(2), chord_of(3));
}

// AR dx,dy,sweep[,chord]: the centre relative to the pen.
void Hpgl::on_ar() {
  if (count() < 3) return;
  const Vec here = to_user(pen_);
  arc_around({here.x + arg(0), here.y + arg(1)}, arg(2), chord_of(3));
}

// AT xi,yi,xe,ye[,chord]: through (xi, yi) to (xe, ye).
void Hpgl::on_at() {
  if (count() < 4) return;
  three_point_arc({arg(0), arg(1)}, {arg(2), arg(3)}, chord_of(4));
}

void Hpgl::on_rt() {
  if (count() < 4) return;
  const Vec here = to_user(pen_);
  three_point_arc({here.x + arg(0), here.y + arg(1)}, {here.x + arg(2), here.y + arg(3)}, chord_of(4));
}

std::span<const Command> arcs_commands() {
  static const Command rows[] = {
      {'A', 'A', &Hpgl::on_aa},
      {'A', 'R', &Hpgl::on_ar},
      {'A', 'T', &Hpgl::on_at},
      {'R', 'T', &Hpgl::on_rt},
  };
  return rows;
}

}  // namespace preview::hpgl
