// The paper path: a page holds every dot it was given once, in order,
// whatever order the dots came in (passes struck twice, images side by
// side, raster rows placed up the page again).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "preview/feeder.h"

namespace {

using preview::Dot;

struct DotRun {
  int y;       // first row
  int rows;    // rows, top down
  int x;       // first column
  int columns; // columns on each row
};

TEST(PageFeeder, APageHoldsEachDotOnceInOrderWhateverOrderTheyCameIn) {
  const preview::Sheet sheet = preview::dot_matrix_sheet(preview::Paper::a4);
  std::mt19937 rng(4711);
  // Enough dots that the list is folded while the page is still open.
  for (const int runs : {3, 40, 400}) {
    SCOPED_TRACE(std::to_string(runs) + " runs");
    preview::PageFeeder feeder(sheet);
    std::vector<Dot> given;
    for (int r = 0; r < runs; ++r) {
      // Mostly lines further down; now and then the same line again or one
      // higher up, sometimes a lone dot anywhere.
      const DotRun run{static_cast<int>(rng() % 2000), 1 + static_cast<int>(rng() % 8), static_cast<int>(rng() % 3000),
                    static_cast<int>(rng() % 600)};
      for (int row = 0; row < run.rows; ++row) {
        for (int c = 0; c < run.columns; ++c) {
          const Dot d{run.x + 3 * c, run.y + 3 * row, 3, 3, rng() % 5 != 0};
          feeder.put(d.x, d.y, d.w, d.h, d.struck);
          given.push_back(d);
          if (rng() % 50 == 0) {
            const Dot lone{static_cast<int>(rng() % 5000), static_cast<int>(rng() % 2400), 6, 3, true};
            feeder.put(lone.x, lone.y, lone.w, lone.h);
            given.push_back(lone);
          }
        }
      }
      if (rng() % 3 == 0) {  // the same run struck again
        for (int row = 0; row < run.rows; ++row) {
          for (int c = 0; c < run.columns; ++c) {
            const Dot d{run.x + 3 * c, run.y + 3 * row, 3, 3, true};
            feeder.put(d.x, d.y, d.w, d.h, d.struck);
            given.push_back(d);
          }
        }
      }
    }
    const std::vector<preview::Page> pages = feeder.finish();
    ASSERT_EQ(pages.size(), 1u);
    std::sort(given.begin(), given.end());
    given.erase(std::unique(given.begin(), given.end()), given.end());
    EXPECT_EQ(pages[0].dots.size(), given.size());
    EXPECT_TRUE(pages[0].dots == given);
  }
}

}  // namespace
