// HP-GL/2: the strokes of the stick font's characters.
#pragma once

#include <string_view>

namespace preview::hpgl {

// The strokes of character `c`, apart by blanks: each a run of points of
// two digits, x from 0 to 4 across the letter and y from 0 to 8 up (2 the
// baseline, 6 the x-height, 8 the cap height, 0 the descenders' line).
// A character the font does not hold gives a crossed box.
std::string_view stick_glyph(char32_t c);

}  // namespace preview::hpgl
