#include "preview/fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

namespace preview {
namespace {

void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace

void tidy_font_caches_at_exit() {
  static const bool registered = std::atexit(release_font_caches) == 0;
  (void)registered;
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

double advance_em(Typeface face, const TextStyle& style, char32_t c) {
  // Measured once a face, style and character; the interpreters ask for
  // the same few characters again and again.
  static std::mutex lock;
  static std::map<std::tuple<Typeface, bool, bool, char32_t>, double> known;
  const auto key = std::make_tuple(face, style.bold, style.italic, c);
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (const auto it = known.find(key); it != known.end()) return it->second;
  }
  tidy_font_caches_at_exit();
  const cairo::FontFace font_face = make_face(face, style);
  cairo::FontOptions options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_matrix_t size;
  cairo_matrix_t identity;
  cairo_matrix_init_scale(&size, 1000, 1000);
  cairo_matrix_init_identity(&identity);
  cairo::ScaledFont font(cairo_scaled_font_create(font_face.get(), &size, &identity, options.get()));
  std::string one;
  append_utf8(one, c);
  cairo_text_extents_t e{};
  cairo_scaled_font_text_extents(font.get(), one.c_str(), &e);
  const double advance = cairo_scaled_font_status(font.get()) == CAIRO_STATUS_SUCCESS ? e.x_advance / 1000 : 0.5;
  const std::lock_guard<std::mutex> hold(lock);
  known.emplace(key, advance);
  return advance;
}

cairo::FontFace make_face(Typeface face, const TextStyle& s) {
  return cairo::FontFace(cairo_toy_font_face_create(font_family(face),
                                                    s.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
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
