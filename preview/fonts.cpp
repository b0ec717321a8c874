#include "preview/fonts.h"

#include <fontconfig/fontconfig.h>


namespace preview {

void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

const char* font_family(Typeface face) {
  switch (face) {
    case Typeface::serif:
      return "Liberation Serif";  // the metrics of Times
    case Typeface::sans:
      return "Liberation Sans";  // the metrics of Helvetica and Arial
    case Typeface::fixed:
      break;
  }
  return "DejaVu Sans Mono";  // code page 437's box drawing included
}

cairo::FontFace make_face(Typeface face, const TextStyle& s) {
  return cairo::FontFace(cairo_toy_font_face_create(font_family(face),
                                                    s.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                                    s.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL));
}

cairo::FontFace make_signs_face(const TextStyle& s) {
  return cairo::FontFace(cairo_toy_font_face_create("DejaVu Sans",
                                                    s.italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                                                    s.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL));
}

// UTF-8 of one code point.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace preview
