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
  // The area's top left corner at the cursor, in the print direction.
  const std::optional<Box> box = cells_on_sheet(x_, y_, rule_width_, rule_height_);
  if (!box) return true;
  Area a;
  a.x = static_cast<std::int32_t>(box->left);
  a.y = static_cast<std::int32_t>(box->top);
  a.w = static_cast<std::int32_t>(box->right - box->left);
  a.h = static_cast<std::int32_t>(box->bottom - box->top);
  a.direction = static_cast<std::uint16_t>(90 * direction_);
  switch (p.value) {
    case 0:  // black
      break;
    case 2:  // shading, percent
      if (pattern_id_ <= 0) return true;
      a.fill = Fill::shading;
      a.level = static_cast<std::uint8_t>(std::min(pattern_id_, 100));
      break;
    case 3:  // cross-hatch 1 to 6
      if (pattern_id_ < 1 || pattern_id_ > 6) return true;
      a.fill = Fill::hatch;
      a.level = static_cast<std::uint8_t>(pattern_id_);
      break;
    case 4: {  // a user-defined pattern, laid from the logical page's top left
      const auto it = hpgl_.user_patterns().find(pattern_id_);
      if (it == hpgl_.user_patterns().end()) return true;
      const PathPoint origin{0, static_cast<std::int32_t>(-feeder_.sheet().origin_y), false};
      a.tile = tile_of(it->second, hpgl_.palette(), black_rgb, true, origin);
      break;
    }
    default:  // white fill and the current pattern are not drawn
      return true;
  }
  if (a.w > 0 && a.h > 0) feeder_.put_area(a);
  return true;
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
