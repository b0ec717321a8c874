// The chart print read back by the preview: a chart drawn on each chart
// screen and printed by CHART_PRINT comes back, in the exact rendering, as
// the screen turned a quarter turn clockwise, dot for dot; damaged and cut
// copies of the same streams give an error or a picture, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "preview/interpret.h"
#include "preview/render.h"
#include "support/printed_chart.h"

namespace {

using namespace testing_support;
using preview::Paper;

struct PrinterSetting {
  const char* name;
  int mode;
  int density;
  double dots_per_inch_x;  // of the exact rendering
  double dots_per_inch_y;
};

void PrintTo(const PrinterSetting& p, std::ostream* os) { *os << p.name; }

constexpr PrinterSetting printer_settings[] = {
    {"dot_matrix_density_1", 0, 1, 120, 72},
    {"dot_matrix_density_2", 0, 2, 240, 72},
    {"page_printer", 2, 0, 75, 75},
};

// The screen as it was when printed: palette indexes, 0 unlit.
struct ScreenPixels {
  int width = 0;
  int height = 0;
  int printed_rows = 0;  // D
  std::vector<std::uint8_t> pixels;
  bool lit(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] != 0; }
};

// Whether the print has a dot at (row, column) of the exact rendering,
// counted from the top left of the printable area. Each screen column x is
// one row of dots, the top pin first; along it, the screen rows of the
// printed area from the lowest (j = 0, y = D - 1) upwards, each pixel k
// dots wide: on the dot-matrix printer k = 2 at density 1 and 4 else, twice
// that on a screen under 250 rows, and for k = 4 or 8 the first of its k
// dots only when the pixel before it on the line (below it on the screen)
// is lit too; on the page printer one dot, two on the short screen. The
// dot-matrix picture starts one pass (24/216 inch, 8 pin rows) down: the
// line feed of a pass comes before its picture.
bool expected_dot(const ScreenPixels& s, const PrinterSetting& p, int row, int column) {
  const bool short_screen = s.height < 250;
  const bool dot_matrix = p.mode == 0;
  const int k = dot_matrix ? (p.density == 1 ? 2 : 4) * (short_screen ? 2 : 1) : (short_screen ? 2 : 1);
  const int x = dot_matrix ? row - 8 : row;
  if (x < 0 || x >= s.width || column < 0) return false;
  const int j = column / k;
  if (j >= s.printed_rows) return false;
  const int y = s.printed_rows - 1 - j;
  if (!s.lit(x, y)) return false;
  const bool run_start = column % k == 0;
  return !dot_matrix || k == 2 || !run_start || (j > 0 && s.lit(x, y + 1));
}

// "" when every pixel of the rendering is as expected; else how many are
// not and where the first is.
std::string compare(const preview::Image& dots, const ScreenPixels& s, const PrinterSetting& p) {
  std::size_t wrong = 0;
  std::ostringstream first;
  for (int py = 0; py < dots.height; ++py) {
    for (int px = 0; px < dots.width; ++px) {
      const bool want = expected_dot(s, p, py - dots.origin_y, px - dots.origin_x);
      if ((dots.at(px, py) != 0) == want) continue;
      if (wrong++ == 0) {
        first << "first at row " << py - dots.origin_y << ", column " << px - dots.origin_x << " of the printable area ("
              << (want ? "missing" : "extra") << ")";
      }
    }
  }
  if (wrong == 0) return "";
  return std::to_string(wrong) + " pixels wrong, " + first.str();
}

using RoundTripCase = std::tuple<PrintedScreen, PrinterSetting>;

class ChartPrintReadBack : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ChartPrintReadBack, IsTheScreenTurnedClockwiseDotForDot) {
  const auto& [screen, printer] = GetParam();
  auto h = chart_drawn_on(screen.adapter);
  const gfx::Adapter& display = h->machine().display();
  ASSERT_EQ(display.info().width, screen.width);
  ASSERT_EQ(display.info().height, screen.height);
  const ScreenPixels s{screen.width, screen.height, screen.printed_rows,
                       std::vector<std::uint8_t>(display.pixels().begin(), display.pixels().end())};
  const auto lit = std::count_if(s.pixels.begin(), s.pixels.begin() + screen.width * screen.printed_rows,
                                 [](std::uint8_t p) { return p != 0; });
  ASSERT_GT(lit, 3000) << "the chart is on the screen";

  const std::vector<std::uint8_t> data = chart_print(*h, printer.mode, printer.density);
  for (const Paper paper : {Paper::a4, Paper::letter}) {
    SCOPED_TRACE(paper == Paper::a4 ? "A4" : "Letter");
    const preview::Interpretation r = preview::interpret(data, std::nullopt, paper);
    ASSERT_FALSE(r.error) << "byte " << r.error->offset << ": " << r.error->message;
    ASSERT_EQ(r.pages.size(), 1u);
    const preview::Image dots = preview::render_dots(r.pages[0]);
    EXPECT_EQ(dots.dots_per_inch_x, printer.dots_per_inch_x);
    EXPECT_EQ(dots.dots_per_inch_y, printer.dots_per_inch_y);
    EXPECT_EQ(compare(dots, s, printer), "");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreenAndPrinter, ChartPrintReadBack,
                         testing::Combine(testing::ValuesIn(printed_screens), testing::ValuesIn(printer_settings)),
                         [](const testing::TestParamInfo<RoundTripCase>& p) {
                           return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

}  // namespace
