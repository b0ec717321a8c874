// The PCL print direction (ESC & a n P): what is printed after it is
// turned counter-clockwise on the page, what was printed before stays, and
// the cursor and the margins keep their places on the sheet. Checked by
// the place of each run and area, and by the ink in the PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "preview/encode.h"
#include "support/pdf_text.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;

// A4 on a LaserJet, in 1/600 inch: the logical page is the printable
// width (4961 less 1/4 inch on either side) by the sheet's length; the
// page's coordinates count from the printable area, 1/6 inch below the
// sheet's top edge.
constexpr std::int32_t width = 4961 - 2 * 142;
constexpr std::int32_t length = 7016;
constexpr std::int32_t top = 100;

}  // namespace

namespace preview {
void PrintTo(const TextRun& r, std::ostream* os) {
  *os << r.text.size() << " characters at " << r.x << "," << r.baseline << " pitch " << r.pitch << " size " << r.size
      << ", " << r.direction << " degrees";
}
}  // namespace preview

namespace {

preview::Page page_of(const preview::Interpretation& r) {
  EXPECT_FALSE(r.error) << r.error->message;
  EXPECT_EQ(r.pages.size(), 1u);
  return r.pages.empty() ? preview::Page{} : r.pages[0];
}

// HELLO 1 inch across and 1 inch down from the top margin in the given
// direction, then a rule 2 inches by 4/600 inch 1/12 inch below the
// baseline.
std::string job(int degrees) {
  return esc + "E" + esc + "&a" + std::to_string(degrees) + "P" + esc + "&a720h720V" + "HELLO" + esc + "&a720h+60V" +
         esc + "*c600a4b0P" + "\f";
}

struct Direction {
  int degrees;
  preview::TextRun run;  // origin and direction
  preview::Area rule;
};

// Where a LaserJet (and gpcl6, to 1/300 inch) puts them. After a reset
// the margins are 1/2 inch from the top and bottom of the logical page;
// turned, they keep their places: at 90 degrees the left edge is the top
// margin (V counts from there) and the bottom margin the left margin, at
// 180 the bottom margin is the top one, at 270 the right edge. H always
// counts from the turned page's left edge.
std::vector<Direction> directions() {
  const auto run = [](std::int32_t x, std::int32_t baseline, std::uint16_t direction) {
    preview::TextRun r;
    r.x = x;
    r.baseline = baseline;
    r.direction = direction;
    return r;
  };
  const auto rule = [](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint16_t direction) {
    return preview::Area{x, y, w, h, preview::Fill::solid, 100, direction};
  };
  return {
      // Across from the left edge, down from the top margin (1/2 inch).
      {0, run(600, 300 + 600 - top, 0), rule(600, 300 + 650 - top, 1200, 4 * 2, 0)},
      // Up the page from its bottom edge, across from its left edge.
      {90, run(600, length - 600 - top, 90), rule(650, length - 600 - 1200 - top, 8, 1200, 90)},
      // Leftwards from the right edge, up from the bottom margin.
      {180, run(width - 600, length - 300 - 600 - top, 180),
       rule(width - 600 - 1200, length - 300 - 650 - 8 - top, 1200, 8, 180)},
      // Down the page from its top edge, leftwards from its right edge.
      {270, run(width - 600, 600 - top, 270), rule(width - 650 - 8, 600 - top, 8, 1200, 270)},
  };
}

TEST(PrintDirection, TextAndRulesTurnWithIt) {
  for (const Direction& d : directions()) {
    const preview::Page page = page_of(pcl(job(d.degrees)));
    ASSERT_EQ(page.runs.size(), 1u) << d.degrees;
    const preview::TextRun& run = page.runs[0];
    EXPECT_EQ(run.text, U"HELLO") << d.degrees;
    EXPECT_EQ(run.direction, d.run.direction) << d.degrees;
    EXPECT_EQ(run.x, d.run.x) << d.degrees;
    EXPECT_EQ(run.baseline, d.run.baseline) << d.degrees;
    EXPECT_EQ(run.pitch, 60) << d.degrees;
    ASSERT_EQ(page.areas.size(), 1u) << d.degrees;
    EXPECT_EQ(page.areas[0], d.rule) << d.degrees;
  }
}

// In the PNG every letter leaves ink in its cell, turned with the line,
// and there is no ink but the letters' and the rule's.
TEST(PrintDirection, PngShowsTheTurnedTextAndRule) {
  const int dpi = 100;
  for (const Direction& d : directions()) {
    const preview::Page page = page_of(pcl(job(d.degrees)));
    const preview::Image image = preview::render_paper(page, dpi);
    const preview::Sheet& s = page.sheet;
    const auto px = [&](double u) { return (s.origin_x + u) * dpi / s.units_x; };
    const auto py = [&](double u) { return (s.origin_y + u) * dpi / s.units_y; };
    // A box along the line (from a0 to a1 from the origin) and above the
    // baseline (from b0 to b1), on the page.
    const preview::Heading h = preview::heading_of(d.run.direction);
    const auto box = [&](double a0, double a1, double b0, double b1) {
      const double ux = h.y;  // "up", a quarter turn counter-clockwise from the heading
      const double uy = -h.x;
      const double x0 = d.run.x + h.x * a0 + ux * b0;
      const double x1 = d.run.x + h.x * a1 + ux * b1;
      const double y0 = d.run.baseline + h.y * a0 + uy * b0;
      const double y1 = d.run.baseline + h.y * a1 + uy * b1;
      return std::array<int, 4>{static_cast<int>(std::floor(px(std::min(x0, x1)))),
                                static_cast<int>(std::floor(py(std::min(y0, y1)))),
                                static_cast<int>(std::ceil(px(std::max(x0, x1)))),
                                static_cast<int>(std::ceil(py(std::max(y0, y1))))};
    };
    // With the pixel of smoothing round the edges.
    const auto inside = [](const std::array<int, 4>& b, int x, int y) {
      return x >= b[0] - 1 && x <= b[2] && y >= b[1] - 1 && y <= b[3];
    };
    const auto ink_in = [&](const std::array<int, 4>& b) {
      int n = 0;
      for (int y = std::max(0, b[1]); y < std::min(b[3], image.height); ++y) {
        for (int x = std::max(0, b[0]); x < std::min(b[2], image.width); ++x) n += image.at(x, y) > 64;
      }
      return n;
    };
    // 12-point type: capitals about 0.6 of the em (100) high.
    for (int i = 0; i < 5; ++i) {
      EXPECT_GT(ink_in(box(i * 60 + 6, i * 60 + 54, 10, 50)), 0) << d.degrees << ": letter " << i;
    }
    const std::array<int, 4> text = box(-2, 5 * 60 + 2, -30, 100);
    const preview::Area& r = d.rule;
    const std::array<int, 4> rule{static_cast<int>(std::floor(px(r.x))), static_cast<int>(std::floor(py(r.y))),
                                  static_cast<int>(std::ceil(px(r.x + r.w))), static_cast<int>(std::ceil(py(r.y + r.h)))};
    EXPECT_GT(ink_in(rule), (rule[2] - rule[0]) * (rule[3] - rule[1]) / 3) << d.degrees << ": the rule is inked";
    int stray = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (image.at(x, y) > 64 && !inside(text, x, y) && !inside(rule, x, y)) ++stray;
      }
    }
    EXPECT_EQ(stray, 0) << d.degrees << ": ink outside the text and the rule";
  }
}

TEST(PrintDirection, MixedWithTheDefaultDirection) {
  const auto run = [](std::int32_t x, std::int32_t baseline, std::u32string text, std::uint16_t direction) {
    preview::TextRun r;
    r.x = x;
    r.baseline = baseline;
    r.size = 100;
    r.pitch = 60;
    r.text = std::move(text);
    r.direction = direction;
    return r;
  };
  struct Case {
    const char* name;
    std::string data;  // after the reset
    std::vector<preview::TextRun> runs;
  };
  const std::vector<Case> cases = {
      // 1 inch in and down: CD goes up from where AB ended, EF on from
      // where CD ended, 2 cells higher.
      {"turned and back", esc + "*p300x300Y" + "AB" + esc + "&a90P" + "CD" + esc + "&a0P" + "EF",
       {run(600, 800, U"AB", 0), run(720, 800, U"CD", 90), run(720, 680, U"EF", 0)}},
      // At the home line, 1/8 inch below the top margin: D reaches over the
      // turned right margin, which is the top margin, and the cursor stops
      // there.
      {"up to the old top margin", "AB" + esc + "&a90P" + "CD" + esc + "&a0P" + "EF",
       {run(0, 275, U"AB", 0), run(120, 275, U"CD", 90), run(120, 200, U"EF", 0)}},
      {"other values ignored", "AB" + esc + "&a45P" + "C" + esc + "&a-90P" + "D" + esc + "&a360P" + "E",
       {run(0, 275, U"ABCDE", 0)}},
      {"a half turn and back", esc + "*p300x300Y" + "AB" + esc + "&a180P" + "CD" + esc + "&a0P" + "EF",
       {run(600, 800, U"AB", 0), run(720, 800, U"CD", 180), run(600, 800, U"EF", 0)}},
      // At the home position, turned 270 degrees: A goes down the page
      // from there, its top to the right. A reset sets the direction back
      // to 0.
      {"reset", esc + "&a270P" + "A" + esc + "E" + "B", {run(0, 275, U"A", 270)}},
  };
  for (const Case& c : cases) {
    const preview::Interpretation r = pcl(esc + "E" + c.data);
    ASSERT_FALSE(r.error) << c.name;
    ASSERT_FALSE(r.pages.empty()) << c.name;
    EXPECT_EQ(r.pages[0].runs, c.runs) << c.name;
    if (std::string(c.name) == "reset") {
      ASSERT_EQ(r.pages.size(), 2u);
      EXPECT_EQ(r.pages[1].runs, (std::vector{run(0, 275, U"B", 0)}));
    }
  }
}

// Raster graphics follow the print direction too, as on a LaserJet 4 in
// the orientation of the logical page: each row along the turned line,
// rows going on in the turned down direction.
TEST(PrintDirection, RasterTurnsWithIt) {
  // An "L": a column of 3 dots and a foot of 2, at 75 per inch (8/600).
  const std::vector<std::string> rows = {bytes({0x80}), bytes({0x80}), bytes({0xC0})};
  for (const Direction& d : directions()) {
    std::string data = esc + "E" + esc + "&a" + std::to_string(d.degrees) + "P" + esc + "&a720h720V" + esc + "*r1A";
    for (const std::string& r : rows) data += esc + "*b1W" + r;
    const preview::Page page = page_of(pcl(data + esc + "*rB"));
    // The cursor where HELLO starts; the raster's top left corner there.
    const preview::Heading h = preview::heading_of(d.run.direction);
    const int down_x = -h.y;  // the turned "down"
    const int down_y = h.x;
    std::vector<preview::Dot> want;
    for (const auto& [across, down] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 2}}) {
      // The cell's corners on the page; its top left is the lesser.
      const std::int32_t x0 = d.run.x + 8 * (h.x * across + down_x * down);
      const std::int32_t y0 = d.run.baseline + 8 * (h.y * across + down_y * down);
      const std::int32_t x1 = x0 + 8 * (h.x + down_x);
      const std::int32_t y1 = y0 + 8 * (h.y + down_y);
      want.push_back({std::min(x0, x1), std::min(y0, y1), 8, 8});
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(page.dots, want) << d.degrees;
  }
}

// A pattern is turned with the area: horizontal lines filled at 90
// degrees are vertical on the page.
TEST(PrintDirection, PatternsTurnWithIt) {
  const preview::Page page = page_of(pcl(esc + "E" + esc + "&a90P" + esc + "*p600x600Y" + esc + "*c150a150b1g3P"));
  ASSERT_EQ(page.areas.size(), 1u);
  EXPECT_EQ(page.areas[0].direction, 90);
  const preview::Image grid = preview::render_dots(page);
  ASSERT_EQ(grid.dots_per_inch_x, 300);
  const preview::Area& a = page.areas[0];
  const int x0 = grid.origin_x + a.x / 2;
  const int y0 = grid.origin_y + a.y / 2;
  // Lines 2 dots wide every 16 dots, through the middle of each cell from
  // the logical page's left edge (the printable area's).
  const int first_dot = a.x / 2;
  int lines = 0;
  for (int i = 0; i < a.w / 2; ++i) {
    int inked = 0;
    for (int j = 0; j < a.h / 2; ++j) inked += grid.at(x0 + i, y0 + j) != 0;
    const bool on_line = (first_dot + i + 16 - 7) % 16 < 2;
    EXPECT_EQ(inked, on_line ? a.h / 2 : 0) << "column " << i;
    lines += on_line;
  }
  EXPECT_GT(lines, 10);
}

TEST(PrintDirection, AUserDefinedPatternTurnsWithIt) {
  // An 8 by 8 pattern at 300 per inch: its top row and left column, and
  // the second dot of its bottom row. Printed at 90 degrees it is turned a
  // quarter counter-clockwise about the logical page's corner: the top row
  // becomes the left column, the left column the bottom row, and the dot
  // at (1, 7) goes to (7, 6).
  const std::string ell = std::string{0, 0, 1, 0, 0, 8, 0, 8} + "\xFF\x80\x80\x80\x80\x80\x80\xC0";
  const preview::Page page = page_of(pcl(esc + "E" + esc + "*c7G" + esc + "*c" + std::to_string(ell.size()) + "W" +
                                         ell + esc + "&a90P" + esc + "*p600x600Y" + esc + "*c150a150b7g4P"));
  ASSERT_EQ(page.areas.size(), 1u);
  const preview::Image grid = preview::render_dots(page);
  ASSERT_EQ(grid.dots_per_inch_x, 300);
  const preview::Area& a = page.areas[0];
  int inked = 0;
  for (int y = a.y / 2; y < (a.y + a.h) / 2; ++y) {
    for (int x = a.x / 2; x < (a.x + a.w) / 2; ++x) {
      // From the logical page's corner: the printable area's left edge,
      // the sheet's top edge.
      const int column = x % 8;
      const int row = (y + page.sheet.origin_y / 2) % 8;
      const bool bit = column == 0 || row == 7 || (column == 7 && row == 6);
      ASSERT_EQ(grid.at(grid.origin_x + x, grid.origin_y + y) != 0, bit) << x << ", " << y;
      inked += bit;
    }
  }
  EXPECT_GT(inked, 75 * 75 / 8);
}

TEST(PrintDirection, PdfKeepsTurnedTextAsText) {
  if (!have_pdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ScratchDir dir;
  std::vector<preview::Page> pages;
  for (const Direction& d : directions()) pages.push_back(page_of(pcl(job(d.degrees))));
  const auto pdf = preview::encode_pdf(pages);
  ASSERT_TRUE(pdf);
  const auto text = pdftotext(dir, *pdf, "-raw");
  ASSERT_TRUE(text);
  EXPECT_EQ(std::count(text->begin(), text->end(), '\f'), 4);
  std::size_t at = 0;
  for (int k = 0; k < 4; ++k) {
    at = text->find("HELLO", at);
    ASSERT_NE(at, std::string::npos) << "page " << k;
    at += 5;
  }
}

}  // namespace
