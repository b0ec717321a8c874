// PCL: the print model: what text, rules and filled areas are laid in
// and how they combine with the page. The current pattern (ESC * v T),
// the source and pattern transparency modes (ESC * v N, O), the raster
// operation (ESC * l O) and the pixel placement (ESC * l R).
#include "pages/pcl.h"

#include <algorithm>

namespace preview::pcl {

// The modes are 0 transparent, 1 opaque; other values are ignored.
bool Pcl::on_source_transparency(std::size_t, const Parameter& p) {
  if (p.value == 0 || p.value == 1) model_.source_opaque = p.value == 1;
  return true;
}

bool Pcl::on_pattern_transparency(std::size_t, const Parameter& p) {
  if (p.value == 0 || p.value == 1) model_.pattern_opaque = p.value == 1;
  return true;
}

// ESC * v n T: 0 black, 1 white, 2 shading, 3 cross-hatch, 4 user-defined,
// of the pattern ID in force when it is chosen.
bool Pcl::on_current_pattern(std::size_t, const Parameter& p) {
  if (p.value < 0 || p.value > 4) return true;
  current_pattern_ = static_cast<int>(p.value);
  current_pattern_id_ = pattern_id_;
  return true;
}

// ESC * l n O: a ROP3, 0 to 255; 252 (source or pattern, in the printer's
// white terms) is the default.
bool Pcl::on_logical_operation(std::size_t, const Parameter& p) {
  if (p.value >= 0 && p.value <= 255) model_.rop = static_cast<std::uint8_t>(p.value);
  return true;
}

// ESC * l n R: where an edge's dots fall, on the grid's lines (0) or
// centred between them (1). Rules and letters here are laid by whole dots
// of 1/300 inch and 1/600 inch, where the two differ by less than a dot.
bool Pcl::on_pixel_placement(std::size_t, const Parameter& p) {
  if (p.value == 0 || p.value == 1) pixel_placement_ = static_cast<int>(p.value);
  return true;
}

bool Pcl::pattern_of(int kind, int id, Fill& fill, std::uint8_t& level, Tile& tile) {
  switch (kind) {
    case 0:  // black
      fill = Fill::solid;
      level = 100;
      return true;
    case 1:  // white: a shading that prints no dot
      fill = Fill::shading;
      level = 0;
      return true;
    case 2:  // shading, percent; 0 % is white
      fill = Fill::shading;
      level = static_cast<std::uint8_t>(std::clamp(id, 0, 100));
      return true;
    case 3:  // cross-hatch 1 to 6
      if (id < 1 || id > 6) return false;
      fill = Fill::hatch;
      level = static_cast<std::uint8_t>(id);
      return true;
    case 4: {  // a user-defined pattern, laid from the logical page's top left
      // and turned about it with the print direction, as the shading and
      // cross-hatch cells are
      const auto it = hpgl_.user_patterns().find(id);
      if (it == hpgl_.user_patterns().end()) return false;
      const PathPoint origin{0, static_cast<std::int32_t>(-feeder_.sheet().origin_y), false};
      tile = tile_of(preview::turned(it->second, direction_ * 90), hpgl_.palette(), black_rgb, true, origin);
      return true;
    }
    default:
      return false;
  }
}

std::span<const Command> print_model_commands() {
  static constexpr Command rows[] = {
      {'*', 'v', 'N', &Pcl::on_source_transparency},
      {'*', 'v', 'O', &Pcl::on_pattern_transparency},
      {'*', 'v', 'T', &Pcl::on_current_pattern},
      {'*', 'l', 'O', &Pcl::on_logical_operation},
      {'*', 'l', 'R', &Pcl::on_pixel_placement},
  };
  return rows;
}

}  // namespace preview::pcl
