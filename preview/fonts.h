// The fonts the printers' type is drawn with, and their metrics.
#pragma once

#include <string>

#include "pages/page.h"
#include "preview/cairo_handles.h"

namespace preview {

// The font family each kind of type is drawn in: DejaVu Sans Mono for
// fixed-pitch type (it has code page 437's box drawing), Liberation Serif
// and Sans (the widths of Times and of Helvetica) for proportional type.
const char* font_family(Typeface face);

// The face of that family for a style, found through fontconfig.
cairo::FontFace make_face(Typeface face, const TextStyle& style);

// The face the signs of the mathematical symbol sets that Liberation
// lacks (arrows, set and logic signs, ...) are drawn with: DejaVu Sans.
cairo::FontFace make_signs_face(const TextStyle& style);

// cairo and fontconfig keep the fonts they have loaded in caches of their
// own for the life of the process. This gives them back, so that a leak
// check sees only the program's own memory: for a program's main (or a
// test's) to call at its end, when no font is in use any more. The
// advances of the characters are pages/metrics.h's.
void release_font_caches();

void append_utf8(std::string& out, char32_t c);

}  // namespace preview
