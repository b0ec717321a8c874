// PCL: user-defined patterns: their data (ESC * c n W, for the pattern ID
// of ESC * c G) and their control (ESC * c Q). Rectangles (ESC * c 4 P)
// and HP-GL/2 (FT 22, SV 22) fill with them.
#include "pages/pcl.h"

namespace preview::pcl {

// A job keeps up to 256 patterns, of 16 million pixels together.
constexpr std::size_t max_patterns = 256;
constexpr std::size_t max_pattern_pixels = std::size_t{1} << 24;

bool Pcl::on_pattern_data(std::size_t at, const Parameter& p) {
  const std::size_t from = pos_;
  if (!skip_data(at, '*', 'c', p)) return false;
  std::optional<UserPattern> pattern = parse_user_pattern(data_.subspan(from, pos_ - from));
  std::map<int, UserPattern>& patterns = hpgl_.user_patterns();
  if (!pattern || (patterns.size() >= max_patterns && !patterns.contains(pattern_id_))) return true;
  std::size_t held = pattern->pixels.size();
  for (const auto& [id, kept] : patterns) held += id == pattern_id_ ? 0 : kept.pixels.size();
  if (held > max_pattern_pixels) return true;
  patterns[pattern_id_] = std::move(*pattern);
  return true;
}

// ESC * c n Q: 0 and 1 delete every pattern (this preview keeps no
// permanent ones apart), 2 the current ID's.
bool Pcl::on_pattern_control(std::size_t, const Parameter& p) {
  if (p.value == 0 || p.value == 1) hpgl_.user_patterns().clear();
  if (p.value == 2) hpgl_.user_patterns().erase(pattern_id_);
  return true;
}

std::span<const Command> patterns_commands() {
  static constexpr Command rows[] = {
      {'*', 'c', 'W', &Pcl::on_pattern_data},
      {'*', 'c', 'Q', &Pcl::on_pattern_control},
  };
  return rows;
}

}  // namespace preview::pcl
