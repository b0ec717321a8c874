#include "preview/stick_letters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pages/hpgl_stick_font.h"
#include "preview/cairo_handles.h"
#include "preview/fonts.h"

namespace preview {
namespace {

// The letters' faces differ in how high a step of the glyph grid is
// against a step across, and in the pen's width against a step across;
// their sizes and turns on the page are the font matrix's. Every size and
// turn is a font of its own in the PDF (cairo makes each scaled font a
// Type 3 font), held until the document ends: past this many, letters
// are stroked, so that labels at ever new angles cannot grow the memory
// without end.
constexpr std::size_t most_scaled_fonts = 64;
// Lengths are compared to a millionth: the same label size and pen give
// the same face, whatever rounding the last digits took.
constexpr double same = 1e-6;

struct Shape {
  double rise = 1;  // a step up over a step across
  double pen = 0;   // the pen's width over a step across
};

const cairo_user_data_key_t shape_key{};

// The glyph in font units: one unit a step of the grid across, y down
// from the baseline (cairo's font space), each run of the glyph's points
// a stroke of the pen, as the printer draws it.
cairo_status_t render_letter(cairo_scaled_font_t* font, unsigned long glyph, cairo_t* cr,
                             cairo_text_extents_t* extents) {
  const auto* shape = static_cast<const Shape*>(cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &shape_key));
  if (shape == nullptr) return CAIRO_STATUS_USER_FONT_ERROR;
  hpgl::for_each_stick_point(static_cast<char32_t>(glyph), [&](double x, double y, bool starts) {
    if (starts) {
      cairo_move_to(cr, x, -y * shape->rise);
    } else {
      cairo_line_to(cr, x, -y * shape->rise);
    }
  });
  cairo_set_line_width(cr, shape->pen);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  // The cell: the letter two thirds of it across.
  extents->x_advance = 6;
  return CAIRO_STATUS_SUCCESS;
}

// The font's extents, in font units, hold every glyph with its pen: cairo
// bounds (and clips) the letters it shows by them. The grid's points run
// from 0 to 9 across and from 2 below the baseline to 7 above it.
cairo_status_t init_letters(cairo_scaled_font_t* font, cairo_t*, cairo_font_extents_t* extents) {
  const auto* shape = static_cast<const Shape*>(cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &shape_key));
  if (shape == nullptr) return CAIRO_STATUS_USER_FONT_ERROR;
  extents->ascent = 7 * shape->rise + shape->pen;
  extents->descent = 2 * shape->rise + shape->pen;
  extents->height = extents->ascent + extents->descent;
  extents->max_x_advance = std::max(6.0, 9 + shape->pen);
  extents->max_y_advance = 0;
  return CAIRO_STATUS_SUCCESS;
}

bool near(double a, double b) { return std::abs(a - b) <= same * std::max({1.0, std::abs(a), std::abs(b)}); }

}  // namespace

struct StickLetters::Held {
  struct Face {
    Shape shape;
    cairo::FontFace face;
  };
  struct Scaled {
    cairo_font_face_t* face;
    cairo_matrix_t matrix;
    cairo::ScaledFont font;
  };
  std::vector<Face> faces;
  std::vector<Scaled> scaled;
  cairo::FontOptions options{cairo_font_options_create()};
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;

  cairo_font_face_t* face_of(const Shape& s) {
    for (const Face& f : faces) {
      if (near(f.shape.rise, s.rise) && near(f.shape.pen, s.pen)) return f.face.get();
    }
    cairo::FontFace face(cairo_user_font_face_create());
    auto shape = std::make_unique<Shape>(s);
    if (cairo_font_face_set_user_data(face.get(), &shape_key, shape.get(),
                                      [](void* p) { std::unique_ptr<Shape>(static_cast<Shape*>(p)); }) !=
        CAIRO_STATUS_SUCCESS) {
      return nullptr;
    }
    shape.release();  // the face's now, given back when the face is
    cairo_user_font_face_set_init_func(face.get(), init_letters);
    cairo_user_font_face_set_render_glyph_func(face.get(), render_letter);
    faces.push_back(Face{s, std::move(face)});
    return faces.back().face.get();
  }

  cairo_scaled_font_t* scaled_of(cairo_font_face_t* face, const cairo_matrix_t& m) {
    for (const Scaled& f : scaled) {
      if (f.face == face && near(f.matrix.xx, m.xx) && near(f.matrix.xy, m.xy) && near(f.matrix.yx, m.yx) &&
          near(f.matrix.yy, m.yy)) {
        return f.font.get();
      }
    }
    if (scaled.size() >= most_scaled_fonts) return nullptr;
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo::ScaledFont font(cairo_scaled_font_create(face, &m, &identity, options.get()));
    if (cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    scaled.push_back(Scaled{face, m, std::move(font)});
    return scaled.back().font.get();
  }
};

StickLetters::StickLetters() : held_(std::make_unique<Held>()) {
  // The strokes go where the pen draws them: no hinting may move them.
  cairo_font_options_set_hint_metrics(held_->options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(held_->options.get(), CAIRO_HINT_STYLE_NONE);
}
StickLetters::~StickLetters() = default;
StickLetters::StickLetters(StickLetters&&) noexcept = default;
StickLetters& StickLetters::operator=(StickLetters&&) noexcept = default;

bool StickLetters::show(cairo_t* cr, const Path& path, const Placement& at, double width) {
  if (path.letters.empty() || !near(at.scale_x, at.scale_y)) return false;
  const LetterAxes& axes = path.letter_axes;
  // The grid's steps on the surface: the pen stays round only if they
  // stand square to each other (the font matrix then only scales and
  // turns, or mirrors).
  const double ax = axes.across_x * at.scale_x;
  const double ay = axes.across_y * at.scale_y;
  const double ux = axes.up_x * at.scale_x;
  const double uy = axes.up_y * at.scale_y;
  const double across = std::hypot(ax, ay);
  const double up = std::hypot(ux, uy);
  if (!(across > 0) || !(up > 0) || !std::isfinite(across) || !std::isfinite(up)) return false;
  if (std::abs(ax * ux + ay * uy) > same * across * up) return false;
  Shape shape{up / across, width * at.scale_x / across};
  if (!std::isfinite(shape.rise) || !std::isfinite(shape.pen)) return false;
  cairo_font_face_t* face = held_->face_of(shape);
  if (face == nullptr) return false;
  // Font space has y down: its unit down is the grid's step up, turned
  // over and brought to the length of a step across.
  cairo_matrix_t m;
  cairo_matrix_init(&m, ax, ay, -ux / shape.rise, -uy / shape.rise, 0, 0);
  cairo_scaled_font_t* font = held_->scaled_of(face, m);
  if (font == nullptr) return false;
  Held& h = *held_;
  h.glyphs.clear();
  h.clusters.clear();
  h.utf8.clear();
  for (const StickLetter& l : path.letters) {
    h.glyphs.push_back(cairo_glyph_t{l.glyph, at.origin_x + l.x * at.scale_x, at.origin_y + l.y * at.scale_y});
    // One character a glyph: a PDF maps the glyph to it for search and
    // copy.
    const std::size_t before = h.utf8.size();
    append_utf8(h.utf8, l.glyph);
    h.clusters.push_back(cairo_text_cluster_t{static_cast<int>(h.utf8.size() - before), 1});
  }
  cairo_set_scaled_font(cr, font);
  cairo_show_text_glyphs(cr, h.utf8.data(), static_cast<int>(h.utf8.size()), h.glyphs.data(),
                         static_cast<int>(h.glyphs.size()), h.clusters.data(), static_cast<int>(h.clusters.size()),
                         cairo_text_cluster_flags_t{});
  return true;
}

}  // namespace preview
