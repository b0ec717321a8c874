// PCL: rules and filled areas (ESC * c).
#include "pages/pcl.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace preview::pcl {

// Rules and filled areas: ESC * c A, B (PCL units), H, V (decipoints),
// G (pattern), P (fill: 0 black, 2 shading, 3 cross-hatch, 4 user-defined).
bool Pcl::on_rule_size(std::size_t, const Parameter& p) {
  const double units = p.name == 'A' || p.name == 'B' ? 2 : 600.0 / 720;
  const auto size = static_cast<std::int64_t>(std::llround(std::clamp(p.real, 0.0, 1e7) * units));
  (p.name == 'A' || p.name == 'H' ? rule_width_ : rule_height_) = std::min(size, position_limit);
  return true;
}

bool Pcl::on_pattern_id(std::size_t, const Parameter& p) {
  pattern_id_ = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 32767));
  return true;
}

bool Pcl::on_fill(std::size_t, const Parameter& p) {
  // 0 black (a rule), 1 white, 2 shading, 3 cross-hatch, 4 user-defined,
  // 5 the current pattern.
  if (p.value < 0 || p.value > 5) return true;
  const bool current = p.value == 5;
  const int kind = current ? current_pattern_ : static_cast<int>(p.value);
  const int id = current ? current_pattern_id_ : pattern_id_;
  if (kind == 2 && id <= 0 && !current) return true;  // ESC * c 0 G 2 P fills nothing
  // The area's top left corner at the cursor, in the print direction.
  // White fill whitens the area whatever the pattern transparency.
  put_source_area(x_, y_, rule_width_, rule_height_, kind, id, kind == 1 && !current);
  return true;
}

void Pcl::put_source_area(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int kind, int id,
                          bool whitens) {
  const std::optional<Box> box = cells_on_sheet(x, y, w, h);
  if (!box) return;
  Area a;
  a.x = static_cast<std::int32_t>(box->left);
  a.y = static_cast<std::int32_t>(box->top);
  a.w = static_cast<std::int32_t>(box->right - box->left);
  a.h = static_cast<std::int32_t>(box->bottom - box->top);
  a.direction = static_cast<std::uint16_t>(90 * direction_);
  if (!pattern_of(kind, id, a.fill, a.level, a.tile)) return;
  a.model = model_;
  if (whitens) a.model.pattern_opaque = true;
  // The area is the source, black all over; where neither the pattern's
  // black nor its white change the page, it is left out.
  const bool has_black = !(a.fill == Fill::shading && a.level == 0);
  const bool has_white = !(a.fill == Fill::solid || (a.fill == Fill::shading && a.level >= 100));
  if ((!has_black || laid(a.model, true, true) == Laid::keep) &&
      (!has_white || laid(a.model, true, false) == Laid::keep)) {
    return;
  }
  if (a.w > 0 && a.h > 0) feeder_.put_area(a);
}

void Pcl::put_source_dots(std::int64_t x, std::int64_t y, std::int64_t count, std::int64_t dot_w,
                          std::int64_t dot_h) {
  // Black dots through the plain print model are dots of the page, each
  // its own cell; in a pattern or through a raster operation the stretch
  // is laid as an area is.
  if (current_pattern_ == 0 && model_ == PrintModel{}) {
    for (std::int64_t i = 0; i < count; ++i) {
      put_dot(x + i * dot_w, y, static_cast<std::uint16_t>(dot_w), static_cast<std::uint16_t>(dot_h));
    }
    return;
  }
  put_source_area(x, y, count * dot_w, dot_h, current_pattern_, current_pattern_id_, false);
}

std::span<const Command> rules_commands() {
  static constexpr Command rows[] = {
      {'*', 'c', 'A', &Pcl::on_rule_size},
      {'*', 'c', 'B', &Pcl::on_rule_size},
      {'*', 'c', 'H', &Pcl::on_rule_size},
      {'*', 'c', 'V', &Pcl::on_rule_size},
      {'*', 'c', 'G', &Pcl::on_pattern_id},
      {'*', 'c', 'P', &Pcl::on_fill},
  };
  return rows;
}

}  // namespace preview::pcl
