// The widths of the characters of the outline fonts the preview draws a
// printer's type with, so that reading printer data knows how far a
// proportional character moves the cursor without loading any font.
#pragma once

#include <cstdint>

#include "pages/page.h"

namespace preview {

// The advance of character `c` in the font drawn for `face` and `style`,
// as a share of the em: what a proportional font moves the cursor on by,
// and what a fixed-pitch run's letters are scaled to fill their pitch
// with. Fixed-pitch type is DejaVu Sans Mono, proportional type
// Liberation Serif and Sans (preview/fonts.h draws with the same fonts);
// the widths are those fonts' own (their hmtx tables, 2048 units an em),
// unhinted. A character the fonts do not hold moves on by the width of
// their missing-character box.
double advance_em(Typeface face, const TextStyle& style, char32_t c);

// The advance of byte `code` of the Math-8 symbol set, as a share of the
// em: the printer's own widths, which its math type does not share with
// the faces drawn (fixed-pitch type as advance_em).
double math8_advance_em(Typeface face, const TextStyle& style, std::uint8_t code);

}  // namespace preview
