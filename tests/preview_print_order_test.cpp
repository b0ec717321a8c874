// What is printed later covers what was printed before, whatever kinds
// the two are (PCL text, raster, rules; HP-GL/2 shapes): a white rule
// hides what is under it and not what is printed over it afterwards, as on
// the printer. Black ink alone needs no order, and a page of it keeps none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "preview/render.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;

constexpr int dpi = 300;  // one pixel a PCL unit: a rule's edges fall on pixel edges

std::string at(int x, int y) { return esc + "*p" + std::to_string(x) + "x" + std::to_string(y) + "Y"; }

// A rule 240 by 150 PCL units, black (0) or white (1), over part of what
// the things below put down.
std::string rule(int fill) { return at(660, 200) + esc + "*c240a150b" + std::to_string(fill) + "P"; }

const std::string text = at(600, 300) + "HHHHHHHH";
const std::string text_lower = at(600, 340) + "WWWWWWWW";
// A block of 64 by 64 raster dots at 300 per inch, from the cursor.
const std::string raster = [] {
  std::string s = at(640, 260) + esc + "*t300R" + esc + "*r1A";
  for (int row = 0; row < 64; ++row) s += esc + "*b8W" + std::string(8, '\xFF');
  return s + esc + "*rB";
}();
// A box of the default pen, from 2 to 2.8 inch across and 1 to 1.4 inch
// down the sheet, in the default picture frame on A4.
const std::string hpgl_box = esc + "%0B" + "IN;SP1;PU1792,9950;RA2604,10356;" + esc + "%0A";

preview::Image paper(const std::string& data) {
  const preview::Interpretation r = pcl(esc + "E" + data + esc + "E");
  EXPECT_FALSE(r.error) << r.error->message;
  EXPECT_EQ(r.pages.size(), 1u);
  return preview::render_paper(r.pages.empty() ? preview::Page{} : r.pages[0], dpi);
}

TEST(PrintOrder, AWhiteRuleCoversWhatCameBeforeItAndNotWhatCameAfter) {
  struct Case {
    const char* name;
    std::string before;  // printed, then the white rule
    std::string after;   // printed over it
  };
  const Case cases[] = {
      {"text under it", text, ""},
      {"raster under it", raster, ""},
      {"an HP-GL/2 box under it", hpgl_box, ""},
      {"text over it", "", text},
      {"raster over it", "", raster},
      {"an HP-GL/2 box over it", "", hpgl_box},
      {"text under it and text over it", text, text_lower},
      {"an HP-GL/2 box under it and raster over it", hpgl_box, raster},
  };
  const preview::Image box = paper(rule(0));
  // Nothing printed: the bare paper.
  preview::Image bare = box;
  std::fill(bare.ink.begin(), bare.ink.end(), std::uint8_t{0});
  const auto alone = [&](const std::string& data) { return data.empty() ? bare : paper(data); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const preview::Image under = alone(c.before);
    const preview::Image over = alone(c.after);
    const preview::Image got = paper(c.before + rule(1) + c.after);
    ASSERT_EQ(got.width, box.width);
    ASSERT_EQ(got.height, box.height);
    int in_box = 0;
    int shown = 0;
    int wrong = 0;
    for (int y = 0; y < got.height; ++y) {
      for (int x = 0; x < got.width; ++x) {
        const int b = box.at(x, y);
        if (b != 0 && b != 255) continue;  // an edge pixel the rule only part covers
        const int want = b != 0 ? over.at(x, y) : std::max(under.at(x, y), over.at(x, y));
        in_box += b != 0;
        shown += got.at(x, y) != 0;
        if (std::abs(got.at(x, y) - want) > 1 && ++wrong <= 3) {
          ADD_FAILURE() << "at " << x << ", " << y << (b != 0 ? " in" : " outside") << " the rule: ink "
                        << int{got.at(x, y)} << ", not " << want;
        }
      }
    }
    EXPECT_GT(in_box, 240 * 150 / 2);
    EXPECT_GT(shown, 200);  // whatever the case, something shows
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PrintOrder, APageOfBlackInkIsOneLayer) {
  const preview::Interpretation r = pcl(esc + "E" + text + rule(0) + raster + hpgl_box + text_lower + esc + "E");
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(r.pages[0].layers.empty());
  const preview::Interpretation white = pcl(esc + "E" + text + rule(1) + text_lower + esc + "E");
  ASSERT_EQ(white.pages.size(), 1u);
  // The text before the white rule, and the rule with the text after it.
  ASSERT_EQ(white.pages[0].layers.size(), 2u);
  EXPECT_EQ(white.pages[0].layers[0], (preview::Layer{0, 0, 0, 1}));
  EXPECT_EQ(white.pages[0].layers[1], (preview::Layer{1, 0, 0, 1}));
}

}  // namespace
