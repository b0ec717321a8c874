// The PCL interpreter, checked dot for dot on the exact grid, and the
// detection of the printer language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "pages/feeder.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;
using preview::Language;
using preview::Paper;
using Picture = std::vector<std::string>;

// An "F" of 8 raster rows of 2 bytes, bit 128 leftmost.
const std::vector<std::string> f_rows = {
    bytes({0xFF, 0xFF}), bytes({0xC0, 0x00}), bytes({0xC0, 0x00}), bytes({0xFF, 0x00}),
    bytes({0xC0, 0x00}), bytes({0xC0, 0x00}), bytes({0xC0, 0x00}), bytes({0xC0, 0x00}),
};
const Picture f_picture = {
    "################", "##..............", "##..............", "########........",
    "##..............", "##..............", "##..............", "##..............",
};

const std::string start = esc + "E" + esc + "*t75R" + esc + "*r0A";
const std::string end = esc + "*rB" + "\n\f";

// A LaserJet homes the cursor 1/2 inch plus 3/4 of a line below the top of
// the logical page, which is the sheet's top edge: 1/2 + 1/8 inch down at 6
// lines an inch, 11/24 inch below the printable area (1/6 inch down).
// Raster graphics start there; the exact rendering lays its grid through
// their rows, each margin rounded down to whole rows: at 75 per inch the
// home is in row 46 (46 7/8) from the sheet's edge, the printable area
// starts in row 12 (12 1/2), 34 rows apart. Absolute positions count from
// the top margin, 1/2 inch down: 1/3 inch, 25 rows, below the printable
// area.
constexpr int home_rows = 34;
constexpr int top_margin_rows = 25;
const Picture f_at_home = shifted(f_picture, 0, home_rows);

std::string row(const std::string& data) { return esc + "*b" + std::to_string(data.size()) + "W" + data; }

std::string f_raster() {
  std::string s;
  for (const std::string& r : f_rows) s += row(r);
  return s;
}

preview::Page only_page(const preview::Interpretation& r) {
  EXPECT_FALSE(r.error) << r.error->message;
  EXPECT_EQ(r.pages.size(), 1u);
  return r.pages.empty() ? preview::Page{} : r.pages[0];
}

TEST(Pcl, RasterRowsInEveryCompressionMethodGiveTheSameDots) {
  struct Case {
    const char* name;
    std::string raster;
  };
  // Method 1: a repeat count less one, then the byte. Method 2 (PackBits):
  // n >= 0 copies n + 1 bytes, n < 0 repeats the next byte 1 - n times,
  // -128 is a no-op.
  const std::string rle_stem = row(bytes({0x00, 0xC0, 0x00, 0x00}));
  const std::string packbits_stem = row(bytes({0x01, 0xC0, 0x00}));
  const std::vector<Case> cases = {
      {"uncompressed", f_raster()},
      {"method 0 given", esc + "*b0M" + f_raster()},
      {"run-length", esc + "*b1M" + row(bytes({0x01, 0xFF})) + rle_stem + rle_stem +
                         row(bytes({0x00, 0xFF, 0x00, 0x00})) + rle_stem + rle_stem + rle_stem + rle_stem},
      {"run-length, lone last byte dropped", esc + "*b1M" + row(bytes({0x01, 0xFF, 0x07})) + rle_stem + rle_stem +
                                                 row(bytes({0x00, 0xFF, 0x00, 0x00})) + rle_stem + rle_stem + rle_stem +
                                                 rle_stem},
      {"PackBits", esc + "*b2M" + row(bytes({0xFF, 0xFF})) + packbits_stem +
                       row(bytes({0x80, 0x00, 0xC0, 0x00, 0x00})) + row(bytes({0x00, 0xFF, 0x00, 0x00})) +
                       packbits_stem + packbits_stem + packbits_stem + row(bytes({0x00, 0xC0}))},
      {"combined sequence", esc + "*b2m2W" + bytes({0xFF, 0xFF}) + esc + "*b3W" + bytes({0x01, 0xC0, 0x00}) + esc +
                                "*b0m2W" + bytes({0xC0, 0x00}) + row(bytes({0xFF, 0x00})) + esc + "*b1m2w" +
                                bytes({0x00, 0xC0}) + "2W" + bytes({0x00, 0xC0}) + esc + "*b2W" + bytes({0x00, 0xC0}) +
                                esc + "*b2W" + bytes({0x00, 0xC0})},
  };
  for (const Case& c : cases) {
    const preview::Image dots = preview::render_dots(only_page(pcl(start + c.raster + end)));
    EXPECT_EQ(dots_picture(dots), f_at_home) << c.name;
    EXPECT_EQ(dots.dots_per_inch_x, 75) << c.name;
    EXPECT_EQ(dots.dots_per_inch_y, 75) << c.name;
  }
}

TEST(Pcl, RasterResolutionSetsTheGrid) {
  struct Case {
    const char* command;
    double dots_per_inch;
    int home_rows;  // 5/8 inch less 1/6 inch, each rounded down to rows
  };
  for (const Case c : {Case{"*t75R", 75, 46 - 12}, Case{"*t100R", 100, 62 - 16}, Case{"*t150R", 150, 93 - 25},
                       Case{"*t200R", 200, 125 - 33}, Case{"*t300R", 300, 187 - 50}, Case{"*t600R", 600, 375 - 100},
                       Case{"*t90R", 100, 62 - 16}, Case{"*t1200R", 600, 375 - 100}}) {
    const std::string data = esc + "E" + esc + c.command + esc + "*r0A" + f_raster() + end;
    const preview::Image dots = preview::render_dots(only_page(pcl(data)));
    EXPECT_EQ(dots_picture(dots), shifted(f_picture, 0, c.home_rows)) << c.command;
    EXPECT_EQ(dots.dots_per_inch_x, c.dots_per_inch) << c.command;
    EXPECT_EQ(dots.dots_per_inch_y, c.dots_per_inch) << c.command;
  }
}

TEST(Pcl, CursorPositioningPlacesTheRaster) {
  struct Case {
    const char* name;
    std::string before;  // after the reset
    int column;
    int row;
  };
  const std::vector<Case> cases = {
      {"absolute, raster at the cursor", esc + "*p300X" + esc + "*p40Y" + esc + "*r1A", 75, top_margin_rows + 10},
      {"combined", esc + "*p300x40Y" + esc + "*r1A", 75, top_margin_rows + 10},
      {"raster at the left edge", esc + "*p300X" + esc + "*p40Y" + esc + "*r0A", 0, top_margin_rows + 10},
      {"relative", esc + "*p+200X" + esc + "*p+100X" + esc + "*p+60Y" + esc + "*p-20Y" + esc + "*r1A", 75,
       home_rows + 10},
      {"relative past the edge stops there", esc + "*p-40X" + esc + "*p+40Y" + esc + "*r1A", 0, home_rows + 10},
      {"rows skipped by ESC * b Y", esc + "*r0A" + esc + "*b10Y", 0, home_rows + 10},
      {"two line feeds, 1/3 inch", "\n\n" + esc + "*r0A", 0, home_rows + 25},
      {"implicit raster start", "", 0, home_rows},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dots_picture(only_page(pcl(esc + "E" + c.before + f_raster() + end))),
              shifted(f_picture, c.column, c.row))
        << c.name;
  }
}

TEST(Pcl, RasterLaysNoDotWhereThePrintModelKeepsThePage) {
  // A transparent white pattern, and a ROP that keeps the page under black
  // (170, D), lay none of the raster's dots; the default print model, and
  // ESC E after either, lay them all.
  for (const std::string& keeps : {esc + "*v1T", esc + "*l170O"}) {
    const preview::Interpretation r = pcl(start + keeps + f_raster() + end);
    ASSERT_FALSE(r.error);
    EXPECT_TRUE(r.pages.empty() || r.pages[0].dots.empty()) << keeps.substr(1);
    EXPECT_EQ(dots_picture(only_page(pcl(esc + "E" + keeps + start + f_raster() + end))), f_at_home);
  }
}

// Raster graphics are the print model's source as a rule is: a block of
// black raster dots in the current pattern, through the raster operation,
// lays what a rule of its size filled with the current pattern lays.
TEST(Pcl, RasterIsLaidAsARuleThroughThePrintModel) {
  const std::string ground = esc + "*p0x0Y" + esc + "*c600a400b0P";
  std::string block = esc + "*p100x100Y" + esc + "*t300R" + esc + "*r1A";
  for (int r = 0; r < 64; ++r) block += esc + "*b8W" + std::string(8, '\xFF');
  block += esc + "*rB";
  const std::string rule = esc + "*p100x100Y" + esc + "*c64a64b5P";
  const std::string ell = std::string{0, 0, 1, 0, 0, 8, 0, 8} + "\xFF\x80\x80\x80\x80\x80\x80\xC0";
  struct Case {
    const char* name;
    std::string setup;
  };
  const Case cases[] = {
      {"in a 30 % shade", esc + "*c30G" + esc + "*v2T"},
      {"in cross-hatch 3", esc + "*c3G" + esc + "*v3T"},
      {"in a user-defined pattern", esc + "*c7G" + esc + "*c" + std::to_string(ell.size()) + "W" + ell + esc + "*v4T"},
      {"white, opaque, on black", ground + esc + "*v1o1T"},
      {"an opaque shade on black", ground + esc + "*v1O" + esc + "*c50G" + esc + "*v2T"},
      {"turning the page over (ROP 85) on black", ground + esc + "*l85O"},
      {"inverted (ROP 51) on the paper", esc + "*l51O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const preview::Page raster = only_page(pcl(esc + "E" + c.setup + block + "\f"));
    const preview::Page filled = only_page(pcl(esc + "E" + c.setup + rule + "\f"));
    EXPECT_EQ(preview::render_dots(raster).ink, preview::render_dots(filled).ink);
    // A coarser picture alike, to a grey level: the raster's rows are
    // filled as one.
    const preview::Image a = preview::render_paper(raster, 100);
    const preview::Image b = preview::render_paper(filled, 100);
    ASSERT_EQ(a.ink.size(), b.ink.size());
    int most = 0;
    for (std::size_t i = 0; i < a.ink.size(); ++i) most = std::max(most, std::abs(a.ink[i] - b.ink[i]));
    EXPECT_LE(most, 1);
  }
}

TEST(Pcl, EndRasterAndPageEnds) {
  // A second raster block starts where the first left the cursor.
  EXPECT_EQ(dots_picture(only_page(pcl(start + f_raster() + esc + "*rB" + esc + "*r0A" + f_raster() + end))),
            shifted(stacked(f_picture, f_picture), 0, home_rows));

  // ESC * r C also sets compression back to none: 81 C0 is then two bytes,
  // not 128 repeats of C0.
  const preview::Page page =
      only_page(pcl(start + esc + "*b2M" + esc + "*rC" + esc + "*r0A" + row(bytes({0x81, 0xC0})) + end));
  EXPECT_EQ(dots_picture(page), shifted(Picture{"#......###"}, 0, home_rows));

  const preview::Interpretation two = pcl(start + f_raster() + esc + "*rB\f" + esc + "*r0A" + f_raster() + end);
  ASSERT_FALSE(two.error);
  ASSERT_EQ(two.pages.size(), 2u);
  EXPECT_EQ(dots_picture(two.pages[0]), f_at_home);
  EXPECT_EQ(dots_picture(two.pages[1]), f_at_home) << "FF brings the cursor back to the home position";

  const preview::Interpretation reset = pcl(start + f_raster() + start + f_raster() + esc + "*rB");
  ASSERT_EQ(reset.pages.size(), 2u) << "a reset prints the page that holds anything";
  EXPECT_EQ(dots_picture(reset.pages[1]), f_at_home);
  EXPECT_EQ(pcl(start + esc + "E" + f_raster()).pages.size(), 1u) << "a reset on a blank page feeds no sheet";
}

TEST(Pcl, RowBelowThePrintableAreaGoesToTheTopOfANewSheet) {
  // 1/6 inch is kept free at top and bottom: A4 has 852 rows at 75 per
  // inch, Letter 800. The F starts 4 rows above the end, placed from the
  // top margin, 100 PCL units (25 rows) below the printable area's top.
  struct Case {
    Paper paper;
    int rows;
  };
  for (const Case c : {Case{Paper::a4, 852}, Case{Paper::letter, 800}}) {
    const int top = c.rows - 4;
    const std::string data =
        esc + "E" + esc + "*p" + std::to_string((top - top_margin_rows) * 4) + "Y" + esc + "*r0A" + f_raster() + end;
    const preview::Interpretation r = pcl(data, c.paper);
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(dots_picture(r.pages[0]), shifted(Picture(f_picture.begin(), f_picture.begin() + 4), 0, top));
    EXPECT_EQ(dots_picture(r.pages[1]), Picture(4, "##"));
  }
}

// A LaserJet's vertical geometry, in the sheet's units of 1/600 inch from
// its top edge (the sheet's origin_y plus a position on the page): the
// logical page starts at the top edge; the top margin is 1/2 inch (300)
// down, or the lines ESC & l E sets at the current line spacing; the
// cursor's home, the first line's baseline, is 3/4 of a line below it (375
// at 6 lines an inch, 300 + 56 at 8); raster graphics start at the
// cursor, taken down to a whole dot of the 300-dpi engine (374 for a home
// of 375); absolute positions count from the top margin. The printable
// area, where the page's own positions count from, starts 1/6 inch (100)
// down. All of it alike on A4 and Letter, upright and turned.
TEST(Pcl, HomeAndRasterStartAreHalfAnInchAndThreeQuartersOfALineDown) {
  struct Case {
    const char* name;
    std::string setup;  // after the reset
    std::int32_t y;     // of the baseline and the first raster row
  };
  const std::vector<Case> cases = {
      {"home", "", 300 + 75},
      {"home at 8 lines an inch", esc + "&l8D", 300 + 56},
      {"home below a top margin of 2 lines", esc + "&l2E", 200 + 75},
      {"home below a top margin of 2 lines at 8 an inch", esc + "&l8d2E", 150 + 56},
      {"row 2", esc + "&a2R", 300 + 75 + 200},
      {"at the top margin by PCL units", esc + "*p0Y", 300},
      {"at the top margin by decipoints", esc + "&a0V", 300},
      {"two line feeds", "\n\n", 300 + 75 + 200},
  };
  for (const Paper paper : {Paper::a4, Paper::letter}) {
    for (const std::string& orientation : {std::string(), esc + "&l1O"}) {
      for (const Case& c : cases) {
        const std::string name = std::string(c.name) + (paper == Paper::a4 ? ", A4" : ", Letter") +
                                 (orientation.empty() ? "" : ", landscape");
        const std::string reset = esc + "E" + orientation + c.setup;
        const preview::Page text = only_page(pcl(reset + "H" + esc + "*r1A" + row(bytes({0x80})), paper));
        ASSERT_EQ(text.sheet.origin_y, 100) << name;
        ASSERT_EQ(text.runs.size(), 1u) << name;
        EXPECT_EQ(text.sheet.origin_y + text.runs[0].baseline, c.y) << name;
        EXPECT_EQ(text.runs[0].x, 0) << name;
        ASSERT_EQ(text.dots.size(), 1u) << name;
        const std::int32_t engine_dot_y = c.y - c.y % 2;
        EXPECT_EQ(text.sheet.origin_y + text.dots[0].y, engine_dot_y) << name << ": raster at the cursor";
        EXPECT_EQ(text.dots[0].x, 60) << name << ": raster at the cursor, one 10-pitch column on";
        const preview::Page raster =
            only_page(pcl(reset + esc + "*p300X" + esc + "*t300R" + esc + "*r0A" + row(bytes({0x80})), paper));
        ASSERT_EQ(raster.dots.size(), 1u) << name;
        EXPECT_EQ(raster.sheet.origin_y + raster.dots[0].y, engine_dot_y) << name << ": raster at the left edge";
        EXPECT_EQ(raster.dots[0].x, 0) << name << ": raster at the left edge";
      }
    }
  }
  // With no top margin the home line is 75 from the top edge, in the
  // border of 1/6 inch: the first line prints there, 3/4 of a line below
  // the page's top as GhostPCL sets it, the second a line lower; the same
  // after a page size, which sets the margins back first.
  for (const std::string& size : {std::string(), esc + "&l26A", esc + "&l2A"}) {
    const preview::Page page = only_page(pcl(esc + "E" + size + esc + "&l0E" + "A\r\nB"));
    ASSERT_EQ(page.runs.size(), 2u);
    EXPECT_EQ(page.runs[0].text, U"A");
    EXPECT_EQ(page.sheet.origin_y + page.runs[0].baseline, 75);
    EXPECT_EQ(page.sheet.origin_y + page.runs[1].baseline, 75 + 100);
  }
}

// The text length is the logical page less the margins of 1/2 inch: 10
// inches on Letter, 60 lines at 6 an inch, and 10.69 on A4, 64 lines. The
// next line goes to the top of a new sheet.
TEST(Pcl, DefaultTextLengthHoldsSixtyLinesOnLetterAndSixtyFourOnA4) {
  for (const auto& [paper, lines] : {std::pair{Paper::letter, 60}, std::pair{Paper::a4, 64}}) {
    std::string data = esc + "E";
    for (int i = 0; i <= lines; ++i) data += "L\r\n";
    const preview::Interpretation r = pcl(data, paper);
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.pages.size(), 2u) << lines;
    ASSERT_EQ(r.pages[0].runs.size(), static_cast<std::size_t>(lines));
    EXPECT_EQ(r.pages[0].sheet.origin_y + r.pages[0].runs.back().baseline, 375 + (lines - 1) * 100);
    ASSERT_EQ(r.pages[1].runs.size(), 1u);
    EXPECT_EQ(r.pages[1].sheet.origin_y + r.pages[1].runs[0].baseline, 375) << "at the home position";
  }
}

TEST(Pcl, SequencesWithDataAreSkippedWithTheirData) {
  const std::string data = esc + "%-12345X@PJL ENTER LANGUAGE=PCL\r\n" + start + esc + "&l0o26A" + esc + "(s4W" + esc +
                           "*b1W" + bytes({0xFF}) + esc + ")s3W" + "\f\f\f" + esc + "&p2X" + esc + "E" + esc + "*c2W" +
                           "\f\n" + esc + "(10U" + esc + "(s0p12h10v0s0b3T" + esc + "9" + f_raster() + end;
  EXPECT_EQ(dots_picture(dots_only(only_page(pcl(data)))), f_at_home);
}

TEST(Pcl, CutShortOrUnsupportedSequenceIsReportedAtItsOffset) {
  struct Case {
    std::string sequence;
    const char* message;
  };
  const std::vector<Case> cases = {
      {esc, "ESC at the end of the data"},
      {esc + "*", "ESC * cut short at the end of the data"},
      {esc + "*b", "ESC *b cut short at the end of the data"},
      {esc + "*b12", "ESC *b cut short at the end of the data"},
      {esc + "*b2m", "ESC *b cut short at the end of the data"},
      {esc + "*b5W" + bytes({1, 2, 3}), "ESC *b W raster row cut short: 5 bytes announced, 3 in the data"},
      {esc + "(s10W" + "abc", "ESC (s W data cut short: 10 bytes announced, 3 in the data"},
      {esc + "&p4X" + "ab", "ESC &p X data cut short: 4 bytes announced, 2 in the data"},
      {esc + "*b3m1W" + bytes({0}), "ESC *b W: raster compression method 3 is not supported"},
  };
  const std::string before = start + f_raster() + "\f";
  for (const Case& c : cases) {
    const preview::Interpretation r = pcl(before + c.sequence);
    ASSERT_TRUE(r.error) << c.message;
    EXPECT_EQ(r.error->offset, before.size()) << c.message;
    EXPECT_EQ(r.error->message, c.message);
    EXPECT_EQ(r.pages.size(), 1u) << "the page before the damage is kept";
  }
}

TEST(Pcl, EveryCutOfAStreamIsReportedAtTheSequenceItCuts) {
  const std::vector<std::string> commands = {
      esc + "E",
      esc + "*t75R",
      esc + "*r0A",
      row(f_rows[0]),
      esc + "*b2m3W" + bytes({0x01, 0xC0, 0x00}),
      esc + "(s3W" + "abc",
      "x",
      "\n",
      esc + "*rB",
      "\f",
  };
  std::string data;
  std::vector<std::size_t> starts;
  for (const std::string& c : commands) {
    starts.push_back(data.size());
    data += c;
  }
  for (std::size_t cut = 0; cut <= data.size(); ++cut) {
    const preview::Interpretation r = pcl(data.substr(0, cut));
    if (std::find(starts.begin(), starts.end(), cut) != starts.end() || cut == data.size()) {
      EXPECT_FALSE(r.error) << "cut at " << cut << ": " << r.error->message;
    } else {
      ASSERT_TRUE(r.error) << "cut at " << cut;
      EXPECT_EQ(r.error->offset, *(std::upper_bound(starts.begin(), starts.end(), cut) - 1)) << "cut at " << cut;
    }
  }
}

TEST(Pcl, PaperRenderingDrawsSquareCells) {
  const preview::Page page = only_page(pcl(start + row(bytes({0xA0})) + row(bytes({0x00})) + row(bytes({0x10})) + end));
  ASSERT_EQ(page.dots.size(), 3u);
  const int dpi = 200;
  const preview::Image paper = preview::render_paper(page, dpi);
  EXPECT_EQ(paper.width, 1654);
  EXPECT_EQ(paper.height, 2339);
  const double k = dpi / 600.0;
  for (int y = 0; y < paper.height; ++y) {
    for (int x = 0; x < paper.width; ++x) {
      bool inside = false;
      bool touching = false;
      for (const preview::Dot& d : page.dots) {
        const double left = (page.sheet.origin_x + d.x) * k;
        const double top = (page.sheet.origin_y + d.y) * k;
        const double right = left + d.w * k;
        const double bottom = top + d.h * k;
        inside = inside || (x >= left && x + 1 <= right && y >= top && y + 1 <= bottom);
        touching = touching || (x + 1 > left && x < right && y + 1 > top && y < bottom);
      }
      if (inside) {
        ASSERT_EQ(paper.at(x, y), 255) << x << "," << y;
      } else if (!touching) {
        ASSERT_EQ(paper.at(x, y), 0) << x << "," << y;
      }
    }
  }
}

TEST(Pcl, GarbageNeverReadsPastTheDataNorPutsADotOffThePaper) {
  std::mt19937 rng(75300);
  const std::string alphabet = esc + esc + esc + "*&()%-+.0123456789bprtWMAYXBCEs\r\n\f" + bytes({0, 0x80, 0xFF});
  for (int round = 0; round < 400; ++round) {
    std::string data(rng() % 3000, '\0');
    for (char& ch : data) ch = rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
    const preview::Interpretation r = pcl(data, round % 2 ? Paper::a4 : Paper::letter);
    if (r.error) {
      EXPECT_LE(r.error->offset, data.size());
    }
    for (const preview::Page& page : r.pages) {
      for (const preview::Dot& d : page.dots) {
        ASSERT_TRUE(d.x >= 0 && d.y >= 0 && d.x < page.sheet.printable_width && d.y < page.sheet.printable_height);
      }
    }
  }
}

TEST(Pcl, EveryFormFeedIsASheetHoweverMany) {
  const preview::Interpretation r = pcl(std::string(1005, '\f'));
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.pages.size(), 1005u);
}

TEST(PrinterLanguage, IsJudgedFromTheFirstTellingCommand) {
  struct Case {
    const char* name;
    std::string data;
    Language language;
  };
  const std::vector<Case> cases = {
      {"PCL chart print", start + row(bytes({1})), Language::pcl},
      {"ESC/P chart print", "\r" + esc + "3" + bytes({24}) + "\n" + esc + "Z" + count16(1) + bytes({1}),
       Language::escp},
      {"ESC/P column data holding PCL bytes", esc + "K" + count16(6) + esc + "*b2W" + "\f", Language::escp},
      {"universal exit and PJL", esc + "%-12345X@PJL\r\n", Language::pcl},
      {"raster row after text", "Title\r\n" + esc + "*b2W" + bytes({0, 0}), Language::pcl},
      {"end raster", "\n" + esc + "*rB", Language::pcl},
      {"font selection", esc + "(s3B", Language::pcl},
      {"page setup", esc + "&l1O", Language::pcl},
      {"ESC/P reset then emphasis", esc + "@" + esc + "E" + "Bold", Language::escp},
      {"ESC/P emphasis then a bit image", esc + "E" + "Bold" + esc + "K" + count16(0), Language::escp},
      {"reset and text", esc + "E" + "Text\f", Language::pcl},
      {"ESC * with a density", esc + "*" + bytes({3}) + count16(1) + bytes({0x80}), Language::escp},
      {"ESC/P 2 extended command", esc + "(c" + count16(4) + bytes({1, 2, 3, 4}) + esc + "L" + count16(0),
       Language::escp},
      {"ESC/P emphasis then a PCL-looking parameter", esc + "!" + bytes({0x20}) + esc + "K" + count16(0),
       Language::escp},
      {"plain text", "Hello\r\n\f", Language::escp},
      {"ESC/P report: emphasis, then double width", esc + "E" + esc + "W1" + "Report\r\n", Language::escp},
      {"ESC/P report: emphasis, then elite", esc + "E" + "Report" + esc + "M" + "\r\n", Language::escp},
      {"ESC/P report: a bold heading, then bold off", esc + "E\r\nHeading" + esc + "F\r\nplain\f", Language::escp},
      {"ESC/P report: underline on", esc + "E" + esc + "-1" + "Heading\r\n", Language::escp},
      {"ESC/P report: superscript", esc + "E" + "m" + esc + "S0" + "2\r\n", Language::escp},
      {"PCL text after a reset and a symbol set", esc + "E" + esc + "(10U" + "Report\r\n", Language::pcl},
      {"nothing", "", Language::escp},
  };
  for (const Case& c : cases) EXPECT_EQ(preview::detect_language(as_bytes(c.data)), c.language) << c.name;
}

}  // namespace

// A fixed-spaced font is as big as its pitch makes it: the height asked
// for does not count, and the letters move the cursor on by the pitch.
// Courier is 12 point at 10 characters an inch, 7.2 at 16.67; Line
// Printer 8.5 at 16.67. A proportional font keeps the height asked for.
TEST(Pcl, AFixedSpacedFontIsTheSizeOfItsPitch) {
  struct Case {
    const char* name;
    std::string select;
    std::int32_t pitch;  // 1/600 inch from a character to the next
    std::int32_t size;   // the em, 1/600 inch
  };
  const Case cases[] = {
      {"Courier, the default", "", 60, 100},
      {"12 pitch", esc + "(s12H", 50, 83},
      {"16.67 pitch, a height of 8.5 asked for", esc + "(s0p16.67h8.5v3T", 36, 60},
      {"10 pitch, 24 point asked for", esc + "(s0p10h24v3T", 60, 100},
      {"Line Printer", esc + "(s0T", 36, 71},
      {"proportional 24 point", esc + "(s1p24v4148T", 0, 200},
  };
  for (const Case& c : cases) {
    const preview::Interpretation r = pcl(esc + "E" + c.select + "HH");
    ASSERT_EQ(r.pages.size(), 1u) << c.name;
    ASSERT_EQ(r.pages[0].runs.size(), 1u) << c.name;
    const preview::TextRun& run = r.pages[0].runs[0];
    EXPECT_EQ(run.size, c.size) << c.name;
    if (c.pitch > 0) {
      EXPECT_EQ(run.pitch, c.pitch) << c.name;
    }
    EXPECT_EQ(run.text, U"HH") << c.name << ": each H one cell on";
  }
}

namespace {

// Letters through the print model, on a black rule or the bare paper: each
// dot of a letter (where the plain letters ink it) is what the raster
// operation makes of the ground under the current pattern's dot there,
// each dot between a letter's strokes the same for the white of an opaque
// source; the rest of the page stays as it was.
TEST(Pcl, LettersAreLaidThroughThePrintModel) {
  using preview::Laid;
  using preview::PrintModel;
  const std::string ground = esc + "*p0x0Y" + esc + "*c600a150b0P";
  const std::string shade = esc + "*p0x0Y" + esc + "*c600a150b50g2P";
  const std::string text = esc + "*p30x100Y" + "OOOO";
  struct Case {
    const char* name;
    bool on_black;
    int pattern;  // ESC * v T: 0 black, 1 white, 2 a 50 % shade
    PrintModel model;
  };
  const Case cases[] = {
      {"white letters on black", true, 1, {252, false, true}},
      {"white letters, the pattern transparent", true, 1, {252, false, false}},
      {"letters in a shade", false, 2, {252, false, false}},
      {"letters in an opaque shade on black", true, 2, {252, false, true}},
      {"an opaque source on black", true, 0, {252, true, false}},
      {"an opaque source in an opaque shade on black", true, 2, {252, true, true}},
      {"an opaque source in a shade through 240 (P)", true, 2, {240, true, true}},
      {"inverted letters (51), transparent", true, 0, {51, false, false}},
      {"inverted letters (51), opaque", false, 0, {51, true, false}},
      {"letters turning the page over (85)", true, 0, {85, false, false}},
  };
  const preview::Image letters = preview::render_dots(only_page(pcl(esc + "E" + text)));
  const preview::Image cells = preview::render_dots(only_page(pcl(esc + "E" + shade)));
  const preview::Image rule = preview::render_dots(only_page(pcl(esc + "E" + ground)));
  for (const Case& c : cases) {
    const std::string setup = esc + "*c50G" + esc + "*v" + std::to_string(c.pattern) + "T" + esc + "*v" +
                              (c.model.source_opaque ? "1" : "0") + "N" + esc + "*v" +
                              (c.model.pattern_opaque ? "1" : "0") + "O" + esc + "*l" + std::to_string(c.model.rop) + "O";
    const preview::Page page = only_page(pcl(esc + "E" + (c.on_black ? ground : "") + setup + text));
    ASSERT_EQ(page.runs.size(), 1u) << c.name;
    ASSERT_GE(page.runs[0].ink, 1u) << c.name;
    ASSERT_EQ(page.inks.size(), 1u) << c.name;
    EXPECT_EQ(page.inks[0].model, c.model) << c.name;
    const preview::Image got = preview::render_dots(page);
    ASSERT_EQ(got.width, letters.width);
    ASSERT_EQ(got.height, letters.height);
    const auto after = [&](Laid how, bool black) {
      return how == Laid::black || (how == Laid::keep && black) || (how == Laid::invert && !black);
    };
    int glyph = 0;
    int glyph_wrong = 0;
    int between = 0;
    int between_wrong = 0;
    int elsewhere_wrong = 0;
    // The columns and rows the letters reach: a dot with letters on all
    // four sides in its row and column lies in a letter's counter.
    std::vector<int> top(static_cast<std::size_t>(got.width), got.height);
    std::vector<int> bottom(static_cast<std::size_t>(got.width), -1);
    for (int y = 0; y < got.height; ++y) {
      for (int x = 0; x < got.width; ++x) {
        if (letters.at(x, y) == 0) continue;
        top[static_cast<std::size_t>(x)] = std::min(top[static_cast<std::size_t>(x)], y);
        bottom[static_cast<std::size_t>(x)] = std::max(bottom[static_cast<std::size_t>(x)], y);
      }
    }
    for (int y = 0; y < got.height; ++y) {
      int first = -1;
      int last = -1;
      for (int x = 0; x < got.width; ++x) {
        if (letters.at(x, y) != 0) last = (first < 0 ? first = x : x);
      }
      for (int x = 0; x < got.width; ++x) {
        const bool pattern_black = c.pattern == 0 || (c.pattern == 2 && cells.at(x, y) != 0);
        const bool under = c.on_black && rule.at(x, y) != 0;
        const bool is = got.at(x, y) != 0;
        const auto column = static_cast<std::size_t>(x);
        if (letters.at(x, y) != 0) {
          ++glyph;
          glyph_wrong += is != after(preview::laid(c.model, true, pattern_black), under);
        } else if (x > first && x < last && y > top[column] && y < bottom[column]) {
          ++between;
          between_wrong += is != after(preview::laid(c.model, false, pattern_black), under);
        } else if (first < 0) {
          elsewhere_wrong += is != under;
        }
      }
    }
    EXPECT_GT(glyph, 200) << c.name;
    EXPECT_LE(glyph_wrong, glyph / 50) << c.name;
    EXPECT_GT(between, 100) << c.name;
    EXPECT_LE(between_wrong, between / 20) << c.name;
    EXPECT_EQ(elsewhere_wrong, 0) << c.name;
  }
}

// An underline is laid as its letters are, in their pattern and through
// their print model: white under white letters on a black rule, a shade
// under shaded ones.
TEST(Pcl, AnUnderlineIsLaidInItsLettersInk) {
  const std::string rule = esc + "*p0x0Y" + esc + "*c900a150b0P";
  const std::string at = esc + "*p30x100Y";
  const std::string plain = at + "Underlined";
  const std::string underlined = at + esc + "&d0D" + "Underlined" + esc + "&d@";
  const preview::Image letters = preview::render_dots(only_page(pcl(esc + "E" + rule + plain)));
  const preview::Image with_line = preview::render_dots(only_page(pcl(esc + "E" + rule + esc + "*v1o1T" + underlined)));
  const preview::Image black_line = preview::render_dots(only_page(pcl(esc + "E" + underlined)));
  const preview::Image no_line = preview::render_dots(only_page(pcl(esc + "E" + plain)));
  const preview::Image shaded = preview::render_dots(only_page(pcl(esc + "E" + esc + "*c30G" + esc + "*v2T" + underlined)));
  ASSERT_EQ(with_line.width, letters.width);
  ASSERT_EQ(black_line.width, no_line.width);
  ASSERT_EQ(shaded.width, no_line.width);
  int line = 0;
  int white = 0;
  int shade = 0;
  for (int y = 0; y < black_line.height; ++y) {
    for (int x = 0; x < black_line.width; ++x) {
      // The underline's dots: inked by the plain underline, not by the
      // letters alone.
      if (black_line.at(x, y) == 0 || no_line.at(x, y) != 0) continue;
      ++line;
      white += with_line.at(x, y) == 0;
      shade += shaded.at(x, y) != 0;
    }
  }
  ASSERT_GT(line, 100);
  EXPECT_EQ(white, line) << "white letters' underline on black";
  EXPECT_GT(shade, line / 10) << "a shaded underline";
  EXPECT_LT(shade, line * 6 / 10) << "a shaded underline";
}

}  // namespace
