// Sheets of paper and the dots a printer put on them.
//
// The interpreters of printer data (pages/interpret.h) leave a list of
// pages; each page knows its sheet (size, printable area, the units the
// printer addresses it in) and holds what was put on it in those units:
// the dots of bit images and raster graphics, the runs of text the printer
// set in its own type, and the filled areas (rules, shaded boxes) of a page
// printer, and the lines and shapes of its plotter language. The painting routine (preview/paint.h) draws a page through
// cairo for both the pictures (preview/render.h) and the PDF.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace preview {

// The sheets a printer may be loaded with; a page printer may also be
// told to use legal or executive.
enum class Paper { a4, letter, legal, executive };

// A dot-matrix pin strikes a round dot about 1/72 inch across; a page
// printer blackens a square raster cell.
enum class DotShape { round_pin, square_cell };

// A sheet as one kind of printer sees it. All lengths are in the sheet's
// units: 1/units_x inch across, 1/units_y inch down.
struct Sheet {
  int units_x = 0;
  int units_y = 0;
  std::int32_t width = 0;  // the whole sheet
  std::int32_t height = 0;
  // Top left of the printable area on the sheet: where the print head
  // starts at the left margin and top of form; for a page printer the left
  // edge of its logical page and the top of the band its engine can mark
  // (the logical page itself starts at the sheet's top edge).
  std::int32_t origin_x = 0;
  std::int32_t origin_y = 0;
  std::int32_t printable_width = 0;
  std::int32_t printable_height = 0;
  DotShape shape = DotShape::round_pin;
  // The grid of a page without any dot, for the exact rendering.
  std::int32_t blank_step_x = 1;
  std::int32_t blank_step_y = 1;
  // The dot grid the printer builds its characters and fill patterns on,
  // the finest grid of the exact rendering of a page with text.
  std::int32_t type_step_x = 1;
  std::int32_t type_step_y = 1;

  bool operator==(const Sheet&) const = default;
};

// An 8-pin dot-matrix printer addresses 1/720 inch across (every bit-image
// density divides 720) and 1/216 inch down (the finest line feed).
Sheet dot_matrix_sheet(Paper paper);
// A page printer in 1/600 inch both ways (every raster resolution divides
// it); in landscape the logical page is turned a quarter, and the sheet is
// shown turned with it, so that the page reads upright.
Sheet page_printer_sheet(Paper paper, bool landscape = false);

// One dot, relative to the top left of the printable area. (w, h) is the
// cell it was addressed in: one column of its bit-image density by one pin
// row (3/216 inch), or one raster cell.
struct Dot {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint16_t w = 1;
  std::uint16_t h = 1;
  // False for a dot the data asked for but the pin could not strike: at the
  // high-speed densities a pin cannot fire in the column right after one
  // where it fired.
  bool struck = true;

  // Top to bottom, then left to right: the order in which a page printer
  // puts its rows down, and a dot-matrix printer its lines, pin by pin.
  friend auto operator<=>(const Dot& a, const Dot& b) {
    return std::tie(a.y, a.x, a.w, a.h, a.struck) <=> std::tie(b.y, b.x, b.w, b.h, b.struck);
  }
  bool operator==(const Dot&) const = default;
};

// How a filled area is filled, as a page printer fills it: black, one of
// its shading levels (the percentage of dots that print) or one of its six
// cross-hatch patterns.
enum class Fill : std::uint8_t { solid, shading, hatch };

// The cells of a pattern, shared by every shape filled with it (a page
// may hold thousands of them); equal when their cells are.
class Cells {
 public:
  Cells() = default;
  explicit Cells(std::vector<std::uint32_t> cells)
      : cells_(std::make_shared<const std::vector<std::uint32_t>>(std::move(cells))) {}
  std::size_t size() const { return cells_ ? cells_->size() : 0; }
  bool empty() const { return size() == 0; }
  std::uint32_t operator[](std::size_t i) const { return (*cells_)[i]; }
  const std::uint32_t* begin() const { return cells_ ? cells_->data() : nullptr; }
  const std::uint32_t* end() const { return cells_ ? cells_->data() + cells_->size() : nullptr; }
  friend bool operator==(const Cells& a, const Cells& b) {
    return a.cells_ == b.cells_ || (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()));
  }

 private:
  std::shared_ptr<const std::vector<std::uint32_t>> cells_;
};

// A pattern of cells laid over the whole page, fixed to it: the cell at
// column i, row j covers (x + i * cell_w, y + j * cell_h) and repeats every
// width cells across and height cells down. Each cell is 0xAARRGGBB: alpha
// 0 lays no ink (a transparent white), 255 lays the colour.
struct Tile {
  std::int32_t x = 0;  // one cell's top left corner, relative to the printable area
  std::int32_t y = 0;
  std::int32_t cell_w = 1;  // sheet units
  std::int32_t cell_h = 1;
  std::uint16_t width = 0;  // cells; 0 no pattern
  std::uint16_t height = 0;
  Cells cells{};  // row by row from the top
  bool operator==(const Tile&) const = default;
};

// How a page printer's print model lays what it prints (PCL): the raster
// operation, a ROP3 over the source (the letters, a rule's rectangle), the
// pattern and the destination (the page), in the printer's terms where 1
// is white: bit P * 4 + S * 2 + D of `rop` is what a dot of the page
// becomes. A transparent source leaves the page as it is where the source
// is white (around a letter, inside its box), a transparent pattern where
// the pattern is white under a black source.
struct PrintModel {
  std::uint8_t rop = 252;  // source or pattern, in white terms: ink where both are black
  bool source_opaque = false;
  bool pattern_opaque = false;
  bool operator==(const PrintModel&) const = default;
};

// What a dot of the page becomes under one pairing of source and pattern.
enum class Laid : std::uint8_t { keep, black, white, invert };
constexpr Laid laid(const PrintModel& m, bool source_black, bool pattern_black) {
  if (!source_black && !m.source_opaque) return Laid::keep;
  if (source_black && !pattern_black && !m.pattern_opaque) return Laid::keep;
  const int at = (pattern_black ? 0 : 4) + (source_black ? 0 : 2);
  const bool on_black = ((m.rop >> at) & 1) != 0;  // a black dot (D 0) becomes white
  const bool on_white = ((m.rop >> (at + 1)) & 1) != 0;
  if (on_black) return on_white ? Laid::white : Laid::invert;
  return on_white ? Laid::keep : Laid::black;
}

// Colours are 0xRRGGBB; ink is black (0) unless a pen or pattern says
// otherwise.
constexpr std::uint32_t black_rgb = 0x000000;
constexpr std::uint32_t white_rgb = 0xFFFFFF;

// The type a run of text is set in. A printer's fixed-pitch type (draft,
// Courier, Line Printer) is drawn with a monospaced outline font; the
// proportional typefaces a page printer may be asked for with fonts of
// the same metrics: Times with a serif face, Univers and the like with a
// sans-serif face (docs/preview.md).
enum class Typeface : std::uint8_t { fixed, serif, sans };

struct TextStyle {
  bool bold = false;           // emphasized, or a heavy stroke weight
  bool italic = false;
  bool double_strike = false;  // each line struck twice, the second 1/216 inch lower
  bool underline = false;
  bool operator==(const TextStyle&) const = default;
};

// The way a page printer's print direction turns what it prints: 0, 90,
// 180 or 270 degrees counter-clockwise on the sheet. The step, in the
// sheet's axes (y down), from one character to the next along its line:
// to the right, up, to the left, down.
struct Heading {
  int x = 1;
  int y = 0;
};
constexpr Heading heading_of(std::uint16_t direction) {
  switch (direction) {
    case 90:
      return {0, -1};
    case 180:
      return {-1, 0};
    case 270:
      return {0, 1};
    default:
      return {1, 0};
  }
}

// Characters set one after another at a fixed pitch on one line. Lengths
// in the sheet's units, relative to the top left of the printable area.
// In a turned print direction the line runs the way heading_of() says and
// the letters are turned with it; (x, baseline) is then the first
// character's origin, the start of its baseline as it reads.
// A page printer's letters in its current pattern (black, white as a
// shading of 0 %, a shade, a cross-hatch, a user-defined pattern's cells)
// through its print model, or an HP-GL/2 label's in its pen's colour.
// Plain black letters take none of it.
struct TextInk {
  Fill fill = Fill::solid;
  std::uint8_t level = 100;
  Tile tile{};
  PrintModel model{};
  // What the pattern's black lays: the pen's colour (never white, which
  // is the white pattern, opaque, as in PCL).
  std::uint32_t colour = black_rgb;
  bool plain() const {
    return fill == Fill::solid && tile.cells.empty() && model == PrintModel{} && colour == black_rgb;
  }
  bool operator==(const TextInk&) const = default;
};

struct TextRun {
  std::int32_t x = 0;         // left edge of the first character's cell
  std::int32_t baseline = 0;  // the line the letters stand on
  std::int32_t pitch = 1;     // across, from one character's cell to the next
  std::int32_t size = 1;      // the type's body height (its em), down
  // The em across: 0 for fixed-pitch type, whose letters fill their pitch
  // (condensed and double width are the same letters narrower or wider).
  std::int32_t width = 0;
  Typeface face = Typeface::fixed;
  TextStyle style;
  std::u32string text;  // as Unicode, one code point a cell; U+0020 leaves the cell blank
  // Degrees counter-clockwise: 0, 90, 180, 270; an HP-GL/2 label's letters
  // any whole degree (a run of one character).
  std::uint16_t direction = 0;
  // A page printer's letters laid otherwise than plain black: 0, or one
  // more than the index of their ink in the page's `inks`.
  std::uint16_t ink = 0;

  bool operator==(const TextRun&) const = default;
};

struct Area {
  std::int32_t x = 0;  // relative to the top left of the printable area
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  Fill fill = Fill::solid;
  // Shading: percent of the dots black (1 to 100). Hatch: pattern 1 to 6
  // (horizontal, vertical, rising and falling diagonal lines, square and
  // diagonal cross-hatch).
  std::uint8_t level = 100;
  // The print direction the area was filled in: its pattern is turned
  // with it, degrees counter-clockwise (0, 90, 180, 270).
  std::uint16_t direction = 0;
  // Filled with a user-defined pattern instead, when it has cells.
  Tile tile{};
  // The area is the print model's source, black all over; its fill the
  // pattern.
  PrintModel model{};

  bool operator==(const Area&) const = default;
};

// A line a plotter pen draws, or a shape it fills (HP-GL/2). Lengths in
// the sheet's units, relative to the top left of the printable area.
// Curves come as the chords the printer draws them with.
enum class LineEnd : std::uint8_t { butt, square, triangle, round };
enum class LineJoin : std::uint8_t { mitre, triangle, round, bevel, none };

struct PathPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool starts = false;  // begins a subpath: the pen came here lifted
  bool operator==(const PathPoint&) const = default;
};

// A rectangle of the sheet, (x, y) its top left.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  bool operator==(const Rect&) const = default;
};

// A stick-font letter of a label (HP-GL/2): its glyph (hpgl_stick_font.h)
// and its origin on the glyph grid's baseline, in sheet units unrounded.
struct StickLetter {
  char32_t glyph = 0;
  double x = 0;
  double y = 0;
  bool operator==(const StickLetter&) const = default;
};

// The glyph grid of a label's letters on the sheet: the sheet units one
// step of the grid across (x, from 0 to 4) and one step up (y, from the
// baseline) span.
struct LetterAxes {
  double across_x = 0;
  double across_y = 0;
  double up_x = 0;
  double up_y = 0;
  bool operator==(const LetterAxes&) const = default;
};

struct Path {
  std::vector<PathPoint> points;
  bool closed = false;  // every subpath closed: the edge of a polygon
  // Stroked with a pen of this width (at least a dot wide), when not 0.
  std::int32_t pen_width = 0;
  LineEnd ends = LineEnd::butt;
  LineJoin joins = LineJoin::mitre;
  std::uint8_t mitre_limit = 5;  // the mitre's length over the pen width
  // Dashes along the line: on, off, on, ...; none for a solid line.
  std::vector<std::int32_t> dashes{};
  // Filled: as an area is (Fill, level), or with parallel lines of the
  // pen (hatch_spacing apart, at hatch_angle degrees counter-clockwise,
  // crossed by a second set at right angles), when hatch_spacing is set.
  // A line (not filled) of a Fill other than solid is drawn in that shade
  // or pattern: a screened vector.
  bool filled = false;
  bool even_odd = false;  // the fill rule: even-odd, or non-zero winding
  Fill fill = Fill::solid;
  std::uint8_t level = 100;
  // Sheet units, unrounded: lines many spacings from the anchor lie where
  // the printer puts them.
  double hatch_spacing = 0;
  std::int16_t hatch_angle = 0;
  // One of the hatch lines runs through it; a shade or cross-hatch
  // pattern is laid from it.
  PathPoint hatch_through{};
  bool cross_hatch = false;
  // The turn of the plot (HP-GL/2's RO) the shade or cross-hatch pattern
  // is turned with about `hatch_through`, degrees counter-clockwise (0,
  // 90, 180, 270); a pattern of cells (`tile`) comes turned already.
  std::uint16_t direction = 0;
  Rect clip{};  // nothing is drawn outside it
  // The fill turns the page's dots over where its pattern is white (an
  // opaque pattern through the raster operation P xor D), and lays no ink
  // of its own.
  bool inverts = false;
  // The pen's colour: white paints the page white (it covers what is
  // there), any other colour is ink in that colour.
  std::uint32_t colour = black_rgb;
  // The colour goes through the raster operation P xor D: each of the
  // page's primaries is turned over where the colour has it (white paper
  // under red turns cyan, black turns red).
  bool xor_colour = false;
  // A line in a shade or pattern (screened), or a shape filled with a
  // pattern of cells (a user-defined or raster fill pattern): the pattern
  // takes the place of `fill` and `level` when it has cells.
  Tile tile{};
  // A label's letters, when the path is their strokes: each letter's
  // strokes are its glyph's laid from its origin through `letter_axes`. A
  // painter that keeps text as text may set them as letters of a font drawn
  // with this pen instead of stroking the points, which stay what the
  // printer draws, to the sheet's unit.
  std::vector<StickLetter> letters{};
  LetterAxes letter_axes{};

  bool operator==(const Path&) const = default;
};

// What a page holds is painted kind by kind: areas, paths, dots, text,
// each kind in the order printed. Black ink laid over the page comes out
// the same in any order; white, colour and a raster operation do not (a
// white rule printed over text hides it, one printed before leaves it).
// Where the order shows, the page comes in layers painted one after
// another, each the next so many of each kind, so that every item is
// painted after whatever it was printed over.
struct Layer {
  std::uint32_t areas = 0;
  std::uint32_t paths = 0;
  std::uint32_t dots = 0;
  std::uint32_t runs = 0;
  bool operator==(const Layer&) const = default;
};

// Whether an item lays black ink over the page and nothing else, so that
// it may be painted before or after any other such item.
bool lays_black_only(const Area& a);
bool lays_black_only(const Path& p);
inline bool lays_black_only(const TextRun& r) { return r.ink == 0; }

struct Page {
  Sheet sheet;
  std::vector<Dot> dots;  // in their order (above), each once, within a layer
  std::vector<TextRun> runs{};  // in the order printed
  std::vector<Area> areas{};    // in the order printed
  std::vector<Path> paths{};    // in the order drawn
  std::vector<TextInk> inks{};  // the runs' own inks, each once
  // None when the whole page is one layer, as most pages are.
  std::vector<Layer> layers{};

  bool operator==(const Page&) const = default;
};

// The page's layers: `layers`, or one holding everything.
std::vector<Layer> layers_of(const Page& page);

}  // namespace preview
