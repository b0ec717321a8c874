// The preview reads the chart print's own streams back: a screen bitmap
// sent as the chart print sends it (dot-matrix passes of 8 screen columns,
// or one PCL raster row a screen column) must come out as the bitmap
// turned a quarter turn clockwise.
#include <gtest/gtest.h>

#include <random>

#include "support/preview_support.h"

namespace {

using namespace testing_support;
using preview::Paper;
using Picture = std::vector<std::string>;

// The printed area of a chart screen, row y = 0 at the top, '#' lit.
struct Screen {
  Picture rows;
  int width() const { return static_cast<int>(rows[0].size()); }
  int height() const { return static_cast<int>(rows.size()); }
  bool lit(int x, int y) const { return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#'; }
};

// An "F" in the first pass; the second pass blank; a corner and a
// diagonal in the third. Columns 0 and 7 run down to the lowest row, and
// columns of the F hold lone pixels and runs of 2 and 10.
const Screen fixture{{
    "#######.........#.......",
    "#...............##......",
    "#...............#.#.....",
    "#####...........#..#....",
    "#...............#...#...",
    "#...............#....#..",
    "#...............#.....#.",
    "#...............#......#",
    "#......#........#.......",
    "##.....#........########",
}};

// The dot-matrix dump: k printer columns a screen row, passes of 8
// screen columns with the 9-byte header, struck twice unless density 1.
std::string dot_matrix_print(const Screen& s, int density, bool short_screen) {
  int k = density == 1 ? 2 : 4;
  if (short_screen) k *= 2;
  const std::size_t n = static_cast<std::size_t>(s.height() * k);
  std::string header = "\r" + esc + "3" + bytes({24}) + "\n" + esc + (density == 1 ? "Y" : "Z") + count16(n);
  std::string out;
  for (int x0 = 0; x0 < s.width(); x0 += 8) {
    std::string columns(n, '\0');
    bool any = false;
    int m = 128;
    for (int x = x0; x < std::min(x0 + 8, s.width()); ++x, m /= 2) {
      for (int j = 0; j < s.height(); ++j) {
        const int y = s.height() - 1 - j;
        if (!s.lit(x, y)) continue;
        any = true;
        auto set = [&](int t) { columns[static_cast<std::size_t>(j * k + t)] |= static_cast<char>(m); };
        for (int t = 1; t < k; ++t) set(t);
        if (k == 2 || (j > 0 && s.lit(x, y + 1))) set(0);
      }
    }
    if (!any) {
      out += header.substr(0, 5);
      continue;
    }
    out += header + columns;
    if (density != 1) {
      header[4] = '\0';
      out += header + columns;
      header[4] = '\n';
    }
  }
  return out + "\n\f";
}

// The page-printer dump: one raster row a screen column, the dots from
// the lowest screen row up; two dots a pixel on a short screen; the row
// count n is the dot count, so the row carries zero bytes beyond them.
std::string page_printer_print(const Screen& s, bool short_screen) {
  std::size_t n = 8 * static_cast<std::size_t>((s.height() + 7) / 8);
  if (short_screen) n *= 2;
  std::string out = esc + "E" + esc + "*t75R" + esc + "*r0A";
  for (int x = 0; x < s.width(); ++x) {
    std::string row(n, '\0');
    for (int j = 0; j < s.height(); ++j) {
      if (!s.lit(x, s.height() - 1 - j)) continue;
      if (short_screen) {
        row[static_cast<std::size_t>(j / 4)] |= static_cast<char>((128 >> (2 * j % 8)) | (64 >> (2 * j % 8)));
      } else {
        row[static_cast<std::size_t>(j / 8)] |= static_cast<char>(128 >> (j % 8));
      }
    }
    out += esc + "*b" + std::to_string(n) + "W" + row;
  }
  return out + esc + "*rB" + "\n\f";
}

// The page printer's raster starts at the cursor's home: a LaserJet homes
// the cursor 1/2 inch plus 3/4 of a line (1/8 inch at 6 lines an inch)
// below the top of the logical page, the sheet's top edge, 11/24 inch below
// the printable area. The exact rendering at 75 per inch has the home in
// row 46 (46 7/8) of the sheet and the printable area from row 12 (12 1/2):
// 34 rows down.
constexpr int page_printer_home_rows = 34;

// Picture transformations that say what the print must look like.
Picture turned_clockwise(const Picture& p) {
  Picture out(p[0].size(), std::string(p.size(), '.'));
  for (std::size_t r = 0; r < out.size(); ++r) {
    for (std::size_t c = 0; c < p.size(); ++c) out[r][c] = p[p.size() - 1 - c][r];
  }
  return out;
}

Picture stretched(const Picture& p, int k) {
  Picture out;
  for (const std::string& r : p) {
    std::string s;
    for (char ch : r) s.append(static_cast<std::size_t>(k), ch);
    out.push_back(s);
  }
  return out;
}

// For k = 4 or 8: along a printed line, the first of the k columns of a
// pixel stays blank unless the pixel before it on the line is lit.
Picture without_run_starts(Picture p, int k) {
  for (std::string& r : p) {
    const std::string before = r;
    for (std::size_t c = 0; c < r.size(); c += static_cast<std::size_t>(k)) {
      if (c == 0 || before[c - 1] != '#') r[c] = '.';
    }
  }
  return p;
}

// Cut to the last row and column holding a dot, as dots_picture does.
Picture trimmed(Picture p) {
  std::size_t width = 0;
  for (const std::string& r : p) {
    const auto last = r.find_last_of('#');
    if (last != std::string::npos) width = std::max(width, last + 1);
  }
  while (!p.empty() && p.back().find('#') == std::string::npos) p.pop_back();
  for (std::string& r : p) r.resize(width);
  return p;
}

// "" when equal, else where they first differ.
std::string difference(const Picture& got, const Picture& want) {
  if (got.size() != want.size()) return std::to_string(got.size()) + " rows, not " + std::to_string(want.size());
  for (std::size_t r = 0; r < got.size(); ++r) {
    if (got[r] == want[r]) continue;
    std::size_t c = 0;
    while (c < got[r].size() && c < want[r].size() && got[r][c] == want[r][c]) ++c;
    return "row " + std::to_string(r) + " differs from column " + std::to_string(c) + ":\n got " + got[r] + "\nwant " +
           want[r];
  }
  return "";
}

struct DotMatrixCase {
  const char* name;
  int density;
  bool short_screen;
  int k;
  double dots_per_inch;
};

void PrintTo(const DotMatrixCase& c, std::ostream* os) { *os << c.name; }

class ChartPrintDotMatrix : public testing::TestWithParam<DotMatrixCase> {};

Picture expected_dot_matrix(const Screen& s, int k) {
  Picture print = stretched(turned_clockwise(s.rows), k);
  if (k > 2) print = without_run_starts(print, k);
  // The line feed of the first pass comes before its picture.
  return trimmed(shifted(print, 0, 8));
}

TEST_P(ChartPrintDotMatrix, ComesBackAsTheScreenTurnedClockwise) {
  const DotMatrixCase& c = GetParam();
  const std::string data = dot_matrix_print(fixture, c.density, c.short_screen);
  ASSERT_EQ(preview::detect_language(as_bytes(data)), preview::Language::escp);
  const preview::Interpretation r = escp(data);
  ASSERT_FALSE(r.error) << r.error->message;
  ASSERT_EQ(r.pages.size(), 1u);
  const preview::Image dots = preview::render_dots(r.pages[0]);
  EXPECT_EQ(dots.dots_per_inch_x, c.dots_per_inch);
  EXPECT_EQ(dots.dots_per_inch_y, 72);
  EXPECT_EQ(difference(dots_picture(dots), expected_dot_matrix(fixture, c.k)), "");
}

INSTANTIATE_TEST_SUITE_P(Densities, ChartPrintDotMatrix,
                         testing::Values(DotMatrixCase{"double_density", 1, false, 2, 120},
                                         DotMatrixCase{"quadruple_struck_twice", 2, false, 4, 240},
                                         DotMatrixCase{"double_density_short_screen", 1, true, 4, 120},
                                         DotMatrixCase{"quadruple_short_screen", 2, true, 8, 240}),
                         [](const testing::TestParamInfo<DotMatrixCase>& p) { return std::string(p.param.name); });

TEST(ChartPrintPageprinter, ComesBackAsTheScreenTurnedClockwise) {
  for (const bool short_screen : {false, true}) {
    const std::string data = page_printer_print(fixture, short_screen);
    ASSERT_EQ(preview::detect_language(as_bytes(data)), preview::Language::pcl);
    const preview::Interpretation r = pcl(data);
    ASSERT_FALSE(r.error) << r.error->message;
    ASSERT_EQ(r.pages.size(), 1u);
    const preview::Image dots = preview::render_dots(r.pages[0]);
    EXPECT_EQ(dots.dots_per_inch_x, 75);
    Picture want = turned_clockwise(fixture.rows);
    if (short_screen) want = stretched(want, 2);
    EXPECT_EQ(difference(dots_picture(dots), shifted(trimmed(want), 0, page_printer_home_rows)), "")
        << (short_screen ? "short screen" : "tall screen");
  }
}

Screen random_screen(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  Screen s{Picture(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'))};
  for (std::string& r : s.rows) {
    for (char& ch : r) ch = rng() % 3 == 0 ? '#' : '.';
  }
  return s;
}

TEST(ChartPrint, FullSizeScreensFitOnOneSheetOfEitherPaper) {
  // 640 x 480 prints 368 rows, 640 x 200 prints 184.
  const Screen tall = random_screen(640, 368, 1);
  const Screen short_screen = random_screen(640, 184, 2);
  for (const Paper paper : {Paper::a4, Paper::letter}) {
    for (const auto& [screen, is_short] : {std::pair{&tall, false}, std::pair{&short_screen, true}}) {
      const preview::Interpretation dm = escp(dot_matrix_print(*screen, 2, is_short), paper);
      ASSERT_FALSE(dm.error) << dm.error->message;
      ASSERT_EQ(dm.pages.size(), 1u);
      EXPECT_EQ(difference(dots_picture(dm.pages[0]), expected_dot_matrix(*screen, is_short ? 8 : 4)), "");

      const preview::Interpretation pp = pcl(page_printer_print(*screen, is_short), paper);
      ASSERT_FALSE(pp.error) << pp.error->message;
      ASSERT_EQ(pp.pages.size(), 1u);
      Picture want = turned_clockwise(screen->rows);
      if (is_short) want = stretched(want, 2);
      EXPECT_EQ(difference(dots_picture(pp.pages[0]), shifted(trimmed(want), 0, page_printer_home_rows)), "");
    }
  }
}

}  // namespace
