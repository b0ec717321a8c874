// The paper path: a page holds every dot it was given once, in order,
// whatever order the dots came in (passes struck twice, images side by
// side, raster rows placed up the page again).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "pages/feeder.h"

namespace {

using preview::Dot;

struct DotRun {
  int y;        // first row
  int rows;     // rows, top down
  int x;        // first column
  int columns;  // columns on each row
};

TEST(PageFeeder, APageHoldsEachDotOnceInOrderWhateverOrderTheyCameIn) {
  const preview::Sheet sheet = preview::dot_matrix_sheet(preview::Paper::a4);
  std::mt19937 rng(4711);
  // Lines anywhere on the page, some struck again, and lone dots: none,
  // rare ones (both merged run by run) or many (sorted). 120 lines are
  // enough dots that the list is folded while the page is still open.
  struct Case {
    int runs;
    unsigned lone_one_in;  // dots of a line; 0 for none
  };
  for (const Case c : {Case{3, 0}, Case{120, 0}, Case{120, 3000}, Case{120, 20}}) {
    SCOPED_TRACE(std::to_string(c.runs) + " lines, lone dots: " +
                 (c.lone_one_in == 0 ? std::string("none") : "one in " + std::to_string(c.lone_one_in)));
    std::vector<preview::Page> pages;
    preview::PageFeeder feeder(sheet, [&](preview::Page&& page) { pages.push_back(std::move(page)); });
    std::vector<Dot> given;
    for (int r = 0; r < c.runs; ++r) {
      const DotRun run{static_cast<int>(rng() % 2000), 1 + static_cast<int>(rng() % 6), static_cast<int>(rng() % 3000),
                       static_cast<int>(rng() % 400)};
      for (int row = 0; row < run.rows; ++row) {
        for (int column = 0; column < run.columns; ++column) {
          const Dot d{run.x + 3 * column, run.y + 3 * row, 3, 3, rng() % 5 != 0};
          feeder.put(d.x, d.y, d.w, d.h, d.struck);
          given.push_back(d);
          if (c.lone_one_in != 0 && rng() % c.lone_one_in == 0) {
            const Dot lone{static_cast<int>(rng() % 5000), static_cast<int>(rng() % 2400), 6, 3, true};
            feeder.put(lone.x, lone.y, lone.w, lone.h);
            given.push_back(lone);
          }
        }
      }
      if (rng() % 3 == 0) {  // the same run struck again
        for (int row = 0; row < run.rows; ++row) {
          for (int column = 0; column < run.columns; ++column) {
            const Dot d{run.x + 3 * column, run.y + 3 * row, 3, 3, true};
            feeder.put(d.x, d.y, d.w, d.h, d.struck);
            given.push_back(d);
          }
        }
      }
    }
    feeder.finish();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(feeder.pages(), 1u);
    std::sort(given.begin(), given.end());
    given.erase(std::unique(given.begin(), given.end()), given.end());
    EXPECT_EQ(pages[0].dots.size(), given.size());
    EXPECT_TRUE(pages[0].dots == given);
  }
}

}  // namespace
