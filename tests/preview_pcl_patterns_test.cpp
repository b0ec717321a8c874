// PCL shading, cross-hatch and user-defined patterns as a LaserJet lays
// them: cells of dots at 300 per inch (a user pattern's at its own
// resolution), fixed to the page, each dot its own cell on a picture at
// the printer's resolution and an even share of ink on a coarser one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "preview/render.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;

// One filled area of 1 inch square at (x, y) PCL units from the top
// margin, in pattern `kind` (2 shading, 3 cross-hatch) `id`.
std::string area(int x, int y, int id, int kind) {
  return esc + "*p" + std::to_string(x) + "x" + std::to_string(y) + "Y" + esc + "*c300a300b" + std::to_string(id) +
         "g" + std::to_string(kind) + "P";
}

preview::Page page_of(const std::string& data, preview::Paper paper = preview::Paper::a4) {
  const preview::Interpretation r = pcl(data, paper);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.pages.size(), 1u);
  return r.pages.empty() ? preview::Page{} : r.pages[0];
}

// The share of grid pixels inked in a w by h stretch from (x, y), in 300
// per inch dots from the printable area's corner.
double coverage(const preview::Image& grid, int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) n += grid.at(grid.origin_x + i, grid.origin_y + j) != 0;
  }
  return static_cast<double>(n) / (w * h);
}

// The top margin is 1/2 inch below the top edge, 1/3 inch (100 dots)
// below the printable area.
constexpr int top = 100;

// The first of `v` and the 15 dots after it where a pattern cell begins:
// the cells are laid from the logical page's top left corner, the
// printable area's left edge (`before` 0 across) and the sheet's top edge
// (`before` the printable area's top, `origin_y` dots, down).
int cell_start(int v, int before) { return v + (16 - (before + v) % 16) % 16; }

TEST(PclPatterns, ShadingPrintsTheLevelOfItsRange) {
  // A LaserJet's eight levels: the dots of 64 that print for each range
  // of percentages.
  struct Case {
    int percent;
    int dots;
  };
  const Case cases[] = {{1, 1},   {2, 1},   {3, 2},   {10, 2},  {11, 8},  {20, 8},  {21, 16}, {35, 16},
                        {36, 28}, {55, 28}, {56, 42}, {80, 42}, {81, 54}, {99, 54}, {100, 64}};
  for (const Case& c : cases) {
    const preview::Image grid = preview::render_dots(page_of(esc + "E" + area(0, 0, c.percent, 2)));
    ASSERT_EQ(grid.dots_per_inch_x, 300);
    ASSERT_EQ(grid.dots_per_inch_y, 300);
    const int x0 = cell_start(0, 0);
    const int y0 = cell_start(top, grid.origin_y);
    // Whole cells of the area: exactly the level's share; and every 8 by
    // 8 quarter of a cell holds as many, so that no stretch of the area is
    // darker than another.
    EXPECT_DOUBLE_EQ(coverage(grid, x0, y0, 272, 272), c.dots / 64.0) << c.percent << " %";
    for (int y = y0; y + 8 <= y0 + 272; y += 8) {
      for (int x = x0; x + 8 <= x0 + 272; x += 8) {
        ASSERT_DOUBLE_EQ(coverage(grid, x, y, 8, 8), c.dots / 64.0) << c.percent << " % at " << x << ", " << y;
      }
    }
  }
}

TEST(PclPatterns, CrossHatchIsLinesEverySixteenDots) {
  // Each pattern over a cell of 16 by 16 dots: '#' prints.
  const auto cell = [](const preview::Image& grid, int x0, int y0) {
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + 16; ++y) {
      std::string row;
      for (int x = x0; x < x0 + 16; ++x) row += grid.at(grid.origin_x + x, grid.origin_y + y) ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  };
  struct Case {
    int id;
    double share;  // of the dots: 5 crosses its lines of 32 dots a cell at 4, 6 its lines of 48 at 8
  };
  for (const Case c : {Case{1, 2.0 / 16}, Case{2, 2.0 / 16}, Case{3, 3.0 / 16}, Case{4, 3.0 / 16},
                       Case{5, 60.0 / 256}, Case{6, 88.0 / 256}}) {
    const preview::Image grid = preview::render_dots(page_of(esc + "E" + area(0, 0, c.id, 3)));
    EXPECT_NEAR(coverage(grid, cell_start(0, 0), cell_start(top, grid.origin_y), 272, 272), c.share, 1e-9)
        << "pattern " << c.id;
    // The same cell all over the area, fixed to the page: cells 16 dots
    // apart are alike.
    EXPECT_EQ(cell(grid, 32, top + 48), cell(grid, 32 + 16 * 7, top + 48 + 16 * 5)) << "pattern " << c.id;
  }
  // Across (1) and down (2) are the same lines turned: each row of 1 is a
  // column of 2.
  const preview::Image across = preview::render_dots(page_of(esc + "E" + area(0, 0, 1, 3)));
  const preview::Image down = preview::render_dots(page_of(esc + "E" + area(0, 0, 2, 3)));
  const int row = cell_start(top + 32, across.origin_y);
  const int column = cell_start(32, 0);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(coverage(across, 0, row + i, 256, 1), coverage(down, column + i, top, 1, 256)) << i;
  }
  EXPECT_EQ(coverage(across, 0, row, 256, 7), 0.0) << "the line runs through the cell's middle";
  EXPECT_EQ(coverage(across, 0, row + 7, 256, 2), 1.0) << "the line runs through the cell's middle";
}

TEST(PclPatterns, PatternsAreFixedToThePage) {
  // Two areas an odd number of dots apart: where they overlap the sheet's
  // grid, their dots are the page's pattern, not each area's own.
  const preview::Image one = preview::render_dots(page_of(esc + "E" + area(0, 0, 45, 2) + area(0, 0, 5, 3)));
  const preview::Image other = preview::render_dots(page_of(esc + "E" + area(7, 3, 45, 2) + area(5, 11, 5, 3)));
  for (int y = top + 20; y < top + 40; ++y) {
    for (int x = 20; x < 40; ++x) {
      EXPECT_EQ(one.at(one.origin_x + x, one.origin_y + y), other.at(other.origin_x + x, other.origin_y + y))
          << x << ", " << y;
    }
  }
}

TEST(PclPatterns, ACoarserPictureTakesEachPixelsShareOfDots) {
  // At 100 per inch a pixel is 3 by 3 dots of the sheet: each pixel of a
  // shaded area is as grey as the share of its dots that print, not a dot
  // enlarged. (Both pictures start at the sheet's corner, the exact one a
  // pixel a dot.)
  const preview::Page page = page_of(esc + "E" + area(0, 0, 45, 2));
  const preview::Image image = preview::render_paper(page, 100);
  const preview::Image grid = preview::render_dots(page);
  ASSERT_EQ(grid.dots_per_inch_x, 300);
  double sum = 0;
  int n = 0;
  for (int y = image.origin_y + top / 3 + 2; y < image.origin_y + top / 3 + 92; ++y) {
    for (int x = image.origin_x + 2; x < image.origin_x + 92; ++x) {
      const double ink = image.at(x, y) / 255.0;
      EXPECT_NEAR(ink, coverage(grid, 3 * x - grid.origin_x, 3 * y - grid.origin_y, 3, 3), 0.05) << x << ", " << y;
      sum += ink;
      ++n;
    }
  }
  EXPECT_NEAR(sum / n, 28.0 / 64, 0.03);
}

}  // namespace

namespace {

TEST(PclPatterns, UserDefinedPatternIsTiledFromTheLogicalPagesCorner) {
  // An 8 by 8 pattern at 300 per inch (format 0), an L of one row and one
  // column, as the ID of an area filled with it (ESC * c 4 P): every dot of
  // the area is the pattern's pixel at its distance from the logical
  // page's top left corner (the printable area's left edge, the sheet's
  // top edge), its white laying nothing.
  const std::string ell = std::string{0, 0, 1, 0, 0, 8, 0, 8} + "\xFF\x80\x80\x80\x80\x80\x80\x80";
  const std::string data = esc + "E" + esc + "*c7G" + esc + "*c" + std::to_string(ell.size()) + "W" + ell +
                           area(30, 20, 7, 4);
  const preview::Page page = page_of(data);
  ASSERT_EQ(page.areas.size(), 1u);
  const preview::Image grid = preview::render_dots(page);
  int inked = 0;
  for (int y = top + 20; y < top + 20 + 300; ++y) {
    for (int x = 30; x < 30 + 300; ++x) {
      const int row = (y + grid.origin_y) % 8;
      const int column = x % 8;
      const bool bit = row == 0 || column == 0;
      ASSERT_EQ(grid.at(grid.origin_x + x, grid.origin_y + y) != 0, bit) << x << ", " << y;
      inked += bit ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 300 * 300 / 8);
  // A pattern ID without a pattern fills nothing: no page is printed.
  const preview::Interpretation none = pcl(esc + "E" + area(30, 20, 8, 4));
  EXPECT_TRUE(none.pages.empty() || none.pages[0].areas.empty());
}

}  // namespace

namespace {

TEST(PclPatterns, AnAreaIsLaidThroughTheRasterOperation) {
  // A 50 % shade filled over a black rule and over the bare paper: each
  // dot is what the raster operation makes of the page's dot there under
  // the shade's dot (the area itself the source, black all over), the
  // white of a transparent pattern leaving the page as it was.
  using preview::Laid;
  using preview::PrintModel;
  struct Case {
    PrintModel model;
    int kind;  // ESC * c P: 1 white, 2 shading
  };
  const Case cases[] = {
      {{252, false, true}, 2},  {{252, false, false}, 2}, {{90, false, true}, 2}, {{90, false, false}, 2},
      {{255, false, false}, 2}, {{0, false, false}, 2},   {{240, false, true}, 2}, {{15, false, true}, 2},
      {{252, false, false}, 1}, {{85, false, false}, 2},
  };
  const std::string rule = area(30, 20, 0, 0);
  const preview::Image shade = preview::render_dots(page_of(esc + "E" + area(30, 20, 50, 2) + area(400, 20, 50, 2)));
  const preview::Image ground = preview::render_dots(page_of(esc + "E" + rule));
  for (const Case& c : cases) {
    const std::string model = esc + "*v" + (c.model.pattern_opaque ? "1" : "0") + "O" + esc + "*l" +
                              std::to_string(c.model.rop) + "O";
    const preview::Page page =
        page_of(esc + "E" + rule + model + area(30, 20, 50, c.kind) + area(400, 20, 50, c.kind));
    const preview::Image got = preview::render_dots(page);
    ASSERT_EQ(got.width, shade.width);
    int wrong = 0;
    int changed = 0;
    for (int y = top + 20; y < top + 20 + 300; ++y) {
      for (int x : {30, 400}) {
        for (int i = x; i < x + 300; ++i) {
          const int gx = got.origin_x + i;
          const int gy = got.origin_y + y;
          const bool black = ground.at(gx, gy) != 0;
          const bool pattern_black = c.kind == 2 && shade.at(gx, gy) != 0;
          // White fill whitens whatever the pattern transparency.
          PrintModel m = c.model;
          if (c.kind == 1) m.pattern_opaque = true;
          const Laid how = preview::laid(m, true, pattern_black);
          const bool want = how == Laid::black || (how == Laid::keep && black) || (how == Laid::invert && !black);
          wrong += (got.at(gx, gy) != 0) != want;
          changed += want != black;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << int{c.model.rop} << " opaque " << c.model.pattern_opaque << " kind " << c.kind;
    EXPECT_EQ(changed > 0, laid(c.model, true, true) != Laid::keep || laid(c.model, true, false) != Laid::keep ||
                               c.kind == 1)
        << int{c.model.rop};
  }
}

}  // namespace
