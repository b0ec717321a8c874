#include "pages/page.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace preview {
namespace {

struct PaperSize {
  double width_in;
  double height_in;
};

PaperSize paper_size(Paper paper) {
  switch (paper) {
    case Paper::letter:
      return {8.5, 11.0};
    case Paper::legal:
      return {8.5, 14.0};
    case Paper::executive:
      return {7.25, 10.5};
    case Paper::a4:
      break;
  }
  return {210.0 / 25.4, 297.0 / 25.4};
}

std::int32_t to_units(double inches, int units_per_inch) {
  return static_cast<std::int32_t>(std::lround(inches * units_per_inch));
}

}  // namespace

Sheet dot_matrix_sheet(Paper paper) {
  const PaperSize size = paper_size(paper);
  Sheet s;
  s.units_x = 720;
  s.units_y = 216;
  s.width = to_units(size.width_in, s.units_x);
  s.height = to_units(size.height_in, s.units_y);
  // A cut sheet in a narrow-carriage printer: the head cannot reach the
  // outer 1/8 inch on either side, and the platen holds the sheet 1/6 inch
  // (one line) from its top and bottom edges.
  s.origin_x = 90;
  s.origin_y = 36;
  s.printable_width = s.width - 2 * s.origin_x;
  s.printable_height = s.height - 2 * s.origin_y;
  s.shape = DotShape::round_pin;
  s.blank_step_x = 10;  // 72 per inch
  s.blank_step_y = 3;
  // A character of the printer's draft type is a matrix of dots 1/120 inch
  // apart across, one pin row (1/72 inch) down.
  s.type_step_x = 6;
  s.type_step_y = 3;
  return s;
}

Sheet page_printer_sheet(Paper paper, bool landscape) {
  PaperSize size = paper_size(paper);
  if (landscape) std::swap(size.width_in, size.height_in);
  Sheet s;
  s.units_x = 600;
  s.units_y = 600;
  s.width = to_units(size.width_in, s.units_x);
  s.height = to_units(size.height_in, s.units_y);
  // The logical page of a LaserJet starts 1/4 inch in from the left edge
  // (75 dots at 300 per inch; 71 on A4, 60 and 59 in landscape), where
  // column 0 of its text stands. The engine cannot mark a border of about
  // 1/6 inch at top and bottom; the printable area starts there, while the
  // logical page runs from the top edge (its top margin 1/2 inch below).
  const bool a4 = paper == Paper::a4;
  s.origin_x = landscape ? (a4 ? 118 : 120) : (a4 ? 142 : 150);
  s.origin_y = 100;
  s.printable_width = s.width - 2 * s.origin_x;
  s.printable_height = s.height - 2 * s.origin_y;
  s.shape = DotShape::square_cell;
  s.blank_step_x = 8;  // 75 per inch
  s.blank_step_y = 8;
  s.type_step_x = 2;  // 300 per inch, the engine's own resolution
  s.type_step_y = 2;
  return s;
}

namespace {

// A pattern's cells lay black or nothing.
bool black_or_clear(const Tile& t) {
  return std::all_of(t.cells.begin(), t.cells.end(),
                     [](std::uint32_t c) { return (c >> 24) == 0 || (c & 0xFFFFFFu) == black_rgb; });
}

}  // namespace

bool lays_black_only(const Area& a) { return a.model == PrintModel{} && black_or_clear(a.tile); }

bool lays_black_only(const Path& p) {
  return p.colour == black_rgb && !p.xor_colour && !p.inverts && black_or_clear(p.tile);
}

std::vector<Layer> layers_of(const Page& page) {
  if (!page.layers.empty()) return page.layers;
  return {Layer{static_cast<std::uint32_t>(page.areas.size()), static_cast<std::uint32_t>(page.paths.size()),
                static_cast<std::uint32_t>(page.dots.size()), static_cast<std::uint32_t>(page.runs.size())}};
}

}  // namespace preview
