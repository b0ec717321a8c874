// The ESC/P interpreter, checked dot for dot on the exact grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "pages/feeder.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;
using preview::Paper;
using Picture = std::vector<std::string>;

// An "F" of 8 pins by 5 columns: asymmetric both ways, so a flip or a
// turn of the picture cannot pass.
const std::string f_columns = bytes({0xFF, 0x90, 0x90, 0x90, 0x80});
const Picture f_picture = {
    "#####", "#....", "#....", "####.", "#....", "#....", "#....", "#....",
};

std::string image(const std::string& command, const std::string& columns) {
  return command + count16(columns.size()) + columns;
}

preview::Page only_page(const preview::Interpretation& r) {
  EXPECT_FALSE(r.error) << r.error->message;
  EXPECT_EQ(r.pages.size(), 1u);
  return r.pages.empty() ? preview::Page{} : r.pages[0];
}

struct DensityCase {
  const char* name;
  std::string prefix;  // commands before the bit image
  std::string command;
  double dots_per_inch;
};

void PrintTo(const DensityCase& c, std::ostream* os) { *os << c.name; }

class EscpDensity : public testing::TestWithParam<DensityCase> {};

TEST_P(EscpDensity, PrintsTheColumnsAtTheirDensity) {
  const DensityCase& c = GetParam();
  const preview::Image dots = preview::render_dots(only_page(escp(c.prefix + image(c.command, f_columns))));
  EXPECT_EQ(dots_picture(dots), f_picture);
  EXPECT_EQ(dots.dots_per_inch_x, c.dots_per_inch);
  EXPECT_EQ(dots.dots_per_inch_y, 72);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EscpDensity,
    testing::Values(
        DensityCase{"K", "", esc + "K", 60}, DensityCase{"L", "", esc + "L", 120}, DensityCase{"Y", "", esc + "Y", 120},
        DensityCase{"Z", "", esc + "Z", 240}, DensityCase{"star0", "", esc + "*" + bytes({0}), 60},
        DensityCase{"star1", "", esc + "*" + bytes({1}), 120}, DensityCase{"star2", "", esc + "*" + bytes({2}), 120},
        DensityCase{"star3", "", esc + "*" + bytes({3}), 240}, DensityCase{"star4", "", esc + "*" + bytes({4}), 80},
        DensityCase{"star5", "", esc + "*" + bytes({5}), 72}, DensityCase{"star6", "", esc + "*" + bytes({6}), 90},
        DensityCase{"star7", "", esc + "*" + bytes({7}), 144},
        DensityCase{"K_as_mode_6", esc + "?K" + bytes({6}), esc + "K", 90},
        DensityCase{"Z_as_mode_1", esc + "?Z" + bytes({1}), esc + "Z", 120},
        DensityCase{"reset_undoes_reassignment", esc + "?K" + bytes({3}) + esc + "@", esc + "K", 60}),
    [](const testing::TestParamInfo<DensityCase>& p) { return std::string(p.param.name); });

TEST(Escp, HeadMovesOnByTheImageWidthInInches) {
  // 5 columns at 80 per inch take 1/16 inch: the 120-per-inch bar after
  // them stands 15/240 inch from the start, on a 240-per-inch grid.
  const preview::Page page =
      only_page(escp(image(esc + "*" + bytes({4}), f_columns) + image(esc + "*" + bytes({1}), bytes({0xFF}))));
  const preview::Image dots = preview::render_dots(page);
  EXPECT_EQ(dots.dots_per_inch_x, 240);
  EXPECT_EQ(dots_picture(dots), (Picture{
                                    "#..#..#..#..#..#",
                                    "#..............#",
                                    "#..............#",
                                    "#..#..#..#.....#",
                                    "#..............#",
                                    "#..............#",
                                    "#..............#",
                                    "#..............#",
                                }));
}

TEST(Escp, LoneColumnByteFiresTheRightPinInTheRightColumn) {
  struct Case {
    std::string columns;
    Picture picture;
  };
  const std::vector<Case> cases = {
      {bytes({0x80}), {"#"}},
      {bytes({0x01}), {".", ".", ".", ".", ".", ".", ".", "#"}},
      {bytes({0x10}), {".", ".", ".", "#"}},
      {bytes({0x00, 0x00, 0x40}), {"...", "..#"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dots_picture(only_page(escp(image(esc + "K", c.columns)))), c.picture)
        << "column bytes " << testing::PrintToString(c.columns);
  }
}

TEST(Escp, LineSpacingMovesTheNextLineAndLineFeedReturnsTheHead) {
  struct Case {
    const char* name;
    std::string move;
    int rows;              // from the first dot to the second
    double dots_per_inch;  // down
  };
  const std::vector<Case> cases = {
      {"ESC 3 24", esc + "3" + bytes({24}) + "\n", 8, 72},
      {"ESC A 8", esc + "A" + bytes({8}) + "\n", 8, 72},
      {"ESC 2", esc + "3" + bytes({24}) + esc + "2\n", 12, 72},
      {"power-on 1/6 inch", "\n", 12, 72},
      {"ESC @ restores 1/6 inch", esc + "3" + bytes({24}) + esc + "@\n", 12, 72},
      {"ESC 0", esc + "0\n", 9, 72},
      {"ESC 1", esc + "1\n", 7, 72},
      {"two line feeds", esc + "3" + bytes({24}) + "\n\n", 16, 72},
      {"ESC 3 1 leaves the pin grid", esc + "3" + bytes({1}) + "\n", 1, 216},
      {"ESC 3 4", esc + "3" + bytes({4}) + "\n", 4, 216},
      {"ESC J 24 and CR", esc + "J" + bytes({24}) + "\r", 8, 72},
  };
  for (const Case& c : cases) {
    const preview::Page page =
        only_page(escp(image(esc + "K", bytes({0x80})) + c.move + image(esc + "K", bytes({0x80}))));
    const preview::Image dots = preview::render_dots(page);
    Picture expected(static_cast<std::size_t>(c.rows) + 1, ".");
    expected.front() = expected.back() = "#";
    EXPECT_EQ(dots_picture(dots), expected) << c.name;
    EXPECT_EQ(dots.dots_per_inch_y, c.dots_per_inch) << c.name;
  }
}

TEST(Escp, PassStruckTwiceOverprintsTheSameDots) {
  const std::string header = "\r" + esc + "3" + bytes({24});
  const std::string once = header + "\n" + image(esc + "Z", f_columns);
  const std::string twice = once + header + bytes({0}) + image(esc + "Z", f_columns);
  const preview::Page page_once = only_page(escp(once));
  const preview::Page page_twice = only_page(escp(twice));
  EXPECT_EQ(dots_picture(page_twice), shifted(f_picture, 0, 8));
  EXPECT_EQ(dots_picture(page_once), dots_picture(page_twice));
  EXPECT_EQ(preview::render_paper(page_once).ink, preview::render_paper(page_twice).ink);
}

TEST(Escp, FormFeedEndsThePageAndReturnsToTopOfForm) {
  const std::string f = image(esc + "K", f_columns);
  const std::string down_a_line = esc + "3" + bytes({24}) + "\n";

  const preview::Interpretation two = escp(down_a_line + f + "\f" + f + "\f");
  ASSERT_FALSE(two.error);
  ASSERT_EQ(two.pages.size(), 2u) << "the closing FF opens no third page";
  EXPECT_EQ(dots_picture(two.pages[0]), shifted(f_picture, 0, 8));
  EXPECT_EQ(dots_picture(two.pages[1]), f_picture);

  EXPECT_EQ(escp(f).pages.size(), 1u) << "the last page needs no FF";
  EXPECT_EQ(escp(f + "\n\f").pages.size(), 1u);
  const preview::Interpretation blank = escp("\f\f");
  ASSERT_EQ(blank.pages.size(), 2u) << "each FF ejects a sheet, printed or not";
  EXPECT_TRUE(blank.pages[0].dots.empty());
  EXPECT_TRUE(escp("").pages.empty());
}

TEST(Escp, LineBelowThePrintableAreaGoesToTheTopOfANewSheet) {
  // The 8 pins of a line must lie above the bottom margin: A4 is 2526/216
  // inch long, Letter 2376/216, each less 1/6 inch at top and bottom.
  struct Case {
    Paper paper;
    int fitting_feeds;  // line feeds of 24/216 inch before the last line that fits
  };
  for (const Case c : {Case{Paper::a4, 101}, Case{Paper::letter, 95}}) {
    for (int feeds : {c.fitting_feeds, c.fitting_feeds + 1}) {
      const std::string data =
          esc + "3" + bytes({24}) + std::string(static_cast<std::size_t>(feeds), '\n') + image(esc + "K", f_columns);
      const preview::Interpretation r = escp(data, c.paper);
      ASSERT_FALSE(r.error);
      if (feeds == c.fitting_feeds) {
        ASSERT_EQ(r.pages.size(), 1u) << feeds;
        EXPECT_EQ(dots_picture(r.pages[0]), shifted(f_picture, 0, 8 * feeds));
      } else {
        ASSERT_EQ(r.pages.size(), 2u) << feeds;
        EXPECT_TRUE(r.pages[0].dots.empty());
        EXPECT_EQ(dots_picture(r.pages[1]), f_picture);
      }
    }
  }
}

TEST(Escp, ParametersAndColumnBytesNeverActAsControlCodes) {
  const std::string data = esc + "@" + esc + "!" + bytes({0x0C}) + esc + "-" + bytes({0x0A}) + esc + "(c" + count16(3) +
                           bytes({0x0C, 0x1B, 0x0A}) + esc + "D" + bytes({0x0C, 0x0A, 0}) + esc + "C" +
                           bytes({0, 0x0C}) + esc + bytes({0x19, 0x0C}) + esc + "x" + bytes({0x1B}) + esc + "e" +
                           bytes({0x0C, 0x0A}) + esc + ":" + bytes({0, 0x0C, 0}) + esc + "4" + esc + bytes({0x0E}) +
                           esc + "~" + image(esc + "K", bytes({0x0C, 0x1B, 0x0A}));
  EXPECT_EQ(dots_picture(only_page(escp(data))), (Picture{"...", "...", "...", ".#.", "###", "#..", ".##", ".#."}));
}

TEST(Escp, TextAndPositioningMoveTheHead) {
  struct Case {
    const char* name;
    std::string before;
    int column;  // of the dot, at 60 per inch
  };
  const std::vector<Case> cases = {
      {"two pica cells", "AB", 12},
      {"backspace steps back a cell", "A\bBC", 12},
      {"tab to the next stop of 8 cells", "A\t", 48},
      {"a pica cell double width", esc + "W1" + "A" + esc + "W0", 12},
      {"an elite cell", esc + "M" + "A" + esc + "P", 5},
      {"CR after text", "AB\r", 0},
      {"ESC after CR keeps the CR", "AB" + esc + "\r", 0},
      {"ESC $ absolute", "AB" + esc + "$" + count16(10), 10},
      {"ESC \\ forward", esc + "$" + count16(10) + esc + "\\" + count16(12), 16},
      {"ESC \\ back past the margin", esc + "$" + count16(10) + esc + "\\" + bytes({0xE8, 0xFF}), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dots_picture(dots_only(only_page(escp(c.before + image(esc + "K", bytes({0x80})))))),
              Picture{std::string(static_cast<std::size_t>(c.column), '.') + "#"})
        << c.name;
  }
}

TEST(Escp, CutShortOrUnknownBitImageIsReportedAtItsOffset) {
  struct Case {
    std::string command;
    const char* message;
  };
  const std::vector<Case> cases = {
      {esc, "ESC at the end of the data"},
      {esc + "3", "ESC 3 cut short: 1 parameter byte expected, 0 in the data"},
      {esc + "K" + bytes({5}), "ESC K cut short: nL nH expected, 1 byte in the data"},
      {esc + "K" + count16(5) + bytes({1, 2, 3}), "ESC K bit image cut short: 5 column bytes announced, 3 in the data"},
      {esc + "Z" + count16(1472), "ESC Z bit image cut short: 1472 column bytes announced, 0 in the data"},
      {esc + "*", "ESC * cut short: 1 parameter byte expected, 0 in the data"},
      {esc + "*" + bytes({1, 2}), "ESC * 1 cut short: nL nH expected, 1 byte in the data"},
      {esc + "*" + bytes({9}) + count16(1) + bytes({0}), "ESC * 9: bit-image density 9 is not one of an 8-pin printer"},
      {esc + "*" + bytes({39}) + count16(1) + bytes({0, 0, 0}),
       "ESC * 39: bit-image density 39 is not one of an 8-pin printer"},
      {esc + "(c" + count16(4) + bytes({1}), "ESC ( c cut short: 4 bytes announced, 1 in the data"},
      {esc + "D" + bytes({8, 16}), "ESC D cut short: no NUL closes its list"},
      {esc + "$" + bytes({1}), "ESC $ cut short: 2 parameter bytes expected, 1 in the data"},
  };
  for (const Case& c : cases) {
    const preview::Interpretation r = escp(image(esc + "K", f_columns) + "\f" + c.command);
    ASSERT_TRUE(r.error) << c.message;
    EXPECT_EQ(r.error->offset, 10u) << c.message;  // after the 9-byte F and its FF
    EXPECT_EQ(r.error->message, c.message);
    ASSERT_EQ(r.pages.size(), 1u) << "the page before the damage is kept";
  }
}

TEST(Escp, EveryCutOfAStreamIsReportedAtTheCommandItCuts) {
  const std::vector<std::string> commands = {
      "\r",
      esc + "3" + bytes({24}),
      "\n",
      image(esc + "Z", f_columns),
      "H",
      "i",
      esc + "!" + bytes({1}),
      esc + "(c" + count16(2) + "xy",
      esc + "D" + bytes({1, 2, 0}),
      esc + "C" + bytes({0, 11}),
      esc + "*" + bytes({6}) + count16(2) + bytes({0x81, 0x42}),
      "\f",
  };
  std::string data;
  std::vector<std::size_t> starts;
  for (const std::string& c : commands) {
    starts.push_back(data.size());
    data += c;
  }
  for (std::size_t cut = 0; cut <= data.size(); ++cut) {
    const preview::Interpretation r = escp(data.substr(0, cut));
    const auto boundary = std::find(starts.begin(), starts.end(), cut);
    if (boundary != starts.end() || cut == data.size()) {
      EXPECT_FALSE(r.error) << "cut at " << cut << ": " << r.error->message;
    } else {
      ASSERT_TRUE(r.error) << "cut at " << cut;
      EXPECT_EQ(r.error->offset, *(std::upper_bound(starts.begin(), starts.end(), cut) - 1)) << "cut at " << cut;
    }
  }
}

TEST(Escp, NormalModeLeavesOutTheDotAHighSpeedPinCannotStrike) {
  struct Case {
    const char* name;
    std::string data;
    std::string same_on_paper_as;  // or a picture that must differ, when `differs`
    bool differs;
  };
  const std::string l_as_z = esc + "?L" + bytes({3});
  const std::vector<Case> cases = {
      {"ESC Z", image(esc + "Z", bytes({0x80, 0x80, 0x80})), image(esc + "Z", bytes({0x80, 0x00, 0x80})), false},
      {"ESC Z run", image(esc + "Z", bytes({0x81, 0x81, 0x81, 0x81})), image(esc + "Z", bytes({0x81, 0, 0x81, 0})),
       false},
      {"ESC Y", image(esc + "Y", bytes({0xFF, 0xFF})), image(esc + "Y", bytes({0xFF, 0x00})), false},
      {"ESC * 3", image(esc + "*" + bytes({3}), bytes({0x80, 0x80})), image(esc + "*" + bytes({3}), bytes({0x80, 0})),
       false},
      {"ESC * 2", image(esc + "*" + bytes({2}), bytes({0x80, 0x80})), image(esc + "*" + bytes({2}), bytes({0x80, 0})),
       false},
      {"ESC L reassigned to mode 3", l_as_z + image(esc + "L", bytes({0x80, 0x80})),
       l_as_z + image(esc + "L", bytes({0x80, 0})), false},
      {"another pin may fire", image(esc + "Z", bytes({0x80, 0x40})), image(esc + "Z", bytes({0x80, 0})), true},
      {"ESC L is not high-speed", image(esc + "L", bytes({0x80, 0x80})), image(esc + "L", bytes({0x80, 0})), true},
      {"ESC * 1 is not high-speed", image(esc + "*" + bytes({1}), bytes({0x80, 0x80})),
       image(esc + "*" + bytes({1}), bytes({0x80, 0})), true},
  };
  for (const Case& c : cases) {
    const auto a = preview::render_paper(only_page(escp(c.data))).ink;
    const auto b = preview::render_paper(only_page(escp(c.same_on_paper_as))).ink;
    EXPECT_EQ(a != b, c.differs) << c.name;
  }
  EXPECT_EQ(dots_picture(only_page(escp(image(esc + "Z", bytes({0x80, 0x80, 0x80}))))), Picture{"###"})
      << "the exact grid shows every dot the data asks for";
}

TEST(Escp, PaperRenderingDrawsRoundPinDotsOfTheirSize) {
  // Dots far enough apart to tell: pins 1 and 8, columns 1/30 inch apart.
  const preview::Page page =
      only_page(escp(esc + "3" + bytes({24}) + "\n\n" + image(esc + "L", bytes({0x81, 0, 0, 0, 0x80, 0, 0, 0, 0x01}))));
  const int dpi = 200;
  const preview::Image paper = preview::render_paper(page, dpi);
  ASSERT_EQ(paper.width, 1654);
  ASSERT_EQ(paper.height, 2339);
  const double radius = 1.2 / 72 * dpi / 2;
  std::vector<std::pair<double, double>> centres;
  for (const preview::Dot& d : page.dots) {
    centres.emplace_back((page.sheet.origin_x + d.x + d.w / 2.0) * dpi / 720.0,
                         (page.sheet.origin_y + d.y + d.h / 2.0) * dpi / 216.0);
  }
  ASSERT_EQ(centres.size(), 4u);
  int inside = 0;
  for (int y = 0; y < paper.height; ++y) {
    for (int x = 0; x < paper.width; ++x) {
      double nearest = 1e9;
      for (const auto& [cx, cy] : centres) nearest = std::min(nearest, std::hypot(x + 0.5 - cx, y + 0.5 - cy));
      if (nearest < radius - 0.75) {
        ++inside;
        ASSERT_GE(paper.at(x, y), 240) << x << "," << y;
      } else if (nearest > radius + 0.75) {
        ASSERT_EQ(paper.at(x, y), 0) << x << "," << y;
      }
    }
  }
  EXPECT_GT(inside, 0);
}

TEST(Escp, GarbageNeverReadsPastTheDataNorPutsADotOffThePaper) {
  std::mt19937 rng(20240611);
  const std::string alphabet =
      esc + esc + esc + "KLYZ*3A@$\\?(CD\r\n\f" + bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 0x80, 0xFF});
  for (int round = 0; round < 400; ++round) {
    std::string data(rng() % 3000, '\0');
    for (char& ch : data) {
      ch = rng() % 2 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
    }
    const preview::Interpretation r = escp(data, round % 2 ? Paper::a4 : Paper::letter);
    if (r.error) {
      EXPECT_LE(r.error->offset, data.size());
    }
    EXPECT_LE(r.pages.size(), data.size() + 1) << "a sheet is fed by a byte of the data";
    for (const preview::Page& page : r.pages) {
      for (const preview::Dot& d : page.dots) {
        ASSERT_TRUE(d.x >= 0 && d.y >= 0 && d.x < page.sheet.printable_width && d.y < page.sheet.printable_height);
      }
      // Whatever the mix of densities and feeds, every dot position keeps
      // a pixel of its own on the exact grid.
      std::set<std::pair<int, int>> positions;
      for (const preview::Dot& d : page.dots) positions.emplace(d.x, d.y);
      const preview::Image dots = preview::render_dots(dots_only(page));
      EXPECT_EQ(std::count(dots.ink.begin(), dots.ink.end(), 255), static_cast<std::ptrdiff_t>(positions.size()));
    }
  }
}

}  // namespace
