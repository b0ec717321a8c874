#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gfx/adapter.h"
#include "gfx/gfx.h"
#include "support/picture.h"

namespace {

using gfx::Adapter;
using gfx::AdapterKind;
using gfx::Monitor;
using testing_support::Picture;
using testing_support::same_picture;

constexpr std::array<int16_t, 10> all_modes{1, 2, 3, 6, 7, 8, 15, 16, 17, 18};

struct OfferCase {
  AdapterKind kind;
  Monitor monitor;
  int16_t start;
  std::vector<int16_t> offered;
};

const std::vector<OfferCase> offer_cases = {
    {AdapterKind::cga, Monitor::colour, 3, {1, 2, 3, 6}},
    {AdapterKind::ega, Monitor::enhanced, 3, {1, 2, 3, 6, 16}},
    {AdapterKind::ega, Monitor::colour, 3, {1, 2, 3, 6}},
    {AdapterKind::ega, Monitor::mono, 7, {7, 15}},
    {AdapterKind::vga, Monitor::analog, 3, {1, 2, 3, 6, 7, 15, 16, 17, 18}},
    {AdapterKind::mcga, Monitor::analog, 3, {1, 2, 3, 6, 17}},
    {AdapterKind::hercules, Monitor::mono, 7, {7, 8}},
    {AdapterKind::mda, Monitor::mono, 7, {7}},
};

TEST(GfxAdapter, EachAdapterAndMonitorOffersItsModesAndAFailedSetKeepsTheOldScreen) {
  for (const OfferCase& c : offer_cases) {
    for (int16_t mode : all_modes) {
      const bool offered = std::find(c.offered.begin(), c.offered.end(), mode) != c.offered.end();
      EXPECT_EQ(gfx::offers_mode(c.kind, c.monitor, mode), offered);
      Adapter a(c.kind, c.monitor, c.start);
      const int16_t before = *std::max_element(c.offered.begin(), c.offered.end());
      a.set_mode(before);  // the adapter's best mode, with a mark on it
      a.set_line_pattern(0x1234);
      a.set_text_position(3, 4);
      a.out_text("x");
      a.move_to(0, 0);
      a.line_to(5, 0);
      const std::vector<uint8_t> pixels(a.pixels().begin(), a.pixels().end());
      const std::vector<gfx::TextCell> cells(a.text_cells().begin(), a.text_cells().end());
      const int16_t result = a.set_mode(mode);
      const std::string what = std::string(gfx::adapter_name(c.kind)) + "+" +
                               std::string(gfx::monitor_name(c.monitor)) + " mode " + std::to_string(mode);
      if (offered) {
        EXPECT_NE(result, 0) << what;
        EXPECT_EQ(a.mode(), mode) << what;
        EXPECT_EQ(a.config().mode, mode) << what;
      } else {
        EXPECT_EQ(result, 0) << what;
        EXPECT_EQ(a.mode(), before) << what;
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), a.pixels().begin(), a.pixels().end())) << what;
        EXPECT_TRUE(std::equal(cells.begin(), cells.end(), a.text_cells().begin(), a.text_cells().end())) << what;
        EXPECT_EQ(a.line_pattern(), 0x1234) << what;
        EXPECT_EQ(a.text_column(), 5) << what;
      }
    }
  }
}

TEST(GfxAdapter, ConfigurationOfEveryModeOnVga) {
  struct Row {
    int16_t mode, x, y, columns, rows, colours;
  };
  const Row rows[] = {
      {1, 0, 0, 40, 25, 32},     {2, 0, 0, 80, 25, 32},       {3, 0, 0, 80, 25, 32},
      {7, 0, 0, 80, 25, 32},     {6, 640, 200, 80, 25, 2},    {15, 640, 350, 80, 25, 4},
      {16, 640, 350, 80, 25, 16}, {17, 640, 480, 80, 30, 2},  {18, 640, 480, 80, 30, 16},
  };
  Adapter a(AdapterKind::vga, Monitor::analog, 3);
  for (const Row& r : rows) {
    ASSERT_NE(a.set_mode(r.mode), 0);
    const gfx_config c = a.config();
    EXPECT_EQ(c.x_pixels, r.x) << r.mode;
    EXPECT_EQ(c.y_pixels, r.y) << r.mode;
    EXPECT_EQ(c.text_columns, r.columns) << r.mode;
    EXPECT_EQ(c.text_rows, r.rows) << r.mode;
    EXPECT_EQ(c.colours, r.colours) << r.mode;
    EXPECT_EQ(c.mode, r.mode);
    EXPECT_EQ(c.adapter, 8);
    EXPECT_EQ(c.monitor, 24);
    EXPECT_GT(c.video_memory_kb, 0);
    EXPECT_EQ(a.pixels().size(), static_cast<std::size_t>(r.x) * static_cast<std::size_t>(r.y));
  }
  Adapter h(AdapterKind::hercules, Monitor::mono, 7);
  ASSERT_NE(h.set_mode(8), 0);
  EXPECT_EQ(h.config().x_pixels, 720);
  EXPECT_EQ(h.config().y_pixels, 348);
  EXPECT_EQ(h.config().adapter, 32);
  EXPECT_EQ(h.config().monitor, 1);
}

TEST(GfxAdapter, UnusableCombinationsAndStartModesAreRefusedWithAReason) {
  EXPECT_THROW(Adapter(AdapterKind::cga, Monitor::mono, 7), std::invalid_argument);
  EXPECT_THROW(Adapter(AdapterKind::mda, Monitor::colour, 3), std::invalid_argument);
  EXPECT_THROW(Adapter(AdapterKind::vga, Monitor::enhanced, 3), std::invalid_argument);
  EXPECT_THROW(Adapter(AdapterKind::hercules, Monitor::analog, 3), std::invalid_argument);
  try {
    Adapter(AdapterKind::vga, Monitor::analog, 18);
    ADD_FAILURE() << "a graphics start mode was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("text modes: 1, 2, 3, 7"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Adapter(AdapterKind::mda, Monitor::mono, 3), std::invalid_argument);
  for (AdapterKind k : {AdapterKind::mda, AdapterKind::cga, AdapterKind::ega, AdapterKind::vga, AdapterKind::mcga,
                        AdapterKind::hercules}) {
    EXPECT_TRUE(gfx::usable(k, gfx::default_monitor(k))) << gfx::adapter_name(k);
  }
}

TEST(GfxAdapter, SettingAModeEvenTheSameOneClearsAndResetsPatternsAndTextPosition) {
  Adapter a(AdapterKind::ega, Monitor::enhanced, 3);
  ASSERT_NE(a.set_mode(16), 0);
  a.set_colour(5);
  const uint8_t sparse[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
  a.set_fill_pattern(sparse);
  a.set_line_pattern(0x8000);
  a.rectangle(gfx_interior, 0, 0, 639, 349);
  a.set_text_position(10, 10);
  ASSERT_NE(a.set_mode(16), 0);
  EXPECT_TRUE(same_picture(a.pixels(), Picture(640, 350, 0)));
  EXPECT_EQ(a.line_pattern(), 0xFFFF);
  EXPECT_EQ(a.text_row(), 1);
  EXPECT_EQ(a.text_column(), 1);
  a.set_colour(5);
  a.rectangle(gfx_interior, 0, 0, 7, 7);
  a.move_to(0, 8);
  a.line_to(15, 8);
  Picture want(640, 350, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) want.at(x, y) = 5;
  for (int x = 0; x < 16; ++x) want.at(x, 8) = 5;
  EXPECT_TRUE(same_picture(a.pixels(), want)) << "fill and line patterns are solid again";
}

TEST(GfxAdapter, ColoursAreLimitedToTheModesRange) {
  struct Row {
    int16_t mode, asked, drawn;
  };
  const Row rows[] = {{6, 1, 1},    {6, 2, 1},   {6, 32767, 1}, {6, -1, 0},  {15, 2, 2},   {15, 9, 3},
                      {15, 25, 3},  {16, 15, 15}, {16, 16, 15},  {16, -32768, 0}, {17, 7, 1}, {18, 12, 12}};
  Adapter a(AdapterKind::vga, Monitor::analog, 3);
  for (const Row& r : rows) {
    a.set_mode(r.mode);
    a.set_colour(r.asked);
    a.move_to(3, 4);
    a.line_to(3, 4);
    EXPECT_EQ(a.get_pixel(3, 4), r.drawn) << "mode " << r.mode << " colour " << r.asked;
    a.set_text_colour(r.asked);
    EXPECT_EQ(a.text_colour(), r.drawn) << "text, mode " << r.mode << " colour " << r.asked;
  }
}

// A mode 6 screen with the pixels a line of `pattern` from (x0, y0) to
// (x1, y1) should paint, stepping from `first` along the given pixels.
Picture pattern_line(const std::vector<std::pair<int, int>>& path, uint16_t pattern) {
  Picture p(640, 200, 0);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (pattern & (0x8000u >> (i % 16))) p.at(path[i].first, path[i].second) = 1;
  }
  return p;
}

TEST(GfxAdapter, LinePatternStartsWithBit15AtTheSmallerXEndOrTheStartOfAVerticalLine) {
  Adapter a(AdapterKind::cga, Monitor::colour, 3);
  const uint16_t pattern = 0xE4C1;  // asymmetric, so a reversed run shows
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> path;  // in pattern order
  };
  std::vector<Case> cases;
  {
    Case c{"horizontal drawn right to left", 40, 7, 3, 7, {}};
    for (int x = 3; x <= 40; ++x) c.path.push_back({x, 7});
    cases.push_back(c);
  }
  {
    Case c{"vertical drawn upwards", 9, 60, 9, 20, {}};
    for (int y = 60; y >= 20; --y) c.path.push_back({9, y});
    cases.push_back(c);
  }
  {
    Case c{"vertical drawn downwards", 9, 20, 9, 60, {}};
    for (int y = 20; y <= 60; ++y) c.path.push_back({9, y});
    cases.push_back(c);
  }
  {
    Case c{"diagonal drawn from the larger x", 50, 10, 20, 40, {}};
    for (int i = 0; i <= 30; ++i) c.path.push_back({20 + i, 40 - i});
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    a.set_mode(6);
    a.set_line_pattern(pattern);
    a.move_to(static_cast<int16_t>(c.x0), static_cast<int16_t>(c.y0));
    a.line_to(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1));
    EXPECT_TRUE(same_picture(a.pixels(), pattern_line(c.path, pattern))) << c.what;
  }
  // Each line restarts the pattern: two lines joined end to end both begin
  // with bit 15.
  a.set_mode(6);
  a.set_line_pattern(0x8000);
  a.move_to(0, 5);
  a.line_to(9, 5);
  a.line_to(19, 5);
  Picture want(640, 200, 0);
  want.at(0, 5) = want.at(9, 5) = 1;
  EXPECT_TRUE(same_picture(a.pixels(), want)) << "two lines";
}

TEST(GfxAdapter, RectangleOutlineTakesCornersInEitherOrderAndRestartsThePatternOnEachSide) {
  Adapter a(AdapterKind::cga, Monitor::colour, 3);
  std::vector<std::vector<uint8_t>> pictures;
  for (auto [x1, y1, x2, y2] : {std::array<int16_t, 4>{10, 20, 30, 25}, {30, 25, 10, 20}, {10, 25, 30, 20},
                               {30, 20, 10, 25}}) {
    a.set_mode(6);
    a.set_line_pattern(0xC000);
    a.rectangle(gfx_border, x1, y1, x2, y2);
    pictures.emplace_back(a.pixels().begin(), a.pixels().end());
  }
  Picture want(640, 200, 0);
  for (int y : {20, 25}) {
    for (int x : {10, 11, 26, 27}) want.at(x, y) = 1;  // top and bottom, from the left, every 16 pixels
  }
  for (int x : {10, 30}) want.at(x, 20) = want.at(x, 21) = 1;  // sides, from the top
  for (const auto& p : pictures) EXPECT_TRUE(same_picture(p, want));
}

TEST(GfxAdapter, FillPatternIsAnchoredToScreenCoordinatesAndLeavesZeroBits) {
  Adapter a(AdapterKind::ega, Monitor::enhanced, 3);
  a.set_mode(16);
  // An "F" that is not symmetric in either direction.
  const uint8_t f[8] = {0x7E, 0x40, 0x40, 0x7C, 0x40, 0x40, 0x40, 0x00};
  a.set_colour(2);
  a.rectangle(gfx_interior, 0, 0, 639, 349);
  a.set_colour(13);
  a.set_fill_pattern(f);
  a.rectangle(gfx_interior, 21, 13, 5, 42);  // corners in the other order, not on the tile grid
  Picture want(640, 350, 2);
  for (int y = 13; y <= 42; ++y)
    for (int x = 5; x <= 21; ++x)
      if (f[y % 8] & (0x80u >> (x % 8))) want.at(x, y) = 13;
  EXPECT_TRUE(same_picture(a.pixels(), want));
}

TEST(GfxAdapter, DrawingIsClippedToTheScreenAlsoForExtremeCoordinates) {
  Adapter a(AdapterKind::cga, Monitor::colour, 3);
  a.set_mode(6);
  a.move_to(-32768, -32768);
  a.line_to(32767, 32767);
  a.move_to(-32768, 150);
  a.line_to(32767, 150);
  a.rectangle(gfx_border, -32768, -32768, 32767, 32767);  // every side off the screen
  Picture want(640, 200, 0);
  for (int i = 0; i < 200; ++i) want.at(i, i) = 1;
  for (int x = 0; x < 640; ++x) want.at(x, 150) = 1;
  EXPECT_TRUE(same_picture(a.pixels(), want));
  a.rectangle(gfx_interior, 32767, 32767, -32768, -32768);
  EXPECT_TRUE(same_picture(a.pixels(), Picture(640, 200, 1)));
  a.rectangle(gfx_interior, 700, 10, 900, 20);
  a.rectangle(gfx_interior, 10, -50, 20, -1);
  EXPECT_TRUE(same_picture(a.pixels(), Picture(640, 200, 1))) << "off-screen rectangles paint nothing";
  for (auto [x, y] : {std::pair<int16_t, int16_t>{-1, 0}, {0, -1}, {640, 0}, {0, 200}, {-32768, 32767}}) {
    EXPECT_EQ(a.get_pixel(x, y), -1) << x << "," << y;
  }
  EXPECT_EQ(a.get_pixel(639, 199), 1);
}

TEST(GfxAdapter, TextModesDrawNothingAndReadMinusOne) {
  Adapter a(AdapterKind::vga, Monitor::analog, 3);
  a.set_colour(4);
  a.move_to(0, 0);
  a.line_to(100, 100);
  a.rectangle(gfx_interior, 0, 0, 10, 10);
  a.rectangle(gfx_border, 0, 0, 10, 10);
  EXPECT_TRUE(a.pixels().empty());
  EXPECT_EQ(a.get_pixel(0, 0), -1);
  EXPECT_EQ(a.get_pixel(5, 5), -1);
  for (const gfx::TextCell& c : a.text_cells()) ASSERT_EQ(c, (gfx::TextCell{' ', 0x07}));
}

// The characters of a text screen, one string a row, with trailing blanks
// cut.
std::vector<std::string> screen_text(const Adapter& a) {
  std::vector<std::string> rows;
  const auto cells = a.text_cells();
  const int columns = a.info().columns;
  for (int r = 0; r < a.info().rows; ++r) {
    std::string line;
    for (int c = 0; c < columns; ++c) line += static_cast<char>(cells[static_cast<std::size_t>(r * columns + c)].character);
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

TEST(GfxAdapter, TextPositionIsClampedAndTextGoesWhereLineFeedCarriageReturnAndWrapSay) {
  Adapter a(AdapterKind::vga, Monitor::analog, 1);  // 40 x 25
  a.set_text_position(0, -5);
  EXPECT_EQ(a.text_row(), 1);
  EXPECT_EQ(a.text_column(), 1);
  a.set_text_position(99, 99);
  EXPECT_EQ(a.text_row(), 25);
  EXPECT_EQ(a.text_column(), 40);
  a.set_text_position(2, 3);
  a.set_text_colour(30);
  a.out_text("ab\ncd\rX");
  a.set_text_position(4, 38);
  a.out_text("wrap");
  std::vector<std::string> want(25);
  want[1] = "  ab";
  want[2] = "Xd";
  want[3] = std::string(37, ' ') + "wra";
  want[4] = "p";
  EXPECT_EQ(screen_text(a), want);
  // Text colours 16-31 blink in a text mode.
  EXPECT_EQ(a.text_cells()[40 + 2].attribute, 0x8E);
  EXPECT_EQ(a.text_row(), 5);
  EXPECT_EQ(a.text_column(), 2);
}

TEST(GfxAdapter, TheScreenScrollsUpOnceForEachRowTheTextMovesBelowTheLast) {
  Adapter a(AdapterKind::vga, Monitor::analog, 3);
  for (int r = 1; r <= 25; ++r) {
    a.set_text_position(static_cast<int16_t>(r), 1);
    a.out_text(std::string(1, static_cast<char>('A' + r - 1)));
  }
  // Filling the last row to its end does not scroll yet.
  a.set_text_position(25, 80);
  a.out_text("!");
  std::vector<std::string> want;
  for (int r = 0; r < 25; ++r) want.push_back(std::string(1, static_cast<char>('A' + r)));
  want[24] = "Y" + std::string(78, ' ') + "!";
  EXPECT_EQ(screen_text(a), want);
  // The next character scrolls once; three line feeds scroll three times.
  a.out_text("1\n\n\n2");
  std::vector<std::string> after(want.begin() + 4, want.end());
  after.insert(after.end() - 0, {"1", "", "", "2"});
  EXPECT_EQ(screen_text(a), after);
}

// A glyph table with an asymmetric "F" for 'F' and, for the line drawing
// boundary bytes, a glyph whose 8th column is lit.
gfx::GlyphTable test_glyphs(int height) {
  gfx::GlyphTable t;
  t.height = height;
  t.rows.assign(256 * static_cast<std::size_t>(height), 0);
  for (int r = 0; r < height; ++r) {
    const uint8_t f = r == 1 ? 0xFE : (r == 5 ? 0xF0 : (r >= 1 && r < height - 2 ? 0xC0 : 0x00));
    t.rows[static_cast<std::size_t>('F' * height + r)] = f;
    for (int c : {0xBF, 0xC0, 0xDF, 0xE0}) t.rows[static_cast<std::size_t>(c * height + r)] = (r % 3 == 0) ? 0x81 : 0x10;
  }
  return t;
}

TEST(GfxAdapter, GraphicsTextFillsWholeCellsAndOnlyLineDrawingBytesFillTheNinthColumn) {
  Adapter a(AdapterKind::hercules, Monitor::mono, 7);
  a.set_glyphs(test_glyphs(14));
  a.set_mode(8);
  a.set_colour(1);
  a.rectangle(gfx_interior, 0, 0, 719, 347);  // the glyph background must be colour 0
  a.set_text_position(2, 3);
  a.out_text("F\xBF\xC0\xDF\xE0");
  a.set_text_position(25, 80);  // the last row, cut at pixel row 347
  a.out_text("F");
  Picture want(720, 348, 1);
  const gfx::GlyphTable t = test_glyphs(14);
  auto cell = [&](int row, int column, uint8_t byte) {
    const int x0 = (column - 1) * 9, y0 = (row - 1) * 14;
    want.glyph(x0, y0, 9, t.glyph(byte), 1);
    const bool line_drawing = byte >= 0xC0 && byte <= 0xDF;
    for (int r = 0; r < 14 && y0 + r < 348; ++r) {
      want.at(x0 + 8, y0 + r) = line_drawing && (t.glyph(byte)[static_cast<std::size_t>(r)] & 1) ? 1 : 0;
    }
  };
  cell(2, 3, 'F');
  cell(2, 4, 0xBF);
  cell(2, 5, 0xC0);
  cell(2, 6, 0xDF);
  cell(2, 7, 0xE0);
  cell(25, 80, 'F');
  EXPECT_TRUE(same_picture(a.pixels(), want));
}

TEST(GfxAdapter, GraphicsTextScrollsThePixelsUpByOneCellRow) {
  Adapter a(AdapterKind::cga, Monitor::colour, 3);
  a.set_glyphs(test_glyphs(8));
  a.set_mode(6);
  a.set_text_position(25, 1);
  a.out_text("F\nF");
  Picture want(640, 200, 0);
  const gfx::GlyphTable t = test_glyphs(8);
  want.glyph(0, 23 * 8, 8, t.glyph('F'), 1);
  want.glyph(0, 24 * 8, 8, t.glyph('F'), 1);
  EXPECT_TRUE(same_picture(a.pixels(), want));
}

// Text written again where it stands (a print's progress line, rewritten
// for every raster row) must show whatever was drawn since as overwritten:
// the adapter may keep a cell's pixels only while nothing else touched the
// screen.
TEST(GfxAdapter, TextWrittenAgainOverItselfShowsTheGlyphWhateverWasDrawnSince) {
  gfx::GlyphTable inverted = test_glyphs(16);
  for (int r = 0; r < 16; ++r) inverted.rows[static_cast<std::size_t>('F' * 16 + r)] ^= 0xFF;
  struct Case {
    const char* what;
    void (*between)(Adapter&, const gfx::GlyphTable& inverted);
    void (*left)(Picture&);  // what the step leaves outside the cell
    uint8_t colour;           // of the glyph written again
    bool inverted_glyphs;     // the table it is written with
  };
  auto nothing = [](Picture&) {};
  const Case cases[] = {
      {"nothing", [](Adapter&, const gfx::GlyphTable&) {}, nothing, 15, false},
      {"a filled rectangle over the cell",
       [](Adapter& a, const gfx::GlyphTable&) { a.rectangle(gfx_interior, 10, 10, 30, 40); },
       [](Picture& p) {
         for (int y = 10; y <= 40; ++y)
           for (int x = 10; x <= 30; ++x) p.at(x, y) = 9;
       },
       15, false},
      {"a line through the cell",
       [](Adapter& a, const gfx::GlyphTable&) {
         a.move_to(0, 20);
         a.line_to(639, 20);
       },
       [](Picture& p) {
         for (int x = 0; x < 640; ++x) p.at(x, 20) = 9;
       },
       15, false},
      {"a cleared screen", [](Adapter& a, const gfx::GlyphTable&) { a.clear_screen(); }, nothing, 15, false},
      {"another text colour", [](Adapter& a, const gfx::GlyphTable&) { a.set_text_colour(4); }, nothing, 4, false},
      {"another glyph table", [](Adapter& a, const gfx::GlyphTable& t) { a.set_glyphs(t); }, nothing, 15, true},
      {"the same mode set again", [](Adapter& a, const gfx::GlyphTable&) { a.set_mode(18); }, nothing, 15, false},
  };
  for (const Case& c : cases) {
    Adapter a(AdapterKind::vga, Monitor::analog, 3);
    a.set_glyphs(test_glyphs(16));
    a.set_mode(18);
    a.set_colour(9);
    a.set_text_position(2, 2);
    a.out_text("F");
    c.between(a, inverted);
    a.set_text_position(2, 2);
    a.out_text("F");
    Picture want(640, 480, 0);
    c.left(want);
    want.glyph(8, 16, 8, (c.inverted_glyphs ? inverted : test_glyphs(16)).glyph('F'), c.colour);
    EXPECT_TRUE(same_picture(a.pixels(), want)) << "after " << c.what;
  }
}

TEST(GfxAdapter, WithoutABoundAdapterTheOperationsDoNothing) {
  gfx::Adapter* previous = gfx::bind_adapter(nullptr);
  EXPECT_EQ(gfx_set_mode(18), 0);
  gfx_config c{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  gfx_get_config(&c);
  EXPECT_EQ(c.mode, 0);
  EXPECT_EQ(c.text_rows, 0);
  gfx_move_to(1, 1);
  gfx_line_to(5, 5);
  gfx_out_text("x");
  EXPECT_EQ(gfx_get_pixel(1, 1), -1);
  gfx::bind_adapter(previous);
}

TEST(GfxAdapter, TheOperationsActOnTheBoundAdapter) {
  Adapter a(AdapterKind::vga, Monitor::analog, 3);
  gfx::Adapter* previous = gfx::bind_adapter(&a);
  EXPECT_NE(gfx_set_mode(18), 0);
  gfx_set_colour(9);
  gfx_set_line_pattern(0xAAAA);
  EXPECT_EQ(gfx_get_line_pattern(), 0xAAAA);
  gfx_move_to(0, 0);
  gfx_line_to(3, 0);
  EXPECT_EQ(gfx_get_pixel(0, 0), 9);
  EXPECT_EQ(gfx_get_pixel(1, 0), 0);
  EXPECT_EQ(gfx_get_pixel(2, 0), 9);
  const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  gfx_set_fill_pattern(solid);
  gfx_rectangle(gfx_interior, 10, 10, 11, 11);
  EXPECT_EQ(gfx_get_pixel(11, 11), 9);
  gfx_clear_screen();
  EXPECT_TRUE(same_picture(a.pixels(), Picture(640, 480, 0)));
  gfx::bind_adapter(previous);
}

}  // namespace
