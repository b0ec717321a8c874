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

#include "pages/interpret.h"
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
// line feed of a pass comes before its picture. The page printer's starts
// at the cursor's home: a LaserJet homes the cursor 1/2 inch plus 3/4 of a
// line (1/8 inch) below the top of the logical page, the sheet's top edge,
// which is 11/24 inch below the printable area: at 75 per inch the home is
// in row 46 (46 7/8) of the sheet, the printable area from row 12 (12 1/2),
// 34 rows down.
bool expected_dot(const ScreenPixels& s, const PrinterSetting& p, int row, int column) {
  const bool short_screen = s.height < 250;
  const bool dot_matrix = p.mode == 0;
  const int k = dot_matrix ? (p.density == 1 ? 2 : 4) * (short_screen ? 2 : 1) : (short_screen ? 2 : 1);
  const int x = dot_matrix ? row - 8 : row - 34;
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
        first << "first at row " << py - dots.origin_y << ", column " << px - dots.origin_x
              << " of the printable area (" << (want ? "missing" : "extra") << ")";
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

// The chart on the 640 x 200 screen printed for the page printer and then
// for the dot-matrix printer at density 1, one job after the other as in a
// printer file.
struct TwoJobs {
  std::vector<std::uint8_t> data;
  std::size_t second_job = 0;  // where the dot-matrix job starts
};

const TwoJobs& two_jobs() {
  static const TwoJobs jobs = [] {
    auto h = chart_drawn_on(gfx::AdapterKind::cga);
    TwoJobs j{chart_print(*h, 2, 0)};
    j.second_job = j.data.size();
    const std::vector<std::uint8_t> escp = chart_print(*h, 0, 1);
    j.data.insert(j.data.end(), escp.begin(), escp.end());
    return j;
  }();
  return jobs;
}

preview::Interpretation read_back(std::span<const std::uint8_t> data) {
  return preview::interpret(data, std::nullopt, Paper::a4);
}

TEST(DamagedChartPrint, ACutStreamGivesThePrintAsFarAsItCameAndAnErrorWhereItStops) {
  const TwoJobs& jobs = two_jobs();
  const preview::Interpretation whole = read_back(jobs.data);
  ASSERT_FALSE(whole.error) << whole.error->message;
  ASSERT_EQ(whole.pages.size(), 2u);
  // At every 97th byte of the first 97 raster rows (375 bytes each, so
  // that the cuts fall at every place in a row) and of the first 22
  // dot-matrix passes (745 bytes each when struck), and at every byte where
  // the second job starts. Every cut is read from the start of the file.
  std::vector<std::size_t> cuts;
  for (std::size_t cut = 1; cut < 97 * 375; cut += 97) cuts.push_back(cut);
  for (std::size_t cut = jobs.second_job + 1; cut < jobs.second_job + 22 * 745; cut += 97) cuts.push_back(cut);
  for (std::size_t cut = jobs.second_job - 8; cut < jobs.second_job + 40; ++cut) cuts.push_back(cut);
  std::size_t errors = 0;
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    const preview::Interpretation r = read_back(std::span(jobs.data).first(cut));
    if (r.error) {
      ++errors;
      EXPECT_LT(r.error->offset, cut);
      EXPECT_FALSE(r.error->message.empty());
    }
    // Whatever was read is the whole print's: the same sheets, the pages
    // before the last whole, and of the last the rows or passes down to
    // the cut, which come first in the order of the dots.
    ASSERT_LE(r.pages.size(), whole.pages.size());
    for (std::size_t i = 0; i < r.pages.size(); ++i) {
      const preview::Page& page = r.pages[i];
      const preview::Page& full = whole.pages[i];
      ASSERT_EQ(page.sheet, full.sheet) << "page " << i + 1;
      if (i + 1 < r.pages.size()) {
        ASSERT_TRUE(page.dots == full.dots) << "page " << i + 1;
      } else {
        ASSERT_LE(page.dots.size(), full.dots.size());
        ASSERT_TRUE(std::equal(page.dots.begin(), page.dots.end(), full.dots.begin())) << "page " << i + 1;
      }
    }
  }
  // Almost every cut falls inside raster or bit-image data.
  EXPECT_GT(errors, cuts.size() * 9 / 10) << errors << " of " << cuts.size() << " cuts reported";
}

TEST(DamagedChartPrint, AFlippedByteGivesAnErrorOrAPictureOnThePaper) {
  const TwoJobs& jobs = two_jobs();
  // The first commands of each job and the end of the first, where a flip
  // breaks the structure (a lost form feed runs the jobs together), and
  // places spread over the whole file, mostly in picture bytes.
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at < 40; ++at) {
    places.push_back(at);
    places.push_back(jobs.second_job + at);
  }
  for (std::size_t at = jobs.second_job - 10; at < jobs.second_job; ++at) places.push_back(at);
  for (std::size_t at = 97; at < jobs.data.size(); at += jobs.data.size() / 24) places.push_back(at);
  std::size_t errors = 0;
  for (const std::size_t at : places) {
    SCOPED_TRACE("byte " + std::to_string(at) + " flipped");
    std::vector<std::uint8_t> damaged = jobs.data;
    damaged[at] ^= 0xFF;
    const preview::Interpretation r = read_back(damaged);
    if (r.error) {
      ++errors;
      EXPECT_LE(r.error->offset, damaged.size());
      EXPECT_FALSE(r.error->message.empty());
    }
    for (const preview::Page& page : r.pages) {
      for (const preview::Dot& d : page.dots) {
        ASSERT_TRUE(d.x >= 0 && d.y >= 0 && d.x < page.sheet.printable_width && d.y < page.sheet.printable_height);
      }
    }
  }
  EXPECT_GT(errors, 0u);
  EXPECT_LT(errors, places.size()) << "a flipped picture byte only changes the picture";
}

}  // namespace
