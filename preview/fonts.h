// The fonts the printers' type is drawn with, and their metrics.
#pragma once

#include <string>

#include "preview/cairo_handles.h"
#include "preview/page.h"

namespace preview {

// The font family each kind of type is drawn in: DejaVu Sans Mono for
// fixed-pitch type (it has code page 437's box drawing), Liberation Serif
// and Sans (the widths of Times and of Helvetica) for proportional type.
const char* font_family(Typeface face);

// The face of that family for a style, found through fontconfig.
cairo::FontFace make_face(Typeface face, const TextStyle& style);

// The advance of character `c` in the font drawn for `face` and `style`,
// as a share of the em: what a proportional font moves the cursor on by.
double advance_em(Typeface face, const TextStyle& style, char32_t c);

// cairo and fontconfig keep the fonts they have loaded in caches of their
// own for the life of the process; this has them given back at its end,
// so that a leak check of the program sees only its own memory. Called
// before the first font is made.
void tidy_font_caches_at_exit();

void append_utf8(std::string& out, char32_t c);

}  // namespace preview
