// HP-GL/2 in a PCL job, plot by plot for each command group: where a pen
// of known width must lay ink, where a fill must cover, and that there is
// no ink anywhere else, on the preview's own page at 100 dots per inch;
// and the same plots against GhostPCL's pcl6 (or gpcl6, on PATH or named
// by SURVEYX_PCL6) where it is found, both ways to within 1/50 inch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <numeric>
#include <optional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pages/metrics.h"
#include "preview/pdf_stream.h"
#include "preview/print.h"
#include "support/cli.h"
#include "support/pdf_text.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;

constexpr int dpi = 100;
constexpr double tolerance_in = 1.0 / 50;
constexpr double mm = 1 / 25.4;  // inches

struct In {
  double x = 0;  // inches from the sheet's top left corner
  double y = 0;
};

// The default picture frame on A4: from the logical page's left edge
// (142/600 inch in from the sheet's) and from the top margin (1/2 inch)
// down to as far above the bottom edge (11.193 inch down); plotter units
// of 1/1016 inch, y up from its lower left corner.
constexpr double frame_left = 142.0 / 600;
constexpr double frame_bottom = (7016.0 - 300) / 600;
constexpr double frame_width_plu = 4677.0 * 1016 / 600;
In plu(double x, double y) { return {frame_left + x / 1016, frame_bottom - y / 1016}; }
// The same in landscape (ESC & l 1 O), on the page as it reads: the
// logical page 118/600 inch in from the left, the frame from the top
// margin down to 1/2 inch above the bottom edge (4661/600 inch down).
In landscape_plu(double x, double y) { return {118.0 / 600 + x / 1016, 4661.0 / 600 - y / 1016}; }

struct Segment {
  In a;
  In b;
  double width;  // inches
};

// A filled area and the share of its dots that print, well inside it.
struct Filled {
  std::vector<In> outline;
  double min_cover;
  double max_cover;
};

struct Plot {
  const char* name;
  std::string pcl;   // PCL before HP-GL/2, after the reset
  std::string hpgl;  // between ESC % 0 B and ESC % 0 A
  std::vector<Segment> lines;
  std::vector<Filled> areas;
  // The colour the lines are drawn in (0xRRGGBB), and the cells across
  // of the pattern a fill repeats, when not the printer's 16 of a shade.
  std::uint32_t colour = 0;
  int pattern_cells = 16;
  // Points inside a label's letters, which are in `colour` too: white
  // (0xFFFFFF) for a white pen's over black ink.
  std::vector<In> letters{};
  std::string pcl_after{};  // PCL after HP-GL/2, before the page ends
};

// A user-defined pattern for ESC * c W: format 20 at `per_inch`, rows of
// 8 pixels, each a byte (bit 128 the leftmost).
std::string user_pattern(int id, int per_inch, const std::vector<std::uint8_t>& rows) {
  std::string d = {'\x14', 0, 1, 0, 0, static_cast<char>(rows.size()), 0, 8, static_cast<char>(per_inch >> 8),
                   static_cast<char>(per_inch & 0xFF), static_cast<char>(per_inch >> 8),
                   static_cast<char>(per_inch & 0xFF)};
  for (const std::uint8_t r : rows) d += static_cast<char>(r);
  return esc + "*c" + std::to_string(id) + "G" + esc + "*c" + std::to_string(d.size()) + "W" + d;
}
// Four rows of ink and four white: stripes across.
const std::vector<std::uint8_t> stripes = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
// Two columns of ink and six white: bars down.
const std::vector<std::uint8_t> bars = std::vector<std::uint8_t>(8, 0xC0);

std::vector<Segment> polyline(const std::vector<In>& points, double width, bool closed = false) {
  std::vector<Segment> s;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) s.push_back({points[i], points[i + 1], width});
  if (closed && points.size() > 2) s.push_back({points.back(), points.front(), width});
  return s;
}

// The chords of an arc around (cx, cy) plu of radius r from `from`
// degrees by `sweep`, 5 degrees a chord, as the printer draws it.
std::vector<In> arc(double cx, double cy, double r, double from, double sweep) {
  std::vector<In> p;
  const int n = static_cast<int>(std::ceil(std::abs(sweep) / 5));
  for (int k = 0; k <= n; ++k) {
    const double a = (from + sweep * k / n) * std::numbers::pi / 180;
    p.push_back(plu(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  return p;
}

// One number of PE in its 8-bit encoding: the sign in the lowest bit,
// base-64 digits least significant first, the last one marked.
std::string pe(int v) {
  unsigned n = v < 0 ? static_cast<unsigned>(-v) * 2 + 1 : static_cast<unsigned>(v) * 2;
  std::string s;
  while (n >= 64) {
    s += static_cast<char>(63 + n % 64);
    n /= 64;
  }
  s += static_cast<char>(191 + n);
  return s;
}

double distance_to(In p, const Segment& s) {
  const double dx = s.b.x - s.a.x;
  const double dy = s.b.y - s.a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 == 0 ? 0 : std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

bool inside(In p, const std::vector<In>& poly) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x) {
      in = !in;
    }
  }
  return in;
}

double distance_to_outline(In p, const std::vector<In>& poly) {
  double d = 1e9;
  for (const Segment& s : polyline(poly, 0, true)) d = std::min(d, distance_to(p, s));
  return d;
}

const std::string etx = "\x03";

// The cells of `n` characters of the default stick font from x (plu) on
// the line y = 1016: 9 to the inch, the letters 0.112 inch high.
std::vector<In> label_box(double x, int n) {
  const double w = 1016 * n / 9.0;
  return {plu(x, 1016), plu(x + w, 1016), plu(x + w, 1016 + 112), plu(x, 1016 + 112)};
}

std::vector<Plot> plots() {
  const double pen = 0.35 * mm;  // the default pen
  const double half = 0.5 * mm;
  const std::vector<Segment> hook = polyline({plu(1016, 1016), plu(3048, 1016), plu(3048, 2032)}, half);
  std::vector<Segment> dashes;
  for (int k = 0; k < 10; ++k) dashes.push_back({plu(1016 + 400 * k, 1016), plu(1016 + 400 * k + 200, 1016), half});
  const std::vector<In> triangle = {plu(1016, 1016), plu(3048, 1016), plu(2032, 3048)};
  const std::vector<In> box = {plu(1016, 1016), plu(3048, 1016), plu(3048, 2032), plu(1016, 2032)};
  std::vector<In> wedge = {plu(2032, 2032)};
  for (const In& p : arc(2032, 2032, 1016, 0, 90)) wedge.push_back(p);
  const std::vector<In> left_half = {plu(1016, 1016), plu(2032, 1016), plu(2032, 2032), plu(1016, 2032)};
  const std::vector<In> right_half = {plu(2032, 1016), plu(3048, 1016), plu(3048, 2032), plu(2032, 2032)};
  // A line 4 mm wide along y = 1016 plu from x = 1016 to 4064, as its outline.
  const double band = 2 * mm * 1016;
  const std::vector<In> thick = {plu(1016, 1016 - band), plu(4064, 1016 - band), plu(4064, 1016 + band),
                                 plu(1016, 1016 + band)};
  // A frame 2 inches square with its top left corner 1 inch right of the
  // logical page's edge and 1 inch below the top margin, a plot 4 inches
  // square scaled into it.
  const double fl = frame_left + 1;
  const double ft = 0.5 + 1;
  // A label of one H, 100 point Univers, set at (x, y) plu: its box, and
  // a point in the middle of its left stem.
  const std::string big_font = "SD1,21,2,1,4,100,7,4148;";
  const auto big_h = [](double x, double y) {
    return std::vector<In>{plu(x, y - 50), plu(x + 1016, y - 50), plu(x + 1016, y + 1100), plu(x, y + 1100)};
  };
  const auto h_stem = [](double x, double y) { return plu(x + 0.2 * 1016, y + 0.4 * 1016); };
  const std::vector<In> black_box = {plu(1016, 1016), plu(3048, 1016), plu(3048, 2540), plu(1016, 2540)};
  // The black box right of the label.
  const std::vector<In> around_h = {plu(2640, 1016), plu(3048, 1016), plu(3048, 2540), plu(2640, 2540)};
  // RO 90: the plot's (x, y) at (frame width - y, x) of the page's axes;
  // the box from (1016, 1016) to (3048, 2032) there.
  const double w = frame_width_plu;
  const std::vector<In> turned_box = {plu(w - 2032, 1016), plu(w - 1016, 1016), plu(w - 1016, 3048), plu(w - 2032, 3048)};
  // A hatch 300 plu apart along the plot's x axis, one line through the
  // anchor corner (the plot's origin, the frame's lower right corner in RO
  // 90): up the page, every 300 plu left of the frame's edge.
  std::vector<Segment> turned_hatch;
  for (int k = 4; k <= 6; ++k) turned_hatch.push_back({plu(w - 300 * k, 1016), plu(w - 300 * k, 3048), 0.3 * mm});
  // In landscape the lines keep their angle on the sheet: across the
  // sheet is down the page as it reads, one line through the frame's lower
  // left corner.
  const std::vector<In> landscape_box = {landscape_plu(1016, 1016), landscape_plu(3048, 1016),
                                         landscape_plu(3048, 2032), landscape_plu(1016, 2032)};
  std::vector<Segment> landscape_hatch;
  for (int k = 4; k <= 8; k += 2) {
    landscape_hatch.push_back({landscape_plu(300 * k, 1016), landscape_plu(300 * k, 2032), 0.3 * mm});
  }
  // Bars of 2 pixels in 8 at 100 per inch turned about the anchor corner:
  // rows 2/100 inch high, the first just above the frame's bottom edge.
  std::vector<Segment> turned_bars;
  for (int k = 16; k <= 32; k += 8) {
    const double y = (1 + 8 * k) * 1016 / 100.0;
    turned_bars.push_back({plu(w - 2032, y), plu(w - 1016, y), 2 / 100.0});
  }
  return {
      {"PU, PD and PA draw a polyline", "", "IN;SP1;PW0.5;PU1016,1016;PD3048,1016,3048,2032;", hook, {}},
      {"PR plots relative to the pen", "", "IN;SP1;PW0.5;PA1016,1016;PR;PD2032,0,0,1016;", hook, {}},
      {"PE encoded polyline", "",
       "IN;SP1;PW0.5;PE<=" + pe(1016) + pe(1016) + pe(2032) + pe(0) + pe(0) + pe(1016) + ";", hook, {}},
      {"PE ends at its semicolon and the plot goes on absolute", "",
       "IN;SP1;PW0.5;PE<=" + pe(1016) + pe(1016) + pe(2032) + pe(0) + ";PU;PA3048,1016;PD3048,2032;", hook, {}},
      {"SC user units between P1 and P2", "", "IN;SP1;PW0.5;IP0,0,4064,4064;SC0,100,0,100;PU25,25;PD75,25,75,50;",
       hook, {}},
      {"PW sets the pen's width", "", "IN;SP1;PW2;PU1016,2032;PD4064,2032;",
       {{plu(1016, 2032), plu(4064, 2032), 2 * mm}}, {}},
      {"LT 2 with a pattern of 10 mm", "", "IN;SP1;PW0.5;LT2,10,1;PU1016,1016;PD5016,1016;", dashes, {}},
      {"RO 90 turns the axes", "", "IN;RO90;IP;SP1;PW0.5;PU1016,1016;PD2032,1016;",
       {{plu(frame_width_plu - 1016, 1016), plu(frame_width_plu - 1016, 2032), half}}, {}},
      {"picture frame, anchor and plot size",
       esc + "*p300x300Y" + esc + "*c0T" + esc + "*c1440x1440Y" + esc + "*c4k4L", "IN;SP1;PW0.5;PU0,0;PD4064,4064;",
       {{{fl, ft + 2}, {fl + 2, ft}, half}}, {}},
      {"ESC % 1 B puts the pen at the cursor", esc + "*p600x600Y", "%1B", {{{frame_left + 2, 2.5}, {frame_left + 3, 2.5}, half}}, {}},
      {"PM and FP fill a polygon", "", "IN;SP1;PU1016,1016;PM0;PD3048,1016,2032,3048;PM2;FP;", {},
       {{triangle, 0.98, 1}}},
      {"PM and EP edge it", "", "IN;SP1;PU1016,1016;PM0;PD3048,1016,2032,3048;PM2;EP;", polyline(triangle, pen, true),
       {}},
      {"RA fills a rectangle", "", "IN;SP1;PU1016,1016;RA3048,2032;", {}, {{box, 0.98, 1}}},
      {"RR fills one relative to the pen", "", "IN;SP1;PU1016,1016;RR2032,1016;", {}, {{box, 0.98, 1}}},
      {"EA edges a rectangle", "", "IN;SP1;PU1016,1016;EA3048,2032;", polyline(box, pen, true), {}},
      {"ER edges one relative to the pen", "", "IN;SP1;PU1016,1016;ER2032,1016;", polyline(box, pen, true), {}},
      {"CI draws a circle round the pen", "", "IN;SP1;PW0.5;PU2032,2032;CI1016;",
       polyline(arc(2032, 2032, 1016, 0, 360), half), {}},
      {"AA draws an arc round a centre", "", "IN;SP1;PW0.5;PU3048,2032;PD;AA2032,2032,90;",
       polyline(arc(2032, 2032, 1016, 0, 90), half), {}},
      {"AT draws an arc through a point", "", "IN;SP1;PW0.5;PU3048,2032;PD;AT2032,3048,1016,2032;",
       polyline(arc(2032, 2032, 1016, 0, 180), half), {}},
      {"WG fills a wedge", "", "IN;SP1;PU2032,2032;WG1016,0,90;", {}, {{wedge, 0.98, 1}}},
      {"EW edges it", "", "IN;SP1;PU2032,2032;EW1016,0,90;", polyline(wedge, pen, true), {}},
      {"FT 3 hatches", "", "IN;SP1;PW0.3;FT3,100,45;PU1016,1016;RA3048,2032;", {}, {{box, 0.1, 0.6}}},
      {"FT 4 cross-hatches", "", "IN;SP1;PW0.3;FT4,100,0;PU1016,1016;RA3048,2032;", {}, {{box, 0.15, 0.7}}},
      {"FT 10 shades", "", "IN;SP1;FT10,30;PU1016,1016;RA3048,2032;", {}, {{box, 0.15, 0.5}}},
      {"LB sets a label at the pen", "", "IN;SP1;PU1016,1016;LBHH" + etx,
       {}, {{{plu(1016, 1016), plu(1016 + 1016 * 2 / 9.0, 1016), plu(1016 + 1016 * 2 / 9.0, 1016 + 112),
              plu(1016, 1016 + 112)}, 0.1, 0.9}}},
      {"DV 1 stacks a label downward, its bottom at the pen", "", "IN;SP1;DV1;PU1016,1016;LBHH" + etx,
       {}, {{{plu(1016, 1016), plu(1129, 1016), plu(1129, 1341), plu(1016, 1341)}, 0.1, 0.9}}},
      {"ES 1 puts a cell between the characters", "", "IN;SP1;ES1;PU1016,1016;LBHH" + etx,
       {}, {{label_box(1016, 4), 0.05, 0.6}}},
      {"DV 1 in an outline font: each letter 0.9 of the em below the last, the last on the pen", "",
       "IN;SP1;SD1,21,2,1,4,30,7,4148;DV1;PU1016,1016;LBHH" + etx,
       {}, {{{plu(1016, 1016), plu(1016 + 300, 1016), plu(1016 + 300, 1016 + 670), plu(1016, 1016 + 670)}, 0.05, 0.9}}},
      {"LO 3 in an outline font: the letters' top, 3/4 of the em, at the pen", "",
       "IN;SP1;SD1,21,2,1,4,30,7,4148;LO3;PU1016,1016;LBH" + etx,
       {}, {{{plu(1016, 1016 - 320), plu(1016 + 300, 1016 - 320), plu(1016 + 300, 1016), plu(1016, 1016)}, 0.05, 0.9}}},
      {"SO: the alternate font goes on where the standard one ends, on one baseline", "",
       "IN;SP1;SD1,21,2,1,4,15,7,4148;AD1,21,2,1,4,30,7,4148;PU1016,1016;LBH\x0eH\x0f" + etx,
       {}, {{{plu(1016, 1016), plu(1016 + 460, 1016), plu(1016 + 460, 1016 + 310), plu(1016, 1016 + 310)}, 0.05, 0.9}}},
      {"Math-8 labels: C is a capital gamma", "", "IN;SP1;SD1,269,2,1,4,30,7,4148;PU1016,1016;LBC" + etx,
       {}, {{{plu(1016, 1016), plu(1016 + 280, 1016), plu(1016 + 280, 1016 + 320), plu(1016, 1016 + 320)}, 0.02, 0.9}}},
      // Math-8 in the printer's widths (measured on pcl6's resident Univers:
      // the radical 0.718 of the em, the space 0.332): 8 point, an em of
      // 1016 / 9 plu; the pen at the label's end marks it.
      {"a Math-8 row is as long as the printer sets it", "",
       "IN;SP1;SD1,269,2,1,4,8,7,4148;PU1016,1016;LB!!" + std::string(16, ' ') + etx + "PD;PR0,400;",
       {{plu(1016 + (2 * 0.718 + 16 * 0.332) * 1016 / 9, 1016), plu(1016 + (2 * 0.718 + 16 * 0.332) * 1016 / 9, 1416),
         pen}},
       {{{plu(1016, 1016 - 30), plu(1016 + 2 * 0.718 * 1016 / 9, 1016 - 30), plu(1016 + 2 * 0.718 * 1016 / 9, 1016 + 110),
          plu(1016, 1016 + 110)},
         0.02, 0.9}}},
      {"DI 1,1 turns an outline font's letters to 45 degrees", "",
       "IN;SP1;SD1,21,2,1,4,30,7,4148;DI1,1;PU1016,1016;LBHH" + etx,
       // The two letters' cells turned: 650 plu along the label, 340 up.
       {}, {{{plu(1016, 1016 - 57), plu(1016 + 488, 1016 + 431), plu(1016 + 219, 1016 + 700), plu(1016 - 269, 1016 + 212)},
             0.02, 0.9}}},
      {"TD 1 prints a control byte as a character of the font", "", "IN;SP1;TD1;PU1016,1016;LB\x01H" + etx,
       {}, {{label_box(1016 + 1016 / 9.0, 1), 0.1, 0.9}}},
      {"MC 1,90 (P xor D) keeps the page under black ink", "",
       "IN;SP1;PU1016,1016;RA3048,2032;MC1,90;PU2032,1524;RA4064,3048;", {}, {{box, 0.98, 1}}},
      {"MC 1,90: an opaque pattern, a black mask, the pattern again leave the pattern in the mask", "",
       "IN;SP1;TR0;PU1016,1016;MC1,90;FT10,30;RA3048,2032;MC1,240;FT1;RA3048,2032;MC1,90;FT10,30;RA3048,2032;",
       {}, {{box, 0.15, 0.5}}},
      {"IN gives pen 2 its colour, red", "", "IN;SP2;PW1;PU1016,1016;PD3048,1016;",
       {{plu(1016, 1016), plu(3048, 1016), 1 * mm}}, {}, 0xFF0000},
      {"PC sets a pen's colour", "", "IN;PC3,0,128,255;SP3;PW1;PU1016,1016;PD3048,1016;",
       {{plu(1016, 1016), plu(3048, 1016), 1 * mm}}, {}, 0x0080FF},
      {"ESC * v W and ESC * v I give a palette entry the colour its pen draws in",
       esc + "*v6W" + std::string{0, 1, 1, 8, 8, 8} + esc + "*v10a200b30c1I", "SP1;PW1;PU1016,1016;PD3048,1016;",
       {{plu(1016, 1016), plu(3048, 1016), 1 * mm}}, {}, 0x0AC81E},
      {"PCL's palette: after ESC E without IN every pen but 0 is black", "", "SP2;PW1;PU1016,1016;PD3048,1016;",
       {{plu(1016, 1016), plu(3048, 1016), 1 * mm}}, {}, 0x000000},
      {"pen 0 in TR 0 lays white over black", "", "IN;SP1;PU1016,1016;RA3048,2032;TR0;SP0;PU2032,1016;RA3048,2032;",
       {}, {{left_half, 0.98, 1}, {right_half, 0, 0.02}}},
      {"pen 0 in TR 1 lays nothing", "", "IN;SP1;PU1016,1016;RA3048,2032;SP0;PU2032,1016;RA3048,2032;", {},
       {{box, 0.98, 1}}},
      {"SV 1 screens a line in a shade", "", "IN;SP1;PW4;SV1,30;PU1016,1016;PD4064,1016;", {}, {{thick, 0.15, 0.5}}},
      {"SV 22 screens a line in a user-defined pattern", user_pattern(5, 100, stripes),
       "IN;SP1;PW4;SV22,5;PU1016,1016;PD4064,1016;", {}, {{thick, 0.35, 0.65}}, 0, 8},
      {"FT 22 fills with a user-defined pattern", user_pattern(5, 100, stripes),
       "IN;SP1;FT22,5;PU1016,1016;RA3048,2032;", {}, {{box, 0.4, 0.6}}, 0, 8},
      {"MC 1,90 with a coloured pen lays its colour over black and its opposite on the paper", "",
       "IN;SP1;PU1016,1016;RA3048,2032;MC1,90;SP2;PU2032,1016;RA4064,2032;", {},
       {{{plu(1016, 1016), plu(4064, 1016), plu(4064, 2032), plu(1016, 2032)}, 0.98, 1}}, 0xFF0000},
      {"FT 11 fills with RF's pattern", "", "IN;SP1;RF2,4,4,1,1,1,0,1,1,1,0,1,1,1,0,0,0,0,0;FT11,2;PU1016,1016;RA3048,2032;",
       {}, {{box, 0.45, 0.7}}, 0, 4},
      // 100 point Univers: an H about an inch high, its left stem from
      // 0.13 to 0.26 inch right of the pen.
      {"a label in an outline font is in its pen's colour", "", "IN;SP2;" + big_font + "PU1016,1016;LBH" + etx, {},
       {{big_h(1016, 1016), 0.1, 0.6}}, 0xFF0000, 16, {h_stem(1016, 1016)}},
      {"pen 0 in TR 0 sets white letters over black", "",
       "IN;SP1;PU1016,1016;RA3048,2540;TR0;SP0;" + big_font + "PU1524,1270;LBH" + etx, {},
       {{big_h(1524, 1270), 0.4, 0.9}, {around_h, 0.98, 1}, {black_box, 0.7, 1}}, 0xFFFFFF, 16, {h_stem(1524, 1270)}},
      {"pen 0 in TR 1 sets no letters", "", "IN;SP1;PU1016,1016;RA3048,2540;SP0;" + big_font + "PU1524,1270;LBH" + etx,
       {}, {{black_box, 0.98, 1}}, 0, 16, {h_stem(1524, 1270)}},
      {"pen 0 in TR 0 strokes stick-font letters white over black", "",
       "IN;SP1;PU1016,1016;RA3048,2540;TR0;SP0;PW2;SI1,1.5;PU1524,1270;LBH" + etx, {},
       {{{plu(1424, 1170), plu(2024, 1170), plu(2024, 1970), plu(1424, 1970)}, 0.4, 0.9}, {around_h, 0.98, 1}, {black_box, 0.7, 1}}},
      {"RO 90 turns a hatch's angle with the plot", "", "IN;RO90;IP;SP1;PW0.3;FT3,300,0;PU1016,1016;RA3048,2032;",
       turned_hatch, {{turned_box, 0.02, 0.15}}},
      {"in landscape a hatch keeps its angle on the sheet", esc + "&l1O",
       "IN;SP1;PW0.3;FT3,300,0;PU1016,1016;RA3048,2032;", landscape_hatch, {{landscape_box, 0.02, 0.15}}},
      {"RO 90 turns a user-defined pattern with the plot about the anchor corner", user_pattern(5, 100, bars),
       "IN;RO90;IP;SP1;FT22,5;PU1016,1016;RA3048,2032;", turned_bars, {{turned_box, 0.15, 0.35}}, 0, 8},
      // What is printed later covers what came before, across the two
      // languages: PCL text 3 inches below the top margin under a box of
      // pen 0, and a white rule after the plot over its box's right half
      // but for a strip at the top.
      {"pen 0 in TR 0 covers the PCL text printed before it", esc + "*p300x900Y" + "HHHH",
       "IN;TR0;SP0;PU914,7664;RA1626,8070;SP1;PW1;PU508,6000;PD4064,6000;",
       {{plu(508, 6000), plu(4064, 6000), 1 * mm}},
       {{{plu(914, 7664), plu(1626, 7664), plu(1626, 8070), plu(914, 8070)}, 0, 0.02}}},
      {"a PCL white rule after the plot covers it", "", "IN;SP1;PU1016,1016;RA3048,2032;", {},
       {{left_half, 0.98, 1},
        {{plu(2032, 1016), plu(3048, 1016), plu(3048, 1923), plu(2032, 1923)}, 0, 0.02},
        {{plu(2032, 1923), plu(3048, 1923), plu(3048, 2032), plu(2032, 2032)}, 0.98, 1}},
       0, 16, {}, esc + "*p600x2640Y" + esc + "*c330a330b1P"},
  };
}

std::string job_of(const Plot& p) {
  // "%1B" stands for entering with the pen at the cursor.
  const bool at_cursor = p.hpgl == "%1B";
  const std::string hpgl = at_cursor ? "SP1;PW0.5;PR;PD1016,0;" : p.hpgl;
  return esc + "E" + esc + "&l26A" + p.pcl + esc + (at_cursor ? "%1B" : "%0B") + hpgl + esc + "%0A" + p.pcl_after +
         "\f";
}

// The ink of a page: the set of its dots that are more than half inked,
// and how much ink each holds (0 to 1): on a picture coarser than the
// printer's 300 dots an inch a shaded area is grey, each pixel the share of
// its printer dots that print.
struct Ink {
  int width = 0;
  int height = 0;
  std::vector<bool> dots;
  std::vector<double> share;
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && dots[static_cast<std::size_t>(y * width + x)];
  }
  bool near(In p, double radius_in) const {
    const int r = static_cast<int>(std::ceil(radius_in * dpi));
    const int cx = static_cast<int>(std::floor(p.x * dpi));
    const int cy = static_cast<int>(std::floor(p.y * dpi));
    for (int y = cy - r; y <= cy + r; ++y) {
      for (int x = cx - r; x <= cx + r; ++x) {
        if (at(x, y)) return true;
      }
    }
    return false;
  }
};

Ink ink_of(const preview::Image& image) {
  const auto size = static_cast<std::size_t>(image.width * image.height);
  Ink ink{image.width, image.height, std::vector<bool>(size), std::vector<double>(size)};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const auto i = static_cast<std::size_t>(y * image.width + x);
      ink.dots[i] = image.at(x, y) >= 128;
      ink.share[i] = image.at(x, y) / 255.0;
    }
  }
  return ink;
}

In centre_of(int x, int y) { return {(x + 0.5) / dpi, (y + 0.5) / dpi}; }

TEST(Hpgl, PlotsLayInkWhereThePenAndTheFillMustAndNowhereElse) {
  for (const Plot& plot : plots()) {
    SCOPED_TRACE(plot.name);
    const preview::Interpretation r = pcl(job_of(plot));
    ASSERT_FALSE(r.error) << r.error->message;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(r.notices.empty()) << r.notices.front().message;
    const Ink ink = ink_of(preview::render_paper(r.pages[0], dpi));
    // Along every line, across its width, the pen laid ink.
    for (const Segment& s : plot.lines) {
      const double len = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
      const In normal = len > 0 ? In{-(s.b.y - s.a.y) / len, (s.b.x - s.a.x) / len} : In{0, 1};
      const int steps = std::max(1, static_cast<int>(len * dpi));
      for (int k = 0; k <= steps; ++k) {
        const In p{s.a.x + (s.b.x - s.a.x) * k / steps, s.a.y + (s.b.y - s.a.y) * k / steps};
        for (const double off : {0.0, s.width / 2 - 1.0 / dpi, -(s.width / 2 - 1.0 / dpi)}) {
          if (off != 0 && s.width / 2 < 2.0 / dpi) continue;
          const In q{p.x + normal.x * off, p.y + normal.y * off};
          ASSERT_TRUE(ink.near(q, 1.0 / dpi)) << "no ink at " << q.x << ", " << q.y << " in";
        }
      }
    }
    // Every filled area covers its inside as densely as its fill.
    for (const Filled& a : plot.areas) {
      int dots = 0;
      double inked = 0;
      for (int y = 0; y < ink.height; ++y) {
        for (int x = 0; x < ink.width; ++x) {
          const In c = centre_of(x, y);
          if (!inside(c, a.outline) || distance_to_outline(c, a.outline) < tolerance_in) continue;
          ++dots;
          inked += ink.share[static_cast<std::size_t>(y * ink.width + x)];
        }
      }
      ASSERT_GT(dots, 0);
      const double cover = inked / dots;
      EXPECT_GE(cover, a.min_cover);
      EXPECT_LE(cover, a.max_cover);
    }
    // No ink but the lines' (their width and 1/50 inch) and the areas'.
    int stray = 0;
    for (int y = 0; y < ink.height; ++y) {
      for (int x = 0; x < ink.width; ++x) {
        if (!ink.at(x, y)) continue;
        const In c = centre_of(x, y);
        bool expected = false;
        for (const Segment& s : plot.lines) expected = expected || distance_to(c, s) <= s.width / 2 + tolerance_in;
        for (const Filled& a : plot.areas) {
          expected = expected || inside(c, a.outline) || distance_to_outline(c, a.outline) <= tolerance_in;
        }
        if (!expected && ++stray <= 3) ADD_FAILURE() << "stray ink at " << c.x << ", " << c.y << " in";
      }
    }
    EXPECT_EQ(stray, 0);
  }
}

// A driver's clipping through XOR: thin strips filled with an opaque RF
// pattern through P xor D, a black mask through P (240), the same strips
// again. Whatever the strips' edges and the pattern's cells do to the
// pixels, the second pass gives back the paper the first turned over, and
// the mask keeps the pattern's black cells only.
TEST(Hpgl, XorStripsTwiceAroundAMaskLeaveThePaperWhiteOutsideIt) {
  // Strips 37 plu high (3.6 pixels at 100 per inch), so that their edges
  // fall between pixels; the pattern's cells a third of a pixel each.
  std::string strips;
  for (int y = 1016; y < 3048; y += 37) {
    strips += "PU1016," + std::to_string(y) + ";RA3556," + std::to_string(std::min(y + 37, 3048)) + ";";
  }
  std::string cells;
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) cells += std::string(",") + ((row + col) / 2 % 2 == 0 ? "1" : "0");
  }
  const std::string hpgl = "IN;SP1;TR0;RF1,8,8" + cells + ";FT11,1;MC1,90;" + strips +
                           "MC1,240;FT1;PU1524,1524;RA2540,2540;MC1,90;FT11,1;" + strips;
  const preview::Interpretation r = pcl(esc + "E" + esc + "&l26A" + esc + "%0B" + hpgl + esc + "%0A\f");
  ASSERT_FALSE(r.error) << r.error->message;
  ASSERT_EQ(r.pages.size(), 1u);
  const Ink ink = ink_of(preview::render_paper(r.pages[0], dpi));
  const std::vector<In> mask = {plu(1524, 1524), plu(2540, 1524), plu(2540, 2540), plu(1524, 2540)};
  int left_over = 0;
  int dots = 0;
  double inked = 0;
  for (int y = 0; y < ink.height; ++y) {
    for (int x = 0; x < ink.width; ++x) {
      const In c = centre_of(x, y);
      const double share = ink.share[static_cast<std::size_t>(y * ink.width + x)];
      const bool in_mask = inside(c, mask);
      const double edge = distance_to_outline(c, mask);
      if (!in_mask && edge > 1.0 / dpi && share > 0.05 && ++left_over <= 3) {
        ADD_FAILURE() << "ink " << share << " left outside the mask at " << c.x << ", " << c.y << " in";
      }
      if (in_mask && edge > tolerance_in) {
        ++dots;
        inked += share;
      }
    }
  }
  EXPECT_EQ(left_over, 0);
  ASSERT_GT(dots, 0);
  // Half of the pattern's cells are black.
  EXPECT_GE(inked / dots, 0.35);
  EXPECT_LE(inked / dots, 0.65);
}

// The text runs of one HP-GL/2 job's page, in the order set.
std::vector<preview::TextRun> label_runs(const std::string& hpgl) {
  const preview::Interpretation r = pcl(esc + "E" + esc + "%0B" + hpgl + esc + "%0A\f");
  if (r.pages.size() != 1) return {};
  return r.pages[0].runs;
}

TEST(Hpgl, LabelsInOutlineFontsArePlacedByTheBoxThePrinterMeasures) {
  // 20 point Univers (drawn sans-serif): an em of 1000/6 sheet units.
  const std::string font = "IN;SP1;SD1,21,2,1,4,20,7,4148;AD1,21,2,1,4,40,7,4148;";
  const double em = 20 * 600.0 / 72;
  const std::string ref = "PU2032,3048;LBH" + etx;  // LO 1: the baseline's start at the pen
  const std::string at_pen = "PU2032,3048;";
  struct Case {
    const char* name;
    std::string hpgl;
    std::vector<double> dx;  // each later run against the first (the reference), sheet units
    std::vector<double> dy;
  };
  const double h_advance = preview::advance_em(preview::Typeface::sans, {}, U'H') * em;
  const std::vector<Case> cases = {
      {"a vertical label steps 0.9 of the em down, its last letter on the pen", "DV1;" + at_pen + "LBHHH" + etx,
       {0, 0, 0}, {-1.8 * em, -0.9 * em, 0}},
      {"upward, the first letter on the pen", "DV3;" + at_pen + "LBHH" + etx, {0, 0}, {0, -0.9 * em}},
      {"LO 3 puts the letters' top, 3/4 of the em, at the pen", "LO3;" + at_pen + "LBH" + etx, {0}, {0.75 * em}},
      {"LO 13 a third of that further off both ways", "LO13;" + at_pen + "LBH" + etx, {0.25 * em}, {em}},
      {"LO 3 on a vertical path: 3/4 of 3/4 of the em for each letter after the first",
       "DV3;LO3;" + at_pen + "LBHHH" + etx, {0, 0, 0}, {1.125 * em, 0.225 * em, -0.675 * em}},
      {"LO 2 with both fonts: one baseline, half of the larger letters' height below the pen; the alternate "
       "font starts where the standard one ends",
       "LO2;" + at_pen + "LBH\x0eH\x0f" + etx, {0, h_advance}, {0.75 * em, 0.75 * em}},
      {"DI 1,1: the letters follow one another at 45 degrees", "DI1,1;" + at_pen + "LBHH" + etx,
       {0, h_advance / std::numbers::sqrt2}, {0, -h_advance / std::numbers::sqrt2}},
      {"LO 4: the pen stays where it was, the next label centred on it too", "LO4;" + at_pen + "LBH" + etx + "LBH" + etx,
       {-h_advance / 2, -h_advance / 2}, {0, 0}},
  };
  // Not drawn at the nearest quarter turn: turned as the label is.
  const std::vector<preview::TextRun> turned = label_runs(font + "DI1,1;LBH" + etx + "DI-1,2;LBH" + etx);
  ASSERT_EQ(turned.size(), 2u);
  EXPECT_EQ(turned[0].direction, 45);
  EXPECT_EQ(turned[1].direction, 117);  // atan2(2, -1)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<preview::TextRun> runs = label_runs(font + ref + c.hpgl);
    ASSERT_EQ(runs.size(), c.dx.size() + 1);
    for (std::size_t i = 0; i < c.dx.size(); ++i) {
      EXPECT_NEAR(runs[i + 1].x - runs[0].x, c.dx[i], 1.5) << "run " << i + 1;
      EXPECT_NEAR(runs[i + 1].baseline - runs[0].baseline, c.dy[i], 1.5) << "run " << i + 1;
    }
  }
}

TEST(Hpgl, MathSymbolSetAndLightWeightsAreTheFontsThePrinterPicks) {
  // Math-8 (8M, kind 1 value 269) in a label and in PCL text.
  const std::vector<preview::TextRun> math = label_runs("IN;SP1;SD1,269,2,1,4,20,7,4148;PU1016,1016;LB!$'" + etx);
  ASSERT_EQ(math.size(), 3u);
  EXPECT_EQ(math[0].text, U"\u221A");
  EXPECT_EQ(math[1].text, U"\u221E");
  EXPECT_EQ(math[2].text, U"\u2032");
  const preview::Interpretation text = pcl(esc + "E" + esc + "(8M" + esc + "(s1p12v0s0b4148T!a" + "\f");
  ASSERT_EQ(text.pages.size(), 1u);
  ASSERT_EQ(text.pages[0].runs.size(), 2u);
  EXPECT_EQ(text.pages[0].runs[0].text, U"\u221A");
  EXPECT_EQ(text.pages[0].runs[1].text, U"\u03B1");
  // Laid out in the printer's widths, not the faces': measured on pcl6's
  // resident CG Times, Math-8's radical is 0.722 of the em (Liberation
  // Serif's 0.549), its space 0.295 (0.25); 12 point, an em of 100 units.
  const preview::Interpretation serif = pcl(esc + "E" + esc + "(8M" + esc + "(s1p12v0s0b4101T!  a" + "\f");
  ASSERT_EQ(serif.pages.size(), 1u);
  ASSERT_FALSE(serif.pages[0].runs.empty());
  EXPECT_EQ(serif.pages[0].runs.back().text, U"\u03B1");
  EXPECT_NEAR(serif.pages[0].runs.back().x - serif.pages[0].runs.front().x, 0.722 * 100 + 2 * 0.295 * 100, 1.5);
  // A stroke weight below medium, which no sans-serif family has, is the
  // light serif whatever the typeface; medium Univers stays sans-serif.
  const std::vector<preview::TextRun> light = label_runs("IN;SP1;SD1,21,2,1,4,20,6,-3,7,4148;LBH" + etx +
                                                         "SD1,21,2,1,4,20,6,0,7,4148;LBH" + etx);
  ASSERT_EQ(light.size(), 2u);
  EXPECT_EQ(light[0].face, preview::Typeface::serif);
  EXPECT_EQ(light[1].face, preview::Typeface::sans);
  const preview::Interpretation pcl_light = pcl(esc + "E" + esc + "(s1p12v0s-3b4148TH" + "\f");
  ASSERT_EQ(pcl_light.pages.size(), 1u);
  ASSERT_EQ(pcl_light.pages[0].runs.size(), 1u);
  EXPECT_EQ(pcl_light.pages[0].runs[0].face, preview::Typeface::serif);
}

// The colour of the picture at `p`, 0xRRGGBB.
std::uint32_t colour_at(const preview::Image& image, In p) {
  const int x = static_cast<int>(std::floor(p.x * image.dots_per_inch_x));
  const int y = static_cast<int>(std::floor(p.y * image.dots_per_inch_y));
  std::uint32_t v = 0;
  std::memcpy(&v, image.colour.data() + static_cast<std::size_t>(y) * image.colour_stride + static_cast<std::size_t>(x) * 4, 4);
  return v & 0xFFFFFF;
}

In middle_of(const Segment& s) { return {(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2}; }

// A netpbm picture's header (`kind` "P5" or "P6"): its width, height and
// where its pixels start; none when it is not one.
struct NetpbmHeader {
  long width = 0;
  long height = 0;
  std::size_t start = 0;
};
std::optional<NetpbmHeader> netpbm_header(const std::string& data, const char* kind) {
  // P5 or P6, width, height, maximum, apart by blanks and comments.
  std::vector<long> fields;
  std::size_t i = 2;
  while (fields.size() < 3 && i < data.size()) {
    if (data[i] == '#') {
      while (i < data.size() && data[i] != '\n') ++i;
    } else if (std::isdigit(static_cast<unsigned char>(data[i]))) {
      long v = 0;
      while (i < data.size() && std::isdigit(static_cast<unsigned char>(data[i]))) v = v * 10 + (data[i++] - '0');
      fields.push_back(v);
      continue;
    }
    ++i;
  }
  if (data.rfind(kind, 0) != 0 || fields.size() < 3) return std::nullopt;
  return NetpbmHeader{fields[0], fields[1], i + 1};
}

// The colour at `p` of a PPM (P6) of `dpi` per inch, 0xRRGGBB; none
// outside it or when it cannot be read.
std::optional<std::uint32_t> ppm_colour_at(const std::string& ppm, In p) {
  const std::optional<NetpbmHeader> h = netpbm_header(ppm, "P6");
  if (!h) return std::nullopt;
  const long x = std::lround(std::floor(p.x * dpi));
  const long y = std::lround(std::floor(p.y * dpi));
  if (x < 0 || y < 0 || x >= h->width || y >= h->height) return std::nullopt;
  const std::size_t at = h->start + static_cast<std::size_t>(y * h->width + x) * 3;
  if (at + 2 >= ppm.size()) return std::nullopt;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(ppm[at])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(ppm[at + 1])) << 8 |
         static_cast<unsigned char>(ppm[at + 2]);
}

TEST(Hpgl, PensDrawInTheirColours) {
  for (const Plot& plot : plots()) {
    SCOPED_TRACE(plot.name);
    const preview::Interpretation r = pcl(job_of(plot));
    ASSERT_EQ(r.pages.size(), 1u);
    const preview::Image image = preview::render_paper(r.pages[0], dpi);
    if (plot.colour == 0 || plot.colour == 0xFFFFFF) {
      EXPECT_TRUE(image.colour.empty()) << "a page in black and white is a grey picture";
      for (const In& p : plot.letters) {
        const int x = static_cast<int>(std::floor(p.x * dpi));
        const int y = static_cast<int>(std::floor(p.y * dpi));
        EXPECT_EQ(image.at(x, y) >= 128, plot.colour == 0) << "the letters at " << p.x << ", " << p.y << " in";
      }
      // Black letters are plain text, which a PDF keeps as it stands.
      if (plot.colour == 0) {
        for (const preview::TextRun& run : r.pages[0].runs) EXPECT_EQ(run.ink, 0u);
      }
      continue;
    }
    ASSERT_FALSE(image.colour.empty());
    for (const Segment& s : plot.lines) EXPECT_EQ(colour_at(image, middle_of(s)), plot.colour);
    for (const In& p : plot.letters) EXPECT_EQ(colour_at(image, p), plot.colour) << p.x << ", " << p.y << " in";
    // The paper round the lines stays white.
    EXPECT_EQ(colour_at(image, plu(500, 3000)), 0xFFFFFFu);
  }
}

TEST(Hpgl, ALineGoesOnInItsTypeAndPatternAfterPclInterruptsIt) {
  // A dashed line in a user-defined pattern, a PCL sequence in the middle
  // of it: the second stroke has the first one's dashes and cells.
  const std::string job = esc + "E" + esc + "&l26A" + user_pattern(5, 100, stripes) + esc +
                          "%0BIN;SP1;PW2;LT2;SV22,5;PU1016,1016;PD2032,1016;" + esc + "*p0x0Y" + "PD2032,2032;" + esc +
                          "%0A";
  const preview::Interpretation r = pcl(job);
  ASSERT_EQ(r.pages.size(), 1u);
  ASSERT_EQ(r.pages[0].paths.size(), 2u);
  const preview::Path& first = r.pages[0].paths[0];
  const preview::Path& second = r.pages[0].paths[1];
  EXPECT_FALSE(first.dashes.empty());
  EXPECT_EQ(second.dashes, first.dashes);
  EXPECT_EQ(first.tile.cells.size(), 64u);
  EXPECT_EQ(second.tile, first.tile);
}

TEST(Hpgl, PxorDTurnsThePagesPrimariesOverUnderAColouredPen) {
  // A black box, then a red one through MC 1,90 half over it and half on
  // the paper: each primary of the page turned over where red has it.
  const std::uint32_t red = 0xFF0000;
  const std::string job = esc + "E" + esc + "&l26A" + esc + "%0BIN;SP1;PU1016,1016;RA3048,2032;MC1,90;SP2;PU2032,1016;RA4064,2032;" + esc + "%0A";
  const preview::Interpretation r = pcl(job);
  ASSERT_EQ(r.pages.size(), 1u);
  const preview::Image image = preview::render_paper(r.pages[0], dpi);
  ASSERT_FALSE(image.colour.empty());
  EXPECT_EQ(colour_at(image, plu(1524, 1524)), 0x000000u) << "the black box alone";
  EXPECT_EQ(colour_at(image, plu(2540, 1524)), red ^ 0x000000u) << "red over black";
  EXPECT_EQ(colour_at(image, plu(3556, 1524)), red ^ 0xFFFFFFu) << "red over the paper";
}

TEST(Hpgl, PatternsAreLaidFromTheAnchorCornerTurnedWithThePlot) {
  // A pattern filling a box (or a line): every printer dot well inside it
  // is the pattern's pixel at its distance from the anchor corner, counted
  // down the page from the pattern's top row, the pattern turned with the
  // plot (RO) about the corner: a quarter turn counter-clockwise takes
  // the pixel at (x, y) to (y, -1 - x).
  // An L of one row and one column in 8 by 8 pixels at 300 per inch.
  const std::vector<std::uint8_t> ell = {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
  const auto ell_dot = [&](int i, int j) { return (ell[static_cast<std::size_t>(j)] & (0x80 >> i)) != 0; };
  // The printer's cross-hatches, lines 2 dots wide through the middle of
  // a cell of 16: 1 across, 2 down.
  const auto across = [](int, int j) { return j == 7 || j == 8; };
  const auto down = [](int i, int) { return i == 7 || i == 8; };
  // The frame's corners in 1/600 inch from the sheet's: left 142, right
  // 4819, top 300, bottom 6716. AC 127 plu (75/600 inch) from the right
  // edge keeps the anchor on the printer's dots.
  struct Case {
    const char* name;
    std::string hpgl;
    In anchor;
    int turn;
    In from;  // the box, from its top left to its bottom right
    In to;
    int period;  // dots
    std::function<bool(int, int)> dot;
  };
  const Case cases[] = {
      {"FT 22 from the plotter's origin", "IN;SP1;FT22,3;PU1016,1016;RA3048,2032;", {142 / 600.0, 6716 / 600.0}, 0,
       plu(1016, 2032), plu(3048, 1016), 8, ell_dot},
      {"FT 22 turned with RO 180", "IN;RO180;IP;SP1;AC127,0;FT22,3;PU1016,1016;RA3048,2032;",
       {4744 / 600.0, 300 / 600.0}, 180, {3019 / 600.0, 900 / 600.0}, {4219 / 600.0, 1500 / 600.0}, 8, ell_dot},
      {"FT 21 turned with RO 90", "IN;RO90;IP;SP1;AC0,127;FT21,1;PU1016,1016;RA3048,2032;",
       {4744 / 600.0, 6716 / 600.0}, 90, {3619 / 600.0, 4916 / 600.0}, {4219 / 600.0, 6116 / 600.0}, 16, across},
      {"SV 21 turned with RO 270", "IN;RO270;IP;SP1;PW10;SV21,2;PU1016,2032;PD3048,2032;", {142 / 600.0, 300 / 600.0},
       270, {1224 / 600.0, 900 / 600.0}, {1460 / 600.0, 2100 / 600.0}, 16, down},
  };
  const int per_inch = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job = esc + "E" + esc + "&l26A" + user_pattern(3, 300, ell) + esc + "%0B" + c.hpgl + esc + "%0A";
    const preview::Interpretation r = pcl(job);
    ASSERT_EQ(r.pages.size(), 1u);
    const preview::Image image = preview::render_paper(r.pages[0], per_inch);
    const int ax = static_cast<int>(std::lround(c.anchor.x * per_inch));
    const int ay = static_cast<int>(std::lround(c.anchor.y * per_inch));
    const auto wrap = [&](int v) { return (v % c.period + c.period) % c.period; };
    int checked = 0;
    int wrong = 0;
    std::string first_wrong;
    for (double y = c.from.y + 0.05; y < c.to.y - 0.05; y += 1.0 / per_inch) {
      for (double x = c.from.x + 0.05; x < c.to.x - 0.05; x += 1.0 / per_inch) {
        const int px = static_cast<int>(std::floor(x * per_inch));
        const int py = static_cast<int>(std::floor(y * per_inch));
        const int dx = px - ax;
        const int dy = py - ay;
        // The pattern's pixel the turn brings to this dot.
        const auto [i, j] = c.turn == 90    ? std::pair{-1 - dy, dx}
                            : c.turn == 180 ? std::pair{-1 - dx, -1 - dy}
                            : c.turn == 270 ? std::pair{dy, -1 - dx}
                                            : std::pair{dx, dy};
        if ((image.at(px, py) >= 128) != c.dot(wrap(i), wrap(j)) && wrong++ == 0) {
          first_wrong = std::to_string(px) + ", " + std::to_string(py);
        }
        ++checked;
      }
    }
    EXPECT_EQ(wrong, 0) << "dots unlike the pattern's, the first at " << first_wrong;
    EXPECT_GT(checked, 10000);
    if (c.period != 8) continue;
    // The page holds the pattern as its cells, 1/300 inch each.
    ASSERT_EQ(r.pages[0].paths.size(), 1u);
    const preview::Tile& tile = r.pages[0].paths[0].tile;
    EXPECT_EQ(tile.width, 8);
    EXPECT_EQ(tile.height, 8);
    EXPECT_EQ(tile.cell_w, 2);
    EXPECT_EQ(tile.cell_h, 2);
  }
}

TEST(Hpgl, StateIsKeptAcrossSwitchesAndPclBetweenRuns) {
  // The pen, its width and the line type stay from one HP-GL/2 run to the
  // next; PCL in between prints as PCL; a reset sets HP-GL/2 back.
  const std::string data = esc + "E" + esc + "&l26A" + esc + "%0BIN;SP1;PW1;PU1016,1016;" + esc + "%0A" + "Text" +
                           esc + "%0BPD2032,1016;" + esc + "*p0x0Y" + "PD2032,2032;" + esc + "%0A";
  const preview::Interpretation r = pcl(data);
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.pages.size(), 1u);
  const preview::Page& page = r.pages[0];
  ASSERT_EQ(page.runs.size(), 1u);
  EXPECT_EQ(page.runs[0].text, U"Text");
  ASSERT_EQ(page.paths.size(), 2u) << "a PCL sequence ends the stroke it interrupts";
  const auto units = [](double in) { return static_cast<std::int32_t>(std::lround(in * 600)); };
  const preview::Path& first = page.paths[0];
  EXPECT_EQ(first.pen_width, units(1 * mm));
  ASSERT_EQ(first.points.size(), 2u);
  EXPECT_EQ(first.points[0].x, units(plu(1016, 1016).x) - 142);
  EXPECT_EQ(first.points[0].y, units(plu(1016, 1016).y) - 100);
  EXPECT_EQ(first.points[1].x, units(plu(2032, 1016).x) - 142);
  EXPECT_EQ(page.paths[1].points.back().y, units(plu(2032, 2032).y) - 100);

  const preview::Interpretation again =
      pcl(data + esc + "E" + esc + "%0BSP1;PU1016,1016;PD2032,1016;" + esc + "%0A");
  ASSERT_EQ(again.pages.size(), 2u);
  ASSERT_EQ(again.pages[1].paths.size(), 1u);
  EXPECT_EQ(again.pages[1].paths[0].pen_width, units(0.35 * mm)) << "a reset brings the default pen back";

  // ESC % 1 B takes the pen to the cursor (2 inches across, 2 below the
  // top margin), ESC % 1 A the cursor to the pen, an inch further on.
  const preview::Interpretation handed = pcl(esc + "E" + esc + "&l26A" + esc + "*p600x600Y" + esc + "%1BPR;PU1016,0;" +
                                             esc + "%1A" + "X");
  ASSERT_EQ(handed.pages.size(), 1u);
  ASSERT_EQ(handed.pages[0].runs.size(), 1u);
  EXPECT_EQ(handed.pages[0].runs[0].x, 1800);
  EXPECT_EQ(handed.pages[0].runs[0].baseline, 300 + 1200 - 100);
}

TEST(Hpgl, CommandsNotDrawnAreSkippedBySyntaxAndNamedOnce) {
  // CO carries a quoted comment, BL a label up to the terminator; QL and
  // VS numbers. None of their bytes is taken for a command.
  const std::string data = esc + "E" + esc + "%0BIN;SP1;CO\"PD0,0,9000,9000;\";BLPD0,0,9000,9000;" + etx +
                           "QL100;VS10,1;QL;PU1016,1016;PD2032,1016;" + esc + "%0A";
  const preview::Interpretation r = pcl(data);
  ASSERT_FALSE(r.error);
  std::vector<std::string> notes;
  for (const preview::DataError& n : r.notices) notes.push_back(n.message);
  EXPECT_EQ(notes, (std::vector<std::string>{"HP-GL/2 CO is not drawn", "HP-GL/2 BL is not drawn",
                                             "HP-GL/2 QL is not drawn", "HP-GL/2 VS is not drawn"}));
  ASSERT_EQ(r.pages.size(), 1u);
  ASSERT_EQ(r.pages[0].paths.size(), 1u);
  EXPECT_EQ(r.pages[0].paths[0].points.size(), 2u);
}

// GhostPCL, where it is found.
std::optional<std::string> pcl6() {
  if (const char* named = std::getenv("SURVEYX_PCL6"); named != nullptr && *named != 0) return std::string(named);
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string dirs = path;
  for (std::size_t from = 0; from <= dirs.size();) {
    const std::size_t to = std::min(dirs.find(':', from), dirs.size());
    for (const char* name : {"pcl6", "gpcl6"}) {
      const std::filesystem::path p = std::filesystem::path(dirs.substr(from, to - from)) / name;
      std::error_code ec;
      if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    from = to + 1;
  }
  return std::nullopt;
}

// The 1/50-inch cells that hold at least half a pixel's worth of ink: a
// shaded area painted coarser than the printer's dots is grey, not dots.
std::set<std::pair<int, int>> cells_of(const Ink& ink) {
  std::map<std::pair<int, int>, double> held;
  for (int y = 0; y < ink.height; ++y) {
    for (int x = 0; x < ink.width; ++x) {
      const double share = ink.share[static_cast<std::size_t>(y * ink.width + x)];
      if (share > 0) held[{x * 50 / dpi, y * 50 / dpi}] += share;
    }
  }
  std::set<std::pair<int, int>> cells;
  for (const auto& [cell, share] : held) {
    if (share >= 0.5) cells.insert(cell);
  }
  return cells;
}

// The ink of a PGM of `dpi` per inch (none when it cannot be read).
Ink ink_of_pgm(const std::string& pgm) {
  const std::optional<NetpbmHeader> header = netpbm_header(pgm, "P5");
  if (!header) return Ink{};
  const auto w = static_cast<int>(header->width);
  const auto h = static_cast<int>(header->height);
  const std::size_t start = header->start;
  if (pgm.size() < start + static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return Ink{};
  const auto size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  Ink ink{w, h, std::vector<bool>(size), std::vector<double>(size)};
  for (std::size_t k = 0; k < size; ++k) {
    const auto v = static_cast<unsigned char>(pgm[start + k]);
    ink.dots[k] = v < 128;
    ink.share[k] = (255 - v) / 255.0;
  }
  return ink;
}

// The cells of 1/50 inch that hold ink, in a PGM of `dpi` per inch.
std::set<std::pair<int, int>> cells_of_pgm(const std::string& pgm) { return cells_of(ink_of_pgm(pgm)); }

// The ink turned a quarter counter-clockwise: a landscape page as it
// reads, the way its sheet stands in the printer.
Ink quarter_turned(const Ink& ink) {
  Ink t{ink.height, ink.width, std::vector<bool>(ink.dots.size()), std::vector<double>(ink.share.size())};
  for (int y = 0; y < t.height; ++y) {
    for (int x = 0; x < t.width; ++x) {
      const auto from = static_cast<std::size_t>(x * ink.width + (ink.width - 1 - y));
      const auto to = static_cast<std::size_t>(y * t.width + x);
      t.dots[to] = ink.dots[from];
      t.share[to] = ink.share[from];
    }
  }
  return t;
}


// The share of the cells of `a` with a cell of `b` at most one cell away.
double near_share(const std::set<std::pair<int, int>>& a, const std::set<std::pair<int, int>>& b) {
  if (a.empty()) return b.empty() ? 1 : 0;
  int near = 0;
  for (const auto& [x, y] : a) {
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy) {
      for (int dx = -1; dx <= 1 && !found; ++dx) found = b.count({x + dx, y + dy}) > 0;
    }
    near += found ? 1 : 0;
  }
  return static_cast<double>(near) / static_cast<double>(a.size());
}

TEST(Hpgl, PdfKeepsThePlotsAsVectors) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftoppm (Debian: poppler-utils)";
  ScratchDir dir;
  for (const Plot& plot : plots()) {
    SCOPED_TRACE(plot.name);
    const std::string job = job_of(plot);
    const preview::PdfPrint print = preview::print_to_pdf(as_bytes(job), preview::Paper::a4);
    ASSERT_EQ(print.pages, 1u);
    const std::string pdf(print.pdf.begin(), print.pdf.end());
    // No line or fill is painted as a picture; a shade's only picture is
    // the printer's cell of 16 by 16 dots its pattern repeats, a user
    // pattern's its own cells.
    for (std::size_t at = pdf.find("/Subtype /Image"); at != std::string::npos; at = pdf.find("/Subtype /Image", at + 1)) {
      const std::string dictionary = pdf.substr(at, pdf.find(">>", at) - at);
      EXPECT_NE(dictionary.find("/Width " + std::to_string(plot.pattern_cells)), std::string::npos) << dictionary;
    }
    write_file(dir / "plot.pdf", pdf);
    const std::string cmd = "pdftoppm -gray -r " + std::to_string(dpi) + " -singlefile " +
                            shell_quote((dir / "plot.pdf").string()) + " " + shell_quote((dir / "plot").string());
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto from_pdf = cells_of_pgm(slurp(dir / "plot.pgm"));
    const preview::Page page = pcl(job).pages.at(0);
    const auto painted = cells_of(ink_of(preview::render_paper(page, dpi)));
    EXPECT_GE(near_share(from_pdf, painted), 0.99);
    EXPECT_GE(near_share(painted, from_pdf), 0.99);
    // A label's letters are in their pen's colour in the PDF too, and
    // text a reader finds.
    if (plot.letters.empty()) continue;
    const std::string in_colour = "pdftoppm -r " + std::to_string(dpi) + " -singlefile " +
                                  shell_quote((dir / "plot.pdf").string()) + " " + shell_quote((dir / "plot").string());
    ASSERT_EQ(std::system(in_colour.c_str()), 0);
    const std::string ppm = slurp(dir / "plot.ppm");
    for (const In& p : plot.letters) {
      EXPECT_EQ(ppm_colour_at(ppm, p), plot.colour) << "the PDF's colour at " << p.x << ", " << p.y << " in";
    }
    if (page.runs.empty() || !have_pdftotext()) continue;
    const std::optional<std::string> text = pdftotext(dir, print.pdf, "-raw");
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find('H'), std::string::npos) << *text;
  }
}

// Stick-font labels go into a PDF as letters of a font drawn with the pen
// (text a reader finds), laying the ink the pen's strokes lay: turned,
// sized unevenly, in a pen's colour and width, and in a picture frame
// scaled unevenly, where a letter turned to 45 degrees is slanted and no
// font's round pen could draw it.
TEST(Hpgl, StickLabelsAreTextOfThePdfWhereThePenLaysThem) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftoppm (Debian: poppler-utils)";
  if (!have_pdftotext()) GTEST_SKIP() << "no pdftotext (Debian: poppler-utils)";
  struct Case {
    const char* name;
    std::string pcl;
    std::string hpgl;
    const char* text;  // what pdftotext finds, when the letters are text
  };
  const std::vector<Case> cases = {
      {"plain", "", "IN;SP1;PU1016,1016;LBQ10 AB" + etx, "Q10AB"},
      {"turned", "", "IN;SP1;DI1,1;PU1016,1016;LBQ7" + etx, "Q7"},
      {"sized unevenly, in a wide red pen", "", "IN;SP2;PW1;SI0.8,0.3;PU1016,1016;LBWIDE" + etx, "WIDE"},
      {"two lines", "", "IN;SP1;PU1016,2032;LBUP\r\nDOWN" + etx, "UPDOWN"},
      {"in a frame scaled unevenly, turned", esc + "*c3000x3000Y" + esc + "*c5k10L",
       "IN;SP1;PW2;SI2,2;DI1,1;PU1016,1016;LBZZ" + etx, nullptr},
  };
  ScratchDir dir;
  // The page as a PDF, rasterized by poppler.
  const auto pdf_of = [&](const preview::Page& page) {
    std::vector<std::uint8_t> pdf;
    preview::PdfStream stream([&](std::span<const std::uint8_t> bytes) {
      pdf.insert(pdf.end(), bytes.begin(), bytes.end());
      return true;
    });
    EXPECT_TRUE(stream.add(page));
    EXPECT_TRUE(stream.finish());
    return pdf;
  };
  const auto ink_of_pdf = [&](const std::vector<std::uint8_t>& pdf, int per_inch) {
    write_file(dir / "label.pdf", std::string(pdf.begin(), pdf.end()));
    const std::string cmd = "pdftoppm -gray -r " + std::to_string(per_inch) + " -singlefile " +
                            shell_quote((dir / "label.pdf").string()) + " " + shell_quote((dir / "label").string());
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return ink_of_pgm(slurp(dir / "label.pgm"));
  };
  const auto total = [](const Ink& ink) { return std::accumulate(ink.share.begin(), ink.share.end(), 0.0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job = esc + "E" + esc + "&l26A" + c.pcl + esc + "%0B" + c.hpgl + esc + "%0A" + "\f";
    const preview::Page page = pcl(job).pages.at(0);
    const std::vector<std::uint8_t> pdf = pdf_of(page);
    // The same page with the letters only as the pen's strokes.
    preview::Page stroked = page;
    for (preview::Path& p : stroked.paths) p.letters.clear();
    const auto cells = cells_of(ink_of_pdf(pdf, dpi));
    const auto painted = cells_of(ink_of(preview::render_paper(page, dpi)));
    ASSERT_FALSE(painted.empty());
    EXPECT_GE(near_share(cells, painted), 0.99);
    EXPECT_GE(near_share(painted, cells), 0.99);
    // As much ink as the strokes: the pen as wide along every one. (At a
    // printer's resolution: at 100 dpi poppler draws a Type 3 font's thin
    // strokes thinner than a path's, which it widens to whole pixels.)
    const double ink = total(ink_of_pdf(pdf, 300));
    const double stroked_ink = total(ink_of_pdf(pdf_of(stroked), 300));
    EXPECT_NEAR(ink, stroked_ink, 0.03 * stroked_ink);
    // pdftotext breaks a turned line at each letter: the letters are
    // compared without blanks.
    const std::optional<std::string> text = pdftotext(dir, pdf, "-raw");
    ASSERT_TRUE(text.has_value());
    std::string letters = *text;
    std::erase_if(letters, [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; });
    if (c.text != nullptr) {
      EXPECT_NE(letters.find(c.text), std::string::npos) << *text;
    }
  }
}

TEST(Hpgl, PlotsAgreeWithPcl6) {
  const std::optional<std::string> peer = pcl6();
  if (!peer) GTEST_SKIP() << "no pcl6 or gpcl6 on PATH and no SURVEYX_PCL6: nothing to compare with";
  ScratchDir dir;
  for (const Plot& plot : plots()) {
    SCOPED_TRACE(plot.name);
    const std::string job = job_of(plot);
    write_file(dir / "job.pcl", job);
    const std::string cmd = shell_quote(*peer) + " -q -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r" + std::to_string(dpi) +
                            " -o " + shell_quote((dir / "peer.pgm").string()) + " " +
                            shell_quote((dir / "job.pcl").string()) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const Ink peer_ink = ink_of_pgm(slurp(dir / "peer.pgm"));
    const auto theirs = cells_of(peer_ink);
    const preview::Interpretation r = pcl(job);
    ASSERT_EQ(r.pages.size(), 1u);
    Ink own = ink_of(preview::render_paper(r.pages[0], dpi));
    // pcl6 gives a landscape page as its sheet stands, the logical page
    // turned a quarter counter-clockwise on it.
    if ((own.width > own.height) != (peer_ink.width > peer_ink.height)) own = quarter_turned(own);
    const auto ours = cells_of(own);
    ASSERT_FALSE(theirs.empty());
    EXPECT_GE(near_share(ours, theirs), 0.99) << "our ink where pcl6 has none";
    EXPECT_GE(near_share(theirs, ours), 0.99) << "pcl6's ink where we have none";
    // The colour of the lines and letters, on a colour device.
    std::vector<In> coloured = plot.letters;
    if (!plot.lines.empty() && plot.lines.front().width >= 1 * mm) {
      for (const Segment& s : plot.lines) coloured.push_back(middle_of(s));
    }
    if (coloured.empty()) continue;
    const std::string colour = shell_quote(*peer) + " -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r" + std::to_string(dpi) +
                               " -o " + shell_quote((dir / "peer.ppm").string()) + " " +
                               shell_quote((dir / "job.pcl").string()) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(colour.c_str()), 0) << colour;
    const std::string ppm = slurp(dir / "peer.ppm");
    for (const In& m : coloured) {
      EXPECT_EQ(ppm_colour_at(ppm, m), plot.colour) << "pcl6's colour at " << m.x << ", " << m.y << " in";
    }
  }
}

}  // namespace
