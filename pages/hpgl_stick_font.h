// HP-GL/2: the strokes of the stick font's characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace preview::hpgl {

// The strokes of character `c`, apart by blanks: each a run of points of
// two digits, x from 0 to 4 across the letter and y from 0 to 8 up (2 the
// baseline, 6 the x-height, 8 the cap height, 0 the descenders' line).
// A character the font does not hold gives a crossed box.
std::string_view stick_glyph(char32_t c);

// Calls `point(x, y, starts)` for each point of character `c`'s strokes,
// in order: x across from 0, y up from the baseline (-2 the descenders'
// line), `starts` at the first point of each stroke.
template <typename Point>
void for_each_stick_point(char32_t c, Point point) {
  const std::string_view g = stick_glyph(c);
  bool starts = true;
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i] == ' ') {
      starts = true;
      continue;
    }
    if (i + 1 >= g.size() || g[i + 1] == ' ') break;
    point(static_cast<double>(g[i] - '0'), static_cast<double>(g[i + 1] - '0' - 2), starts);
    ++i;
    starts = false;
  }
}

}  // namespace preview::hpgl
