// The picture of a whole print: sheets side by side on a grey ground,
// each exactly as the paper rendering draws it.
#include <gtest/gtest.h>

#include <algorithm>

#include "preview/encode.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;
using preview::Paper;

// A dot-matrix page with an "F" in one corner, then a page-printer page
// with one near the other corner: sheets of both printers, told apart by
// where their ink is.
std::vector<preview::Page> mixed_print() {
  const std::string escp_page =
      esc + "3" + bytes({24}) + "\n" + esc + "K" + count16(5) + bytes({0xFF, 0x90, 0x90, 0x90, 0x80}) + "\f";
  std::string pcl_page = esc + "E" + esc + "*t75R" + esc + "*p2000X" + esc + "*p3000Y" + esc + "*r1A";
  for (int r = 0; r < 16; ++r) pcl_page += esc + "*b2W" + (r == 0 ? bytes({0xFF, 0xFF}) : bytes({0xC0, 0x00}));
  pcl_page += esc + "*rB\f";
  const preview::Interpretation r = preview::interpret(as_bytes(escp_page + pcl_page), std::nullopt, Paper::letter);
  EXPECT_FALSE(r.error);
  return r.pages;
}

TEST(Overview, ShowsEachSheetAsThePaperRenderingDrawsItOnAGreyGround) {
  const std::vector<preview::Page> pages = mixed_print();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_NE(pages[0].sheet, pages[1].sheet);
  for (const int dpi : {30, 100}) {
    SCOPED_TRACE(std::to_string(dpi) + " per inch");
    const std::optional<preview::Image> overview = preview::render_overview(pages, dpi);
    ASSERT_TRUE(overview);
    const preview::Image sheets[] = {preview::render_paper(pages[0], dpi), preview::render_paper(pages[1], dpi)};
    // Letter at `dpi`: the same size for both printers.
    ASSERT_EQ(sheets[0].width, static_cast<int>(8.5 * dpi));
    ASSERT_EQ(sheets[1].height, 11 * dpi);
    const int gap = (overview->height - sheets[0].height) / 2;
    EXPECT_EQ(gap, std::max(2, dpi / 8 + (dpi % 8 >= 4 ? 1 : 0))) << "1/8 inch";
    ASSERT_EQ(overview->width, 3 * gap + sheets[0].width + sheets[1].width);
    ASSERT_EQ(overview->height, 2 * gap + sheets[0].height);
    EXPECT_EQ(overview->dots_per_inch_x, dpi);
    EXPECT_EQ(overview->ink_grey, 0);

    // Every pixel: a sheet's own, its ink turned into the grey it prints,
    // or the ground.
    for (int y = 0; y < overview->height; ++y) {
      for (int x = 0; x < overview->width; ++x) {
        int grey = 0xC0;
        for (int i = 0; i < 2; ++i) {
          const int left = gap + i * (sheets[0].width + gap);
          const int sx = x - left;
          const int sy = y - gap;
          if (sx < 0 || sy < 0 || sx >= sheets[i].width || sy >= sheets[i].height) continue;
          grey = 255 - (sheets[i].at(sx, sy) * (255 - sheets[i].ink_grey) + 127) / 255;
        }
        ASSERT_EQ(255 - overview->at(x, y), grey) << x << "," << y;
      }
    }
    // Both prints show.
    for (const preview::Image& sheet : sheets) {
      EXPECT_TRUE(std::any_of(sheet.ink.begin(), sheet.ink.end(), [](std::uint8_t v) { return v != 0; }));
    }
    EXPECT_TRUE(preview::encode_png(*overview));
  }
}

TEST(Overview, NothingForNoPagesOrAPictureTooLargeToHold) {
  EXPECT_FALSE(preview::render_overview({}, 50));
  const std::vector<preview::Page> pages = mixed_print();
  EXPECT_FALSE(preview::render_overview(pages, 0));
  EXPECT_FALSE(preview::render_overview(pages, -50));
  // A thousand blank sheets at 600 per inch would be 37 gigapixels; the
  // answer comes before any sheet is drawn.
  const std::vector<preview::Page> many(1000, preview::Page{preview::dot_matrix_sheet(Paper::a4), {}});
  EXPECT_FALSE(preview::render_overview(many, 600));
  EXPECT_TRUE(preview::render_overview(std::span(many).first(3), 20));
}

}  // namespace
