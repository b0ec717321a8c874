// HP-GL/2: the state the plotter language keeps, one record, kept by the
// PCL printer across every switch into HP-GL/2 and back (ESC % B, ESC % A)
// as a LaserJet keeps it: the picture frame's scaling, P1 and P2, the
// user units, the pen and where it is, line and fill attributes, the
// polygon buffer, the labels' font and direction. IN (hpgl_config.cpp)
// sets it back; a PCL reset or a new picture frame does so too.
//
// Units: positions are kept in plotter units (plu) of 1/1016 inch (0.025
// mm) in the plotter's own axes (x to the right, y up from the picture
// frame's lower left corner, turned by RO); lines are put on the page in
// the sheet's units (1/600 inch) as they are drawn, as the printer
// rasterises them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pages/colours.h"
#include "pages/page.h"

namespace preview::hpgl {

constexpr double plu_per_inch = 1016;
constexpr double plu_per_mm = 40;
constexpr double page_units_per_inch = 600;
constexpr double default_pen_width_mm = 0.35;
constexpr std::uint8_t etx = 0x03;

struct Vec {
  double x = 0;
  double y = 0;
};

// A length on the page in whole sheet units. Points are kept within 2^22
// units (about 7,000 inches) of the page: far enough that nothing on it
// moves, near enough for the painter's fixed-point coordinates.
inline std::int32_t page_unit(double v) {
  constexpr double limit = 1 << 22;
  return static_cast<std::int32_t>(std::isfinite(v) ? std::clamp(std::round(v), -limit, limit) : 0);
}
inline PathPoint page_point(Vec page, bool starts) { return PathPoint{page_unit(page.x), page_unit(page.y), starts}; }

// The picture frame on the page, in 1/600 inch from the top left of the
// printable area, and the plot size HP-GL/2 is scaled to fit in it
// (ESC * c K, L: 0 for the frame's own size).
struct Frame {
  double left = 0;
  double top = 0;
  double width = 1;
  double height = 1;
  double plot_width = 0;  // 1/600 inch
  double plot_height = 0;
  // The logical page is turned a quarter on the sheet (landscape, ESC & l
  // 1 O or 3 O). The printer lays the lines of a hatch (FT 3, 4) at their
  // angle on the sheet, not on the logical page.
  bool landscape = false;
};

enum class Scaling { none, anisotropic, isotropic, point_factor };

// The fill type of FT: 1 and 2 solid, 3 hatch, 4 cross-hatch, 10
// shading, 11 a pattern of RF, 21 a PCL cross-hatch pattern, 22 a PCL
// user-defined pattern. The screen of SV: 0 solid, 1 shading, 2 RF, 21
// and 22 as for FT.
struct FillType {
  int type = 1;
  double spacing = 0;  // plu for hatch; 0 is 1 % of the P1-P2 diagonal
  double angle = 0;
  int level = 50;  // shading percent, the PCL pattern 1 to 6, the RF index or the pattern's ID
};

// A fill pattern of RF: width by height cells, each a pen number (0
// white, laid only when opaque).
struct RasterFill {
  int width = 0;
  int height = 0;
  std::vector<int> pens;
};

struct LabelFont {
  int symbol_set = 277;  // Roman-8
  bool proportional = false;
  double pitch = 9;     // characters an inch
  double height = 11.5;  // points
  int posture = 0;
  int weight = 0;
  int typeface = 48;  // the stick font
};

struct HpglState {
  // Scaling and the plotter's axes.
  Frame frame_;
  int rotation_ = 0;  // RO: 0, 90, 180, 270 degrees counter-clockwise
  Vec p1_{};
  Vec p2_{};
  Scaling scaling_ = Scaling::none;
  double sc_[4] = {0, 1, 0, 1};  // xmin, xmax (or x factor), ymin, ymax (or y factor)
  double sc_left_ = 50;          // isotropic: where the plot sits in the leftover space, percent
  double sc_bottom_ = 50;
  bool window_set_ = false;  // IW: the soft clip window, in plu
  Vec window_min_{};
  Vec window_max_{};

  // The pen.
  Vec pen_{};  // plu
  bool pen_down_ = false;
  bool relative_ = false;
  int pen_number_ = 1;
  // The pens' colours: PCL's palette, which IN sets to HP-GL/2's eight
  // and NP, PC and CR change.
  Palette palette_ = Palette::monochrome();
  bool relative_widths_ = false;  // WU 1: widths in percent of the P1-P2 diagonal
  std::vector<double> widths_ = std::vector<double>(8, default_pen_width_mm);

  // Line and fill attributes.
  int line_type_ = 0;  // 0 solid; 1 to 8 the printer's patterns (negative: adaptive)
  bool line_solid_ = true;
  double pattern_length_ = 4;  // percent of the P1-P2 diagonal, or mm
  bool pattern_in_mm_ = false;
  int previous_line_type_ = 0;
  bool previous_solid_ = true;
  LineEnd ends_ = LineEnd::butt;
  LineJoin joins_ = LineJoin::mitre;
  double mitre_limit_ = 5;
  FillType fill_{};
  FillType screen_{0, 0, 0, 50};  // SV: lines in a shade or pattern
  Vec anchor_{};  // AC: where PCL patterns are laid from, plu
  bool transparent_ = true;
  // MC: the raster operation ink is put on the page with (ROP3, in the
  // printer's RGB terms, white 1), 252 the printer's own.
  int rop_ = 252;
  double chord_degrees_ = 5;
  // RF: the fill patterns by index.
  std::map<int, RasterFill> raster_fills_;
  // PCL's user-defined patterns (ESC * c W) by their IDs, which IN keeps.
  std::map<int, UserPattern> user_patterns_;

  // Polygon mode (PM 0 to PM 2) and its buffer, in page units.
  bool polygon_mode_ = false;
  bool subpolygon_closed_ = true;
  std::vector<PathPoint> polygon_;

  // Labels.
  std::uint8_t terminator_ = etx;
  bool print_terminator_ = false;
  LabelFont standard_{};
  LabelFont alternate_{};
  bool alternate_selected_ = false;
  double size_w_ = 0;  // SI or SR in cm or percent; 0 the font's own size
  double size_h_ = 0;
  bool size_relative_ = false;
  Vec direction_{1, 0};  // DI run, rise (DR: relative to P1-P2)
  bool direction_relative_ = false;
  int label_origin_ = 1;
  int text_path_ = 0;  // DV: 0 right, 1 down, 2 left, 3 up, against the label's direction
  bool line_feed_reversed_ = false;  // DV n,1: line feeds a quarter turn the other way
  double extra_space_ = 0;  // ES: added to each character's advance, in cells
  double extra_line_ = 0;   // and to each line feed
  bool transparent_data_ = false;  // TD 1: control bytes in labels are characters
  Vec carriage_{};  // where a CR in a label returns to, plu

  // The stroke being drawn, in page units, and the attributes it was
  // begun with: a change of pen or line type starts a new one.
  Path stroke_{};
  std::uint64_t style_version_ = 0;
  std::uint64_t stroke_version_ = ~std::uint64_t{0};

  // The commands not drawn, each named once a job.
  std::set<std::string> noted_;
};

}  // namespace preview::hpgl
