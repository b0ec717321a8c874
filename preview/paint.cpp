#include "preview/paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_map>
#include <string>
#include <vector>

#include "pages/metrics.h"
#include "preview/cairo_handles.h"
#include "preview/fonts.h"
#include "preview/stick_letters.h"

namespace preview {
namespace {

constexpr std::uint8_t ribbon_grey = 0x22;  // a fresh black ribbon on paper
constexpr std::uint8_t toner_grey = 0x00;
constexpr double pin_dot_diameter_in = 1.2 / 72;
// Dots filled in one path: enough to keep cairo's per-fill cost low, few
// enough that its edge list stays small.
constexpr std::size_t dots_per_fill = 4096;

// A page printer builds its shading and cross-hatch patterns from cells of
// 16 by 16 dots at 300 per inch, laid from the page's top left.
constexpr int pattern_cell = 16;
constexpr double pattern_dot_in = 1.0 / 300;

// Dots side by side on one row are drawn as one shape: a row of abutting
// cells as one rectangle (the same area); with `pin_bars`, a row of pin
// dots closer together than half a dot as one round-ended bar, which
// differs from the dots' own outline by less than a seventh of their
// radius. That keeps a page of bit images a few thousand shapes rather
// than a hundred thousand.
void paint_dots(cairo_t* cr, const Page& page, std::span<const Dot> dots, const PaintStyle& style) {
  const Placement& at = style.at;
  const bool grid = style.look == Look::grid;
  const bool round = !grid && page.sheet.shape == DotShape::round_pin;
  const double diameter_units = pin_dot_diameter_in * page.sheet.units_x;
  const double radius = diameter_units * at.scale_x / 2;
  std::size_t in_path = 0;
  auto shape = [&](const Dot& first, const Dot& last) {
    const double left = at.origin_x + first.x * at.scale_x;
    const double top = at.origin_y + first.y * at.scale_y;
    if (grid) {
      const double right = at.origin_x + last.x * at.scale_x + style.cell_x * at.scale_x;
      cairo_rectangle(cr, left, top, right - left, style.cell_y * at.scale_y);
    } else if (round) {
      const double cy = top + first.h * at.scale_y / 2;
      const double cx_first = left + first.w * at.scale_x / 2;
      const double cx_last = at.origin_x + last.x * at.scale_x + last.w * at.scale_x / 2;
      cairo_new_sub_path(cr);
      if (cx_last > cx_first) {
        cairo_arc(cr, cx_last, cy, radius, -std::numbers::pi / 2, std::numbers::pi / 2);
        cairo_arc(cr, cx_first, cy, radius, std::numbers::pi / 2, 3 * std::numbers::pi / 2);
      } else {
        cairo_arc(cr, cx_first, cy, radius, 0, 2 * std::numbers::pi);
      }
      cairo_close_path(cr);
    } else {
      const double right = at.origin_x + (last.x + last.w) * at.scale_x;
      cairo_rectangle(cr, left, top, right - left, first.h * at.scale_y);
    }
    // Abutting cells are filled in one go: filled apart, their shared
    // edges would be smoothed twice and show as faint seams.
    if (++in_path == dots_per_fill && round) {
      cairo_fill(cr);
      in_path = 0;
    }
  };
  const Dot* first = nullptr;
  const Dot* last = nullptr;
  for (const Dot& d : dots) {
    if (!grid && !d.struck) continue;
    if (last != nullptr && d.y == last->y && d.h == last->h && d.w == last->w) {
      const std::int32_t step = grid ? style.cell_x : d.w;
      const bool next = grid    ? d.x == last->x + step || d.x == last->x
                        : round ? style.pin_bars && d.x > last->x && d.x - last->x <= diameter_units / 2
                                : d.x == last->x + d.w;
      if (next) {
        last = &d;
        continue;
      }
    }
    if (first != nullptr) shape(*first, *last);
    first = last = &d;
  }
  if (first != nullptr) shape(*first, *last);
  if (in_path > 0) cairo_fill(cr);
}

// A LaserJet has eight shading levels, each a range of the percentages
// asked for, and for each a cell of 16 by 16 dots at 300 per inch (rows
// from the top, bit 15 the leftmost dot): dots in two clusters to every
// 8 by 8, at the cell's corner and its middle, larger as the level rises.
// Measured on GhostPCL's output, which prints them as the printer does.
constexpr std::array<std::array<std::uint16_t, 16>, 7> shading_cells = {{
    {0x8080, 0, 0, 0, 0, 0, 0, 0, 0x0808, 0, 0, 0, 0, 0, 0, 0},                            // 1-2 %
    {0x8080, 0, 0, 0, 0x0808, 0, 0, 0, 0x8080, 0, 0, 0, 0x0808, 0, 0, 0},                  // 3-10 %
    {0xC0C0, 0xC0C0, 0, 0, 0x0C0C, 0x0C0C, 0, 0, 0xC0C0, 0xC0C0, 0, 0, 0x0C0C, 0x0C0C, 0, 0},  // 11-20 %
    {0xC1C1, 0xC1C1, 0x8080, 0x0808, 0x1C1C, 0x1C1C, 0x0808, 0x8080, 0xC1C1, 0xC1C1, 0x8080, 0x0808, 0x1C1C,
     0x1C1C, 0x0808, 0x8080},  // 21-35 %
    {0xC1C1, 0xEBEB, 0xC1C1, 0x8888, 0x1C1C, 0xBEBE, 0x1C1C, 0x8888, 0xC1C1, 0xEBEB, 0xC1C1, 0x8888, 0x1C1C,
     0xBEBE, 0x1C1C, 0x8888},  // 36-55 %
    {0xE3E3, 0xE3E3, 0xE3E3, 0xDDDD, 0x3E3E, 0x3E3E, 0x3E3E, 0xDDDD, 0xE3E3, 0xE3E3, 0xE3E3, 0xDDDD, 0x3E3E,
     0x3E3E, 0x3E3E, 0xDDDD},  // 56-80 %
    {0xF7F7, 0xE3E3, 0xF7F7, 0xFFFF, 0x7F7F, 0x3E3E, 0x7F7F, 0xFFFF, 0xF7F7, 0xE3E3, 0xF7F7, 0xFFFF, 0x7F7F,
     0x3E3E, 0x7F7F, 0xFFFF},  // 81-99 %
}};

// Whether the dot (x, y) of a cell prints at a shading percentage.
bool shading_dot(int percent, int x, int y) {
  if (percent <= 0) return false;
  if (percent >= 100) return true;
  constexpr int tops[] = {2, 10, 20, 35, 55, 80, 99};
  int level = 0;
  while (percent > tops[level]) ++level;
  const auto row = static_cast<std::size_t>((y % pattern_cell + pattern_cell) % pattern_cell);
  const int column = (x % pattern_cell + pattern_cell) % pattern_cell;
  return ((shading_cells[static_cast<std::size_t>(level)][row] >> (pattern_cell - 1 - column)) & 1) != 0;
}

// Whether the dot (x, y) of a pattern's cell, from its corner, prints.
// Cross-hatch: lines one cell (16 dots) apart through the cell's middle,
// across and down 2 dots wide (rows or columns 7 and 8), the diagonals 3
// dots wide along each row, the falling one's middle dot on the cell's own
// diagonal.
bool pattern_dot(Fill fill, int level, int x, int y) {
  if (fill == Fill::shading) return shading_dot(level, x, y);
  const auto line = [](int v, int width) { return (v % pattern_cell + pattern_cell) % pattern_cell < width; };
  switch (level) {
    case 1:
      return line(y - 7, 2);
    case 2:
      return line(x - 7, 2);
    case 3:
      return line(x + y - 14, 3);  // rising to the right
    case 4:
      return line(x - y + 1, 3);  // falling to the right
    case 5:
      return line(x - 7, 2) || line(y - 7, 2);
    default:
      return line(x + y - 14, 3) || line(x - y + 1, 3);
  }
}

// The cells of the shading and cross-hatch patterns, made once a painting
// thread and kept: a PDF holds an image once however often it is used, so
// the same cell from page to page is one image in the file, where a new
// cell for every shaded area would be two (the cell and its alpha).
struct CellKey {
  Fill fill;
  std::uint8_t level;
  std::uint16_t direction;
  std::uint32_t ink;
  bool white_cells;
  bool plot;  // laid from HP-GL/2's anchor corner
  bool operator==(const CellKey&) const = default;
};
struct CellCache {
  std::vector<std::pair<CellKey, cairo::Surface>> cells;
};
// Few keys occur (the fills, their levels and directions, a few inks), so
// a list searched in order serves; it is emptied before it could grow big.
constexpr std::size_t most_cells_kept = 256;
CellCache& cell_cache() {
  thread_local CellCache cache;
  return cache;
}
cairo_surface_t* cached_cell(const CellKey& key) {
  for (const auto& [k, cell] : cell_cache().cells) {
    if (k == key) return cell.get();
  }
  return nullptr;
}
cairo_surface_t* keep_cell(const CellKey& key, cairo::Surface cell) {
  auto& cells = cell_cache().cells;
  if (cells.size() >= most_cells_kept) cells.clear();
  cells.emplace_back(key, std::move(cell));
  return cells.back().second.get();
}
cairo::Pattern repeated(cairo_t* cr, cairo_surface_t* cell, const Sheet& sheet, const Placement& at,
                        const PathPoint* anchor);

// The pattern as a source of the ink's colour, one cell repeated.
// Laid from the logical page's top left as PCL lays its patterns, or from
// `anchor` (HP-GL/2's anchor corner).
cairo::Pattern fill_pattern(cairo_t* cr, const Sheet& sheet, const Area& a, const Placement& at,
                            const PathPoint* anchor = nullptr, bool white_cells = false) {
  double r = 0;
  double g = 0;
  double b = 0;
  double alpha = 1;
  cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &alpha);
  const auto channel = [&](double v) { return static_cast<std::uint32_t>(std::lround(v * alpha * 255)); };
  const std::uint32_t ink =
      channel(1) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);  // premultiplied ARGB
  const CellKey key{a.fill, a.level, a.direction, ink, white_cells, anchor != nullptr};
  cairo_surface_t* cell = cached_cell(key);
  if (cell != nullptr) return repeated(cr, cell, sheet, at, anchor);
  cairo::Surface made(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pattern_cell, pattern_cell));
  if (cairo_surface_status(made.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(made.get());
  unsigned char* data = cairo_image_surface_get_data(made.get());
  const int stride = cairo_image_surface_get_stride(made.get());
  // Filled in a turned print direction, the pattern is turned with it:
  // each dot of the cell is the one the turn brings there, about the
  // corner it is laid from (the logical page's, HP-GL/2's anchor corner),
  // where a quarter turn counter-clockwise takes the dot at (x, y) to
  // (y, -1 - x).
  const auto turned = [&](int x, int y) {
    const int back_x = pattern_cell - 1 - x;
    const int back_y = pattern_cell - 1 - y;
    switch (a.direction) {
      case 90:
        return pattern_dot(a.fill, a.level, back_y, x);
      case 180:
        return pattern_dot(a.fill, a.level, back_x, back_y);
      case 270:
        return pattern_dot(a.fill, a.level, y, back_x);
      default:
        return pattern_dot(a.fill, a.level, x, y);
    }
  };
  for (int y = 0; y < pattern_cell; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < pattern_cell; ++x) row[x] = turned(x, y) != white_cells ? ink : 0;
  }
  cairo_surface_mark_dirty(made.get());
  return repeated(cr, keep_cell(key, std::move(made)), sheet, at, anchor);
}

// One cell of a pattern repeated over the page, laid as fill_pattern says.
cairo::Pattern repeated(cairo_t* cr, cairo_surface_t* cell, const Sheet& sheet, const Placement& at,
                        const PathPoint* anchor) {
  cairo::Pattern pattern(cairo_pattern_create_for_surface(cell));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  // Pattern space: one pixel a 1/300 inch dot, anchored at the logical
  // page's top left (the printable area's left edge, the sheet's top
  // edge), so that the pattern is fixed to the page as the printer's is.
  const double dot_x = pattern_dot_in * sheet.units_x * at.scale_x;
  const double dot_y = pattern_dot_in * sheet.units_y * at.scale_y;
  // Each dot keeps its own cell: on a picture finer than the printer's
  // dots (and in a PDF, which the viewer draws at its own resolution) a
  // dot is a whole square of pixels; on a coarser picture, whose pixels
  // are not enlarged dots, a pixel takes the share of its dots that print.
  const bool vector = cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE;
  cairo_pattern_set_filter(pattern.get(),
                           vector || (dot_x >= 1 && dot_y >= 1) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, 1 / dot_x, 1 / dot_y);
  if (anchor != nullptr) {
    cairo_matrix_translate(&m, -(at.origin_x + anchor->x * at.scale_x), -(at.origin_y + anchor->y * at.scale_y));
  } else {
    cairo_matrix_translate(&m, -at.origin_x, -(at.origin_y - sheet.origin_y * at.scale_y));
  }
  cairo_pattern_set_matrix(pattern.get(), &m);
  return pattern;
}

bool paints_coverage(cairo_t* cr) { return cairo_image_surface_get_format(cairo_get_target(cr)) == CAIRO_FORMAT_A8; }

// A pattern of cells (user-defined, raster fill) as the source, in the
// surface's own units, fixed to the page where its tile is. A picture of
// ink coverage alone has no white to lay: there a white cell lays nothing.
cairo::Pattern tile_pattern(cairo_t* cr, const Tile& t, const Placement& at) {
  if (t.width == 0 || t.height == 0 || t.cells.size() != static_cast<std::size_t>(t.width) * t.height) return nullptr;
  const bool coverage = paints_coverage(cr);
  cairo::Surface cells(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.width, t.height));
  if (cairo_surface_status(cells.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(cells.get());
  unsigned char* data = cairo_image_surface_get_data(cells.get());
  const int stride = cairo_image_surface_get_stride(cells.get());
  for (int y = 0; y < t.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < t.width; ++x) {
      const std::uint32_t c = t.cells[static_cast<std::size_t>(y) * t.width + static_cast<std::size_t>(x)];
      row[x] = coverage && (c & 0xFFFFFFu) == white_rgb ? 0 : c;  // opaque: premultiplied as it stands
    }
  }
  cairo_surface_mark_dirty(cells.get());
  cairo::Pattern pattern(cairo_pattern_create_for_surface(cells.get()));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  const double cell_x = t.cell_w * at.scale_x;
  const double cell_y = t.cell_h * at.scale_y;
  const bool vector = cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE;
  cairo_pattern_set_filter(pattern.get(),
                           vector || (cell_x >= 1 && cell_y >= 1) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, 1 / cell_x, 1 / cell_y);
  cairo_matrix_translate(&m, -(at.origin_x + t.x * at.scale_x), -(at.origin_y + t.y * at.scale_y));
  cairo_pattern_set_matrix(pattern.get(), &m);
  return pattern;
}

// A pattern's share of the page: it has black cells, white cells, or both.
bool has_black(Fill fill, std::uint8_t level, const Tile& tile) {
  return !tile.cells.empty() || !(fill == Fill::shading && level == 0);
}
bool has_white(Fill fill, std::uint8_t level, const Tile& tile) {
  return !tile.cells.empty() || !(fill == Fill::solid || (fill == Fill::shading && level >= 100));
}
bool tile_black(std::uint32_t c) { return c != 0 && (c & 0xFFFFFFu) != white_rgb; }

// The black cells of a pattern (or, with `white_cells`, its white ones)
// as a mask in the surface's own units; null where the pattern is all of
// one kind.
cairo::Pattern cells_mask(cairo_t* cr, const Sheet& sheet, Fill fill, std::uint8_t level, std::uint16_t direction,
                          const Tile& tile, bool white_cells, const Placement& at) {
  if (!has_black(fill, level, tile) || !has_white(fill, level, tile)) return nullptr;
  if (!tile.cells.empty()) {
    Tile mask = tile;
    std::vector<std::uint32_t> cells;
    cells.reserve(tile.cells.size());
    for (const std::uint32_t c : tile.cells) cells.push_back(tile_black(c) != white_cells ? 0xFF000000u : 0);
    mask.cells = Cells(std::move(cells));
    return tile_pattern(cr, mask, at);
  }
  Area a;
  a.fill = fill;
  a.level = level;
  a.direction = direction;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo::Pattern pattern = fill_pattern(cr, sheet, a, at, nullptr, white_cells);
  cairo_restore(cr);
  return pattern;
}

// The operator and source that lay `how` on the page: on a picture of ink
// coverage white takes the ink away and inverting turns it over; on white
// paper (a PDF, a colour picture) white is laid as white and inverting is
// a difference blend with white. False for a dot left as it is.
bool set_laid(cairo_t* cr, Laid how, const double ink[3]) {
  const bool coverage = paints_coverage(cr);
  switch (how) {
    case Laid::black:
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      cairo_set_source_rgb(cr, ink[0], ink[1], ink[2]);
      return true;
    case Laid::white:
      cairo_set_operator(cr, coverage ? CAIRO_OPERATOR_DEST_OUT : CAIRO_OPERATOR_OVER);
      cairo_set_source_rgb(cr, 1, 1, 1);
      return true;
    case Laid::invert:
      cairo_set_operator(cr, coverage ? CAIRO_OPERATOR_XOR : CAIRO_OPERATOR_DIFFERENCE);
      cairo_set_source_rgb(cr, 1, 1, 1);
      return true;
    default:
      return false;
  }
}

void current_ink(cairo_t* cr, double ink[3]) {
  double alpha = 1;
  if (cairo_pattern_get_rgba(cairo_get_source(cr), &ink[0], &ink[1], &ink[2], &alpha) != CAIRO_STATUS_SUCCESS) {
    ink[0] = ink[1] = ink[2] = 0;
  }
}

// An area through the print model: black all over as the source, its
// fill the pattern, each kind of the pattern's cells laid as the raster
// operation has it.
// The areas' rectangles as one path: areas filled alike that abut (the
// rows of a raster image, a bitmap character's dots) are filled in one
// go, so that their shared edges are not smoothed twice into seams.
void trace_areas(cairo_t* cr, std::span<const Area> areas, const Placement& at) {
  for (const Area& a : areas) {
    cairo_rectangle(cr, at.origin_x + a.x * at.scale_x, at.origin_y + a.y * at.scale_y, a.w * at.scale_x,
                    a.h * at.scale_y);
  }
}

void paint_modelled_areas(cairo_t* cr, const Sheet& sheet, std::span<const Area> areas, const Placement& at) {
  const Area& a = areas.front();
  double ink[3];
  current_ink(cr, ink);
  for (const bool white_cells : {false, true}) {
    if (!(white_cells ? has_white(a.fill, a.level, a.tile) : has_black(a.fill, a.level, a.tile))) continue;
    cairo_save(cr);
    if (set_laid(cr, laid(a.model, true, !white_cells), ink)) {
      trace_areas(cr, areas, at);
      cairo::Pattern mask = cells_mask(cr, sheet, a.fill, a.level, a.direction, a.tile, white_cells, at);
      if (mask) {
        cairo_clip(cr);
        cairo_mask(cr, mask.get());
      } else {
        cairo_fill(cr);
      }
    }
    cairo_restore(cr);
  }
}

// Areas filled alike: all but their place and size the same.
bool filled_alike(const Area& a, const Area& b) {
  return a.fill == b.fill && a.level == b.level && a.direction == b.direction && a.model == b.model &&
         a.tile == b.tile;
}

void paint_alike(cairo_t* cr, const Sheet& sheet, std::span<const Area> areas, const Placement& at) {
  const Area& a = areas.front();
  if (!(a.model == PrintModel{})) {
    paint_modelled_areas(cr, sheet, areas, at);
    return;
  }
  trace_areas(cr, areas, at);
  const bool solid = a.fill == Fill::solid || (a.fill == Fill::shading && a.level >= 100);
  cairo::Pattern pattern = !a.tile.cells.empty() ? tile_pattern(cr, a.tile, at)
                           : solid                ? nullptr
                                                  : fill_pattern(cr, sheet, a, at);
  if (!solid && a.tile.cells.empty() && !pattern) {
    cairo_new_path(cr);
    return;
  }
  cairo_save(cr);
  if (pattern) cairo_set_source(cr, pattern.get());
  cairo_fill(cr);
  cairo_restore(cr);
}

void paint_areas(cairo_t* cr, const Page& page, std::span<const Area> areas, const PaintStyle& style) {
  std::size_t i = 0;
  while (i < areas.size()) {
    if (areas[i].w <= 0 || areas[i].h <= 0) {
      ++i;
      continue;
    }
    // Areas in a row that are filled alike and none over another, in
    // bands down the page (each starts below all before it, or goes on
    // the band of the one before to its right): one path. Overlapping
    // areas are each laid on what the one before left, which matters
    // for a raster operation that turns the page over.
    std::size_t j = i + 1;
    std::int64_t bottom = std::int64_t{areas[i].y} + areas[i].h;
    while (j < areas.size() && areas[j].w > 0 && areas[j].h > 0 && filled_alike(areas[i], areas[j])) {
      const Area& last = areas[j - 1];
      const Area& next = areas[j];
      const bool below = next.y >= bottom;
      const bool beside = next.y == last.y && next.h == last.h && next.x >= std::int64_t{last.x} + last.w;
      if (!below && !beside) break;
      bottom = std::max(bottom, std::int64_t{next.y} + next.h);
      ++j;
    }
    paint_alike(cr, page.sheet, areas.subspan(i, j - i), style.at);
    i = j;
  }
}

constexpr double max_dashes = 1e5;

// The plotter's lines and shapes, drawn as cairo paths in the sheet's
// units (so that a PDF keeps them as vectors), each inside its clip box.
void trace_path(cairo_t* cr, const Path& p) {
  bool open = false;
  for (const PathPoint& pt : p.points) {
    if (pt.starts || !open) {
      if (open && p.closed) cairo_close_path(cr);
      cairo_move_to(cr, pt.x, pt.y);
      open = true;
    } else {
      cairo_line_to(cr, pt.x, pt.y);
    }
  }
  if (open && p.closed) cairo_close_path(cr);
}

cairo_line_cap_t cap_of(LineEnd e) {
  switch (e) {
    case LineEnd::square:
      return CAIRO_LINE_CAP_SQUARE;
    case LineEnd::triangle:  // cairo has no pointed end; a round one reaches as far
    case LineEnd::round:
      return CAIRO_LINE_CAP_ROUND;
    default:
      return CAIRO_LINE_CAP_BUTT;
  }
}

cairo_line_join_t join_of(LineJoin j) {
  switch (j) {
    case LineJoin::mitre:
      return CAIRO_LINE_JOIN_MITER;
    case LineJoin::round:
      return CAIRO_LINE_JOIN_ROUND;
    default:
      return CAIRO_LINE_JOIN_BEVEL;
  }
}

// Parallel lines of the pen across the clip box, `spacing` apart at
// `degrees` counter-clockwise (y runs down the sheet), one of them
// through `through`.
void hatch_lines(cairo_t* cr, const Rect& box, double spacing, double degrees, PathPoint through) {
  const double a = degrees * std::numbers::pi / 180;
  const double dx = std::cos(a);
  const double dy = -std::sin(a);
  const double reach = std::hypot(static_cast<double>(box.w), static_cast<double>(box.h));
  // The line nearest the box's centre, along the normal (-dy, dx).
  const double off = ((box.x + box.w / 2.0 - through.x) * -dy + (box.y + box.h / 2.0 - through.y) * dx) / spacing;
  const double cx = through.x - dy * std::round(off) * spacing;
  const double cy = through.y + dx * std::round(off) * spacing;
  const int n = static_cast<int>(std::ceil(reach / spacing));
  for (int k = -n; k <= n; ++k) {
    // Along the normal (-dy, dx), one spacing a line.
    const double ox = cx - dy * k * spacing;
    const double oy = cy + dx * k * spacing;
    cairo_move_to(cr, ox - dx * reach, oy - dy * reach);
    cairo_line_to(cr, ox + dx * reach, oy + dy * reach);
  }
}

// A line in a shade or pattern rather than in its ink.
bool screened(const Path& p) {
  return !p.tile.cells.empty() || p.fill == Fill::hatch || (p.fill == Fill::shading && p.level < 100);
}

// Labels' letters go as letters (`letters`, when given) where they are
// plain strokes of a round pen in the pen's colour.
void paint_paths(cairo_t* cr, const Page& page, std::span<const Path> paths, const PaintStyle& style,
                 StickLetters* letters) {
  const Placement& at = style.at;
  // The thinnest pen still lays a line of one pixel (one grid cell).
  const double thinnest = style.look == Look::grid ? style.cell_x : 1 / at.scale_x;
  cairo_matrix_t surface_units;
  cairo_get_matrix(cr, &surface_units);
  // Paths in a row with the same clip box (all of one picture frame) are
  // drawn inside one clip, which a PDF then states once.
  const Rect* clipped = nullptr;
  for (const Path& p : paths) {
    if (clipped == nullptr || !(*clipped == p.clip)) {
      if (clipped != nullptr) cairo_restore(cr);
      cairo_save(cr);
      cairo_translate(cr, at.origin_x, at.origin_y);
      cairo_scale(cr, at.scale_x, at.scale_y);
      cairo_rectangle(cr, p.clip.x, p.clip.y, p.clip.w, p.clip.h);
      cairo_clip(cr);
      clipped = &p.clip;
    }
    cairo_save(cr);
    // The pen's colour. On a picture of ink coverage white takes the ink
    // away under it (its source's alpha), any other colour is ink.
    // Through P xor D, the colour turns the page's primaries over by a
    // difference blend; a picture of ink coverage takes what it leaves
    // for ink.
    if (p.colour != black_rgb) {
      if (paints_coverage(cr)) {
        if (p.colour == white_rgb && !p.xor_colour) cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
      } else {
        cairo_set_source_rgb(cr, (p.colour >> 16 & 0xFF) / 255.0, (p.colour >> 8 & 0xFF) / 255.0,
                             (p.colour & 0xFF) / 255.0);
        if (p.xor_colour) cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
      }
    }
    const double width = std::max<double>(p.pen_width, thinnest);
    if (letters != nullptr && !p.letters.empty() && !p.filled && p.dashes.empty() && p.ends == LineEnd::round &&
        p.joins == LineJoin::round && !screened(p) && !p.xor_colour && !p.inverts) {
      cairo_matrix_t sheet_units;
      cairo_get_matrix(cr, &sheet_units);
      cairo_set_matrix(cr, &surface_units);
      if (letters->show(cr, p, at, width)) {
        cairo_restore(cr);
        continue;
      }
      cairo_set_matrix(cr, &sheet_units);
    }
    trace_path(cr, p);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, cap_of(p.ends));
    cairo_set_line_join(cr, join_of(p.joins));
    cairo_set_miter_limit(cr, std::max<double>(1, p.mitre_limit));
    if (p.filled) {
      cairo_set_fill_rule(cr, p.even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      if (p.hatch_spacing > 0) {
        cairo_clip(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        const double spacing = std::max(p.hatch_spacing, width);
        hatch_lines(cr, p.clip, spacing, p.hatch_angle, p.hatch_through);
        if (p.cross_hatch) hatch_lines(cr, p.clip, spacing, p.hatch_angle + 90, p.hatch_through);
        cairo_stroke(cr);
      } else if (p.inverts) {
        // Ink where there was none and none where there was, under the
        // pattern's white cells: XOR of the page's coverage with theirs.
        cairo_set_matrix(cr, &surface_units);
        Area a;
        a.fill = Fill::shading;
        a.level = static_cast<std::uint8_t>(100 - std::min<int>(p.level, 100));
        a.direction = p.direction;
        cairo::Pattern pattern;
        if (!p.tile.cells.empty()) {
          // A pattern of cells turns the page over under its white ones.
          Tile white = p.tile;
          std::vector<std::uint32_t> cells;
          for (const std::uint32_t c : p.tile.cells) cells.push_back(c == 0 || (c & 0xFFFFFFu) == white_rgb ? 0xFF000000u : 0);
          white.cells = Cells(std::move(cells));
          a.level = 0;
          pattern = tile_pattern(cr, white, at);
        } else if (a.level < 100) {
          pattern = fill_pattern(cr, page.sheet, a, at, &p.hatch_through);
        }
        // The pictures of ink coverage hold ink alone, where XOR turns it
        // over; a PDF's page (and a colour picture's) is white paper,
        // which white turns over by its difference blend (the picture of
        // a vector, which PDF has no XOR for).
        const bool coverage = paints_coverage(cr);
        // Turning a dot over twice must give it back, as the printer's
        // XOR of whole dots does: a pixel is turned over all or not at
        // all (no anti-aliased edge, no pattern cells averaged into a grey
        // share), so that a driver's second pass of the same strips
        // cancels its first, however thin the strips and wherever their
        // edges fall between pixels.
        if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE) {
          cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
          if (pattern) cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
        }
        cairo_set_operator(cr, coverage ? CAIRO_OPERATOR_XOR : CAIRO_OPERATOR_DIFFERENCE);
        if (!coverage) cairo_set_source_rgb(cr, 1, 1, 1);
        if (a.level >= 100) {
          cairo_fill(cr);
        } else if (pattern && coverage) {
          cairo_set_source(cr, pattern.get());
          cairo_fill(cr);
        } else if (pattern) {
          cairo_clip(cr);
          cairo_mask(cr, pattern.get());
        }
      } else if (!p.tile.cells.empty()) {
        cairo_set_matrix(cr, &surface_units);
        cairo::Pattern pattern = tile_pattern(cr, p.tile, at);
        if (pattern) cairo_set_source(cr, pattern.get());
        cairo_fill(cr);
      } else if (p.fill == Fill::solid || (p.fill == Fill::shading && p.level >= 100)) {
        cairo_fill(cr);
      } else {
        // The pattern's cell lies on the device's dots: set in the
        // surface's own units.
        cairo_set_matrix(cr, &surface_units);
        Area a;
        a.fill = p.fill;
        a.level = p.level;
        a.direction = p.direction;
        cairo::Pattern pattern = fill_pattern(cr, page.sheet, a, at, &p.hatch_through);
        if (pattern) {
          cairo_set_source(cr, pattern.get());
          cairo_fill(cr);
        }
      }
    } else {
      if (!p.dashes.empty()) {
        // A pattern far finer than the line is long (damaged data) would
        // be millions of dashes: such a line is drawn solid.
        double length = 0;
        for (std::size_t i = 1; i < p.points.size(); ++i) {
          if (p.points[i].starts) continue;
          length += std::hypot(static_cast<double>(p.points[i].x) - p.points[i - 1].x,
                               static_cast<double>(p.points[i].y) - p.points[i - 1].y);
        }
        std::vector<double> dashes(p.dashes.begin(), p.dashes.end());
        const double period = std::accumulate(dashes.begin(), dashes.end(), 0.0);
        if (length / period < max_dashes) cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
      }
      // A screened line: its shade or pattern as the source, set in the
      // surface's units (where the cells lie on the device's dots) and
      // then kept while the line is stroked in the sheet's.
      cairo::Pattern screen;
      if (screened(p)) {
        cairo_matrix_t sheet_units;
        cairo_get_matrix(cr, &sheet_units);
        cairo_set_matrix(cr, &surface_units);
        if (!p.tile.cells.empty()) {
          screen = tile_pattern(cr, p.tile, at);
        } else {
          Area a;
          a.fill = p.fill;
          a.level = p.level;
          a.direction = p.direction;
          screen = fill_pattern(cr, page.sheet, a, at, &p.hatch_through);
        }
        if (screen) cairo_set_source(cr, screen.get());
        cairo_set_matrix(cr, &sheet_units);
      }
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
  }
  if (clipped != nullptr) cairo_restore(cr);
}

// The faces of the text fonts, found once a paint.
class Fonts {
 public:
  explicit Fonts(Look look) : options_(cairo_font_options_create()) {
    // Glyphs go where the printer puts them: no hinting may move them.
    cairo_font_options_set_hint_metrics(options_.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options_.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options_.get(),
                                     look == Look::grid ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  }

  // The faces by index: three kinds of type, each in four styles, and
  // last the face of the signs the proportional faces lack.
  static std::size_t index_of(Typeface type, const TextStyle& s) {
    return static_cast<std::size_t>(type) * 4 + (s.bold ? 1 : 0) + (s.italic ? 2 : 0);
  }
  static constexpr std::size_t signs = 3;
  static std::size_t signs_index(const TextStyle& s) { return signs * 4 + (s.bold ? 1 : 0) + (s.italic ? 2 : 0); }

  cairo_font_face_t* face(Typeface type, const TextStyle& s) { return face_at(index_of(type, s), type, s); }
  cairo_font_face_t* face_at(std::size_t i, Typeface type, const TextStyle& s) {
    if (!faces_[i]) {
      faces_[i] = i >= signs * 4 ? make_signs_face(s) : make_face(type, s);
    }
    return faces_[i].get();
  }
  // The advance of a fixed-pitch character, as a share of the em: the
  // same width the interpreters move the cursor on by.
  static double advance(Typeface type, const TextStyle& s) { return advance_em(type, s, U'M'); }
  const cairo_font_options_t* options() const { return options_.get(); }

  // The face of `type` and style `s` at an em of `size_x` by `size_y` for
  // a context turned as `ctm`: made once a paint, as the lines of a page
  // share a few sizes. Null when cairo cannot make it.
  cairo_scaled_font_t* scaled(Typeface type, const TextStyle& s, double size_x, double size_y,
                              const cairo_matrix_t& ctm) {
    return scaled_at(index_of(type, s), type, s, size_x, size_y, ctm);
  }
  cairo_scaled_font_t* scaled_at(std::size_t i, Typeface type, const TextStyle& s, double size_x, double size_y,
                                 const cairo_matrix_t& ctm) {
    for (const Scaled& f : scaled_) {
      if (f.face == i && f.size_x == size_x && f.size_y == size_y && f.ctm.xx == ctm.xx && f.ctm.xy == ctm.xy &&
          f.ctm.yx == ctm.yx && f.ctm.yy == ctm.yy) {
        return f.font.get();
      }
    }
    cairo_matrix_t font_matrix;
    cairo_matrix_init_scale(&font_matrix, size_x, size_y);
    cairo::ScaledFont font(cairo_scaled_font_create(face_at(i, type, s), &font_matrix, &ctm, options_.get()));
    if (cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    scaled_.push_back(Scaled{i, size_x, size_y, ctm, std::move(font)});
    return scaled_.back().font.get();
  }

  // The glyph of character `c` in `font` (a size of the face of `type` and
  // style `s`), or nothing when the face has none. A glyph's index does
  // not depend on the size: each character is looked up once a paint.
  std::optional<unsigned long> glyph(cairo_scaled_font_t* font, Typeface type, const TextStyle& s, char32_t c) {
    return glyph_at(font, index_of(type, s), c);
  }
  std::optional<unsigned long> glyph_at(cairo_scaled_font_t* font, std::size_t i, char32_t c) {
    // The first 256 code points, nearly all of a page's text, looked up in
    // a table; the rest in a map.
    if (c < latin.size()) {
      std::int64_t& known = latin_[i][c];
      if (known == unknown) {
        const std::optional<unsigned long> found = look_up(font, c);
        known = found ? static_cast<std::int64_t>(*found) : missing;
      }
      if (known == missing) return std::nullopt;
      return static_cast<unsigned long>(known);
    }
    const auto [it, added] = glyphs_[i].try_emplace(c);
    if (added) it->second = look_up(font, c);
    return it->second;
  }

 private:
  static std::optional<unsigned long> look_up(cairo_scaled_font_t* font, char32_t c) {
    std::optional<unsigned long> found;
    std::string one;
    append_utf8(one, c);
    cairo_glyph_t* g = nullptr;
    int n = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, one.data(), static_cast<int>(one.size()), &g, &n, nullptr,
                                         nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        n == 1) {
      if (g[0].index != 0) found = g[0].index;  // glyph 0 is the face's missing-character box
    }
    cairo_glyph_free(g);
    return found;
  }

  static constexpr std::int64_t unknown = -2;
  static constexpr std::int64_t missing = -1;
  using Latin = std::array<std::int64_t, 256>;
  static constexpr Latin latin = [] {
    Latin t{};
    t.fill(unknown);
    return t;
  }();
  std::array<Latin, 16> latin_ = [] {
    std::array<Latin, 16> t;
    t.fill(latin);
    return t;
  }();
  cairo::FontOptions options_;
  std::array<cairo::FontFace, 16> faces_;
  struct Scaled {
    std::size_t face;
    double size_x;
    double size_y;
    cairo_matrix_t ctm;
    cairo::ScaledFont font;
  };
  std::vector<Scaled> scaled_;
  std::array<std::unordered_map<char32_t, std::optional<unsigned long>>, 16> glyphs_;
};

// What a run in a pattern or through a raster operation is laid with:
// the page's placement and the surface's own units (where patterns are
// made), and the ink of plain letters.
struct Inked {
  const TextRun* run = nullptr;
  const TextInk* ink_of_run = nullptr;
  const Sheet* sheet = nullptr;
  Placement at{};
  cairo_matrix_t surface_units{};
  double ink[3] = {0, 0, 0};
};

// Lays a shape that `draw` draws in one colour (the print model's black
// source) where the run's pattern has cells of one kind, as `laid_as` says.
template <typename Draw>
void lay_cells(cairo_t* cr, const Inked& how, Laid laid_as, bool white_cells, Draw draw) {
  const TextInk& ink = *how.ink_of_run;
  // Black ink in the letters' own colour, when they have one (a pen's).
  double black[3] = {how.ink[0], how.ink[1], how.ink[2]};
  if (ink.colour != black_rgb) {
    black[0] = (ink.colour >> 16 & 0xFF) / 255.0;
    black[1] = (ink.colour >> 8 & 0xFF) / 255.0;
    black[2] = (ink.colour & 0xFF) / 255.0;
  }
  cairo_save(cr);
  if (set_laid(cr, laid_as, black)) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_set_matrix(cr, &how.surface_units);
    cairo::Pattern mask =
        cells_mask(cr, *how.sheet, ink.fill, ink.level, how.run->direction, ink.tile, white_cells, how.at);
    cairo_set_matrix(cr, &m);
    if (!mask) {
      draw();
    } else {
      const cairo_operator_t op = cairo_get_operator(cr);
      cairo_push_group(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      draw();
      cairo_pop_group_to_source(cr);
      cairo_set_operator(cr, op);
      cairo_set_matrix(cr, &how.surface_units);
      cairo_mask(cr, mask.get());
    }
  }
  cairo_restore(cr);
}

// Lays the black of a source (letters, an underline) through the run's
// pattern and raster operation.
template <typename Draw>
void lay_source(cairo_t* cr, const Inked& how, Draw draw) {
  const TextInk& ink = *how.ink_of_run;
  if (has_black(ink.fill, ink.level, ink.tile)) lay_cells(cr, how, laid(ink.model, true, true), false, draw);
  if (has_white(ink.fill, ink.level, ink.tile)) lay_cells(cr, how, laid(ink.model, true, false), true, draw);
}

// Letters through the print model. The source is black in the letters
// and, when opaque, white in the rest of each letter's box (its ink's
// extent); each pairing of source and pattern cells is laid as the
// raster operation has it. Letters laid in one colour stay text in a PDF.
void show_inked(cairo_t* cr, const Inked& how, const std::string& utf8, const std::vector<cairo_glyph_t>& glyphs,
                const std::vector<cairo_text_cluster_t>& clusters) {
  const TextInk& ink = *how.ink_of_run;
  const auto show = [&] {
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                           cairo_text_cluster_flags_t{});
  };
  lay_source(cr, how, show);
  if (!ink.model.source_opaque) return;
  const bool black_cells = has_black(ink.fill, ink.level, ink.tile);
  const bool white_cells = has_white(ink.fill, ink.level, ink.tile);
  const bool around_black = black_cells && laid(ink.model, false, true) != Laid::keep;
  const bool around_white = white_cells && laid(ink.model, false, false) != Laid::keep;
  if (!around_black && !around_white) return;
  // Each letter's box less the letter, as a mask.
  cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  for (const cairo_glyph_t& g : glyphs) {
    cairo_text_extents_t e;
    cairo_scaled_font_glyph_extents(font, &g, 1, &e);
    cairo_rectangle(cr, g.x + e.x_bearing, g.y + e.y_bearing, e.width, e.height);
  }
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  cairo::Pattern boxes(cairo_pop_group(cr));
  const auto around = [&] { cairo_mask(cr, boxes.get()); };
  if (around_black) lay_cells(cr, how, laid(ink.model, false, true), false, around);
  if (around_white) lay_cells(cr, how, laid(ink.model, false, false), true, around);
}

// Runs in a row drawn in one font go to cairo as one call, a cluster a
// run: cairo's PDF surface records, checks and replays each call on its
// own, which for a page of plain lines costs more than the glyphs do.
class TextBatch {
 public:
  // Adds the run's glyphs, in `font`; a run in another font first sends
  // what is held. A sign a proportional face lacks is drawn in the signs'
  // face (`signs`, made when first needed) at the same size.
  template <typename Signs>
  void add(cairo_t* cr, cairo_scaled_font_t* font, const TextRun& run, const Placement& at, Fonts& fonts,
           double strike_offset, double pitch, Signs signs) {
    const double left = at.origin_x + run.x * at.scale_x;
    const double baseline = at.origin_y + run.baseline * at.scale_y;
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      cairo_scaled_font_t* in = font;
      std::optional<unsigned long> index = fonts.glyph(font, run.face, run.style, run.text[i]);
      if (!index && run.face != Typeface::fixed) {
        in = signs();
        if (in != nullptr) index = fonts.glyph_at(in, Fonts::signs_index(run.style), run.text[i]);
      }
      if (!index) continue;  // a character the fonts do not hold leaves its cell blank
      if (in != font_) {
        flush(cr);
        font_ = in;
      }
      // Each character in its own cell of the printer's grid.
      glyphs_.push_back(cairo_glyph_t{*index, left + static_cast<double>(i) * pitch, baseline + strike_offset});
      if (run.text[i] < 0x80) {
        utf8_.push_back(static_cast<char>(run.text[i]));
      } else {
        append_utf8(utf8_, run.text[i]);
      }
    }
    close_cluster();
  }

  void flush(cairo_t* cr) {
    close_cluster();
    if (!glyphs_.empty() && inked_ != nullptr) {
      cairo_set_scaled_font(cr, font_);
      show_inked(cr, *inked_, utf8_, glyphs_, clusters_);
    } else if (!glyphs_.empty()) {
      cairo_set_scaled_font(cr, font_);
      cairo_show_text_glyphs(cr, utf8_.data(), static_cast<int>(utf8_.size()), glyphs_.data(),
                             static_cast<int>(glyphs_.size()), clusters_.data(), static_cast<int>(clusters_.size()),
                             cairo_text_cluster_flags_t{});
    }
    utf8_.clear();
    glyphs_.clear();
    clusters_.clear();
    utf8_from_ = glyphs_from_ = 0;
    font_ = nullptr;
  }
  // The runs added from now on are laid as `how` says (null: plain).
  void lay_as(const Inked* how) { inked_ = how; }
  const Inked* laid_as() const { return inked_; }

 private:
  const Inked* inked_ = nullptr;
  // The glyphs added since the last cluster are one: in a PDF its text is
  // kept as the text of the line, blanks included (an ActualText span), so
  // that a reader that takes wide gaps between words for columns
  // (pdftotext without -layout, search, copy) still gives the printed
  // line back whole.
  void close_cluster() {
    if (glyphs_.size() > glyphs_from_) {
      clusters_.push_back(cairo_text_cluster_t{static_cast<int>(utf8_.size() - utf8_from_),
                                               static_cast<int>(glyphs_.size() - glyphs_from_)});
    }
    utf8_from_ = utf8_.size();
    glyphs_from_ = glyphs_.size();
  }
  std::size_t utf8_from_ = 0;
  std::size_t glyphs_from_ = 0;
  cairo_scaled_font_t* font_ = nullptr;
  std::string utf8_;
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
};

// Draws a run as it reads: from left to right at the placement's scale.
// A turned run is drawn through a context turned with it. The glyphs wait
// in `batch` for the next run in the same font.
void show_run(cairo_t* cr, const TextRun& run, const Placement& at, Fonts& fonts, double strike_offset,
              double fixed_height, TextBatch& batch) {
  if (run.text.empty()) return;
  const double pitch = run.pitch * at.scale_x;
  const double size_y = run.size * at.scale_y * (run.face == Typeface::fixed ? fixed_height : 1);
  // The em across is such that a character's advance is the printer's
  // pitch: condensed and double-width type are the same letters narrower
  // or wider, as the printer draws them.
  const double size_x = run.width > 0 ? run.width * at.scale_x : pitch / fonts.advance(run.face, run.style);
  // The font is made for the context's turn, without its offset.
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  ctm.x0 = 0;
  ctm.y0 = 0;
  cairo_scaled_font_t* font = fonts.scaled(run.face, run.style, size_x, size_y, ctm);
  if (font == nullptr) return;
  batch.add(cr, font, run, at, fonts, strike_offset, pitch, [&] {
    return fonts.scaled_at(Fonts::signs_index(run.style), run.face, run.style, size_x, size_y, ctm);
  });
}

// One run with its second strike and underline, as it reads.
void paint_run(cairo_t* cr, const TextRun& run, const Placement& at, Fonts& fonts, double strike, Look look,
               double fixed_height, TextBatch& batch) {
  show_run(cr, run, at, fonts, 0, fixed_height, batch);
  if (run.style.double_strike) show_run(cr, run, at, fonts, strike, fixed_height, batch);
  if (run.style.underline) {
    batch.flush(cr);
    // Below the letters, clear of their descenders' tops.
    const double top = at.origin_y + (run.baseline + 0.14 * run.size) * at.scale_y;
    const double thick = std::max(0.06 * run.size * at.scale_y, look == Look::grid ? 1.0 : 0.0);
    const auto rule = [&] {
      cairo_rectangle(cr, at.origin_x + run.x * at.scale_x, top,
                      static_cast<double>(run.pitch) * static_cast<double>(run.text.size()) * at.scale_x, thick);
      cairo_fill(cr);
    };
    // In the letters' pattern and through their raster operation, as the
    // printer draws it: white under white letters.
    if (const Inked* how = batch.laid_as(); how != nullptr) {
      lay_source(cr, *how, rule);
    } else {
      rule();
    }
  }
}

void paint_text(cairo_t* cr, const Page& page, std::span<const TextRun> runs, const PaintStyle& style, Fonts& fonts) {
  if (runs.empty()) return;
  TextBatch batch;
  const Placement& at = style.at;
  // A second strike lands 1/216 inch below the first.
  const double strike = page.sheet.units_y / 216.0 * at.scale_y;
  // A page printer's fixed-pitch type is Courier, whose capitals stand
  // 0.571 of its em; the monospaced face drawn for it is made as low, its
  // own capitals being 0.729 of the em. (A dot-matrix printer's draft
  // type is sized by its pins.)
  const double fixed_height = page.sheet.shape == DotShape::square_cell ? 0.571 / 0.729 : 1;
  Inked inked;
  inked.sheet = &page.sheet;
  inked.at = at;
  cairo_get_matrix(cr, &inked.surface_units);
  current_ink(cr, inked.ink);
  for (const TextRun& run : runs) {
    // Letters in a pattern or through a raster operation are laid alone;
    // plain ones wait for the next in the same font.
    const bool plain = run.ink == 0 || run.ink > page.inks.size() || page.inks[run.ink - 1U].plain();
    if (!plain) {
      batch.flush(cr);
      inked.run = &run;
      inked.ink_of_run = &page.inks[run.ink - 1U];
      batch.lay_as(&inked);
    }
    if (run.direction == 0) {
      paint_run(cr, run, at, fonts, strike, style.look, fixed_height, batch);
      if (!plain) {
        batch.flush(cr);
        batch.lay_as(nullptr);
      }
      continue;
    }
    // A run in a turned print direction: drawn as it reads through the
    // context turned counter-clockwise about the first character's origin,
    // so that the PDF keeps it as text. A quarter turn swaps the axes the
    // run's lengths are scaled along.
    // Another angle (an HP-GL/2 label's letters) turns the run on a sheet
    // of square units.
    const int quarters = run.direction / 90;
    const bool quarter = run.direction % 90 == 0 && quarters % 2 == 1;
    batch.flush(cr);
    cairo_save(cr);
    cairo_translate(cr, at.origin_x + run.x * at.scale_x, at.origin_y + run.baseline * at.scale_y);
    cairo_rotate(cr, run.direction % 90 == 0 ? -quarters * std::numbers::pi / 2 : -run.direction * std::numbers::pi / 180);
    // A matrix of exact 0 and 1, so that the grid look stays on its cells.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const auto exact = [](double v) { return std::abs(v - std::round(v)) < 1e-9 ? std::round(v) : v; };
    m.xx = exact(m.xx);
    m.xy = exact(m.xy);
    m.yx = exact(m.yx);
    m.yy = exact(m.yy);
    cairo_set_matrix(cr, &m);
    TextRun as_read = run;
    as_read.x = 0;
    as_read.baseline = 0;
    const Placement turned{quarter ? at.scale_y : at.scale_x, quarter ? at.scale_x : at.scale_y, 0, 0};
    paint_run(cr, as_read, turned, fonts, quarter ? page.sheet.units_x / 216.0 * at.scale_x : strike, style.look,
              fixed_height, batch);
    batch.flush(cr);
    batch.lay_as(nullptr);
    cairo_restore(cr);
  }
  batch.flush(cr);
}

}  // namespace

Grid grid_of(const Page& page) {
  const Sheet& sheet = page.sheet;
  // The grid is laid through the first dot: the dots' distances from it
  // and their cells set the step.
  const Dot first = page.dots.empty() ? Dot{} : page.dots.front();
  std::int32_t step_x = 0;
  std::int32_t step_y = 0;
  for (const Dot& d : page.dots) {
    step_x = std::gcd(step_x, std::gcd(d.x - first.x, std::int32_t{d.w}));
    step_y = std::gcd(step_y, std::gcd(d.y - first.y, std::int32_t{d.h}));
  }
  if (!page.runs.empty() || !page.areas.empty() || !page.paths.empty()) {
    step_x = std::gcd(step_x, sheet.type_step_x);
    step_y = std::gcd(step_y, sheet.type_step_y);
  }
  if (step_x == 0) step_x = sheet.blank_step_x;
  if (step_y == 0) step_y = sheet.blank_step_y;
  return {step_x, step_y, first.x % step_x, first.y % step_y};
}

std::uint8_t ink_grey_of(const Sheet& sheet) {
  return sheet.shape == DotShape::round_pin ? ribbon_grey : toner_grey;
}

PaintStyle grid_style(const Page& page, double per_cell_x, double per_cell_y) {
  const Sheet& sheet = page.sheet;
  const Grid grid = grid_of(page);
  PaintStyle style;
  style.look = Look::grid;
  style.cell_x = grid.step_x;
  style.cell_y = grid.step_y;
  // The grid's lines from the sheet's edge are those through the dots;
  // the margin up to the first of them is rounded down to whole cells.
  style.at.scale_x = per_cell_x / grid.step_x;
  style.at.scale_y = per_cell_y / grid.step_y;
  style.at.origin_x = static_cast<double>((sheet.origin_x + grid.phase_x) / grid.step_x) * per_cell_x -
                      grid.phase_x * style.at.scale_x;
  style.at.origin_y = static_cast<double>((sheet.origin_y + grid.phase_y) / grid.step_y) * per_cell_y -
                      grid.phase_y * style.at.scale_y;
  return style;
}

PaintStyle paper_style(const Sheet& sheet, double per_inch) {
  PaintStyle style;
  style.look = Look::paper;
  style.at.scale_x = per_inch / sheet.units_x;
  style.at.scale_y = per_inch / sheet.units_y;
  style.at.origin_x = sheet.origin_x * style.at.scale_x;
  style.at.origin_y = sheet.origin_y * style.at.scale_y;
  return style;
}

struct PageFonts::Held : Fonts {
  using Fonts::Fonts;
  StickLetters letters;
};

PageFonts::PageFonts(Look look) : held_(std::make_unique<Held>(look)), look_(look) {}
PageFonts::~PageFonts() = default;
PageFonts::PageFonts(PageFonts&&) noexcept = default;
PageFonts& PageFonts::operator=(PageFonts&&) noexcept = default;

void paint_page(cairo_t* cr, const Page& page, const PaintStyle& style) {
  PageFonts fonts(style.look);
  paint_page(cr, page, style, fonts);
}

void paint_page(cairo_t* cr, const Page& page, const PaintStyle& style, PageFonts& fonts) {
  if (fonts.look_ != style.look) fonts = PageFonts(style.look);
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (style.look == Look::grid) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // A PDF holds labels' letters as text; a picture is painted stroke by
  // stroke, each on the dots the pen covers.
  const bool as_text = style.look == Look::paper && cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PDF;
  // Each layer takes the next so many of each kind; what a page's layers
  // leave over is painted last, as one more.
  const auto next = [](const auto& all, std::size_t& from, std::uint32_t count) {
    const std::size_t n = std::min<std::size_t>(count, all.size() - from);
    const auto taken = std::span(all).subspan(from, n);
    from += n;
    return taken;
  };
  std::size_t areas = 0;
  std::size_t paths = 0;
  std::size_t dots = 0;
  std::size_t runs = 0;
  constexpr std::uint32_t all = std::numeric_limits<std::uint32_t>::max();
  std::vector<Layer> layers = layers_of(page);
  if (!page.layers.empty()) layers.push_back(Layer{all, all, all, all});
  for (const Layer& layer : layers) {
    paint_areas(cr, page, next(page.areas, areas, layer.areas), style);
    paint_paths(cr, page, next(page.paths, paths, layer.paths), style, as_text ? &fonts.held_->letters : nullptr);
    paint_dots(cr, page, next(page.dots, dots, layer.dots), style);
    paint_text(cr, page, next(page.runs, runs, layer.runs), style, *fonts.held_);
  }
  cairo_restore(cr);
}

}  // namespace preview
