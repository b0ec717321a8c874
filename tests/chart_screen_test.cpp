#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "chart/screen.h"
#include "gfx/adapter.h"
#include "gfx/font.h"
#include "entry/bindings.h"
#include "entry/cfuncz.h"
#include "support/harness.h"
#include "support/picture.h"

namespace {

using gfx::AdapterKind;
using gfx::Monitor;
using testing_support::Picture;
using testing_support::same_picture;

// An adapter bound for the chart routines, and the chart screen as the
// program starts.
class ChartScreen : public ::testing::Test {
 protected:
  void use(AdapterKind kind, Monitor monitor, int16_t mode) {
    bound_.reset();
    adapter_ = std::make_unique<gfx::Adapter>(kind, monitor, mode);
    for (const gfx::GlyphTable& t : gfx::standard_glyphs()) adapter_->set_glyphs(t);
    state_ = {};
    entry::Bindings b;
    b.adapter = adapter_.get();
    b.state = &state_;
    bound_.emplace(b);
  }
  void TearDown() override { bound_.reset(); }
  gfx::Adapter& screen() { return *adapter_; }

 private:
  std::unique_ptr<gfx::Adapter> adapter_;
  entry::ModuleState state_;
  std::optional<entry::BindScope> bound_;
};

TEST(CellGrid, CellToPixelFollowsTheGridOfEachScreen) {
  struct Row {
    int16_t i, c, p, leading, centre, trailing;
  };
  const Row rows[] = {
      {13, 24, 350, 182, 189, 195},  // 640 x 350, 25 rows: step 2 gives 14
      {13, 29, 480, 208, 216, 223},  // 640 x 480, 30 rows
      {13, 24, 200, 104, 108, 111},  // 640 x 200
      {10, 79, 640, 80, 84, 87},     // column 10 of 640 pixels
      {10, 79, 720, 90, 94, 98},     // column 10 of 720 pixels: 9 wide
      {1, 24, 348, 14, 21, 27},      // Hercules rows: 14 high
      {1, 24, 399, 16, 24, 31},      // P + 1 = 400 divides: size 16 from step 1 alone
      {0, 24, 350, 0, 7, 13},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(cell_to_pixel(r.i, cell_leading, r.c, r.p), r.leading) << r.i << "/" << r.c << "/" << r.p;
    EXPECT_EQ(cell_to_pixel(r.i, cell_centre, r.c, r.p), r.centre) << r.i << "/" << r.c << "/" << r.p;
    EXPECT_EQ(cell_to_pixel(r.i, cell_trailing, r.c, r.p), r.trailing) << r.i << "/" << r.c << "/" << r.p;
    for (int16_t other : {int16_t{2}, int16_t{-5}, int16_t{32767}, int16_t{-32768}}) {
      EXPECT_EQ(cell_to_pixel(r.i, other, r.c, r.p), r.leading) << "anchor " << other;
    }
  }
}

TEST(CellGrid, HugeCellIndexesWrapInSixteenBitsAndAZeroGridGivesZero) {
  // 5000 x 14 = 70000, kept to 16 bits: 4464.
  EXPECT_EQ(cell_to_pixel(5000, cell_leading, 24, 350), 4464);
  EXPECT_EQ(cell_to_pixel(-3, cell_leading, 24, 350), -42);
  // Before any chart mode the configuration is zero: no division by zero.
  entry::ModuleState at_start;
  entry::Bindings b;
  b.state = &at_start;
  entry::BindScope bound(b);
  EXPECT_EQ(cell_x(10, cell_centre), 0);
  EXPECT_EQ(cell_y(10, cell_trailing), 0);
}

TEST_F(ChartScreen, CellSizesOfEveryChartMode) {
  struct Row {
    AdapterKind kind;
    Monitor monitor;
    int16_t start, mode, width, height;
  };
  const Row rows[] = {
      {AdapterKind::cga, Monitor::colour, 3, 6, 8, 8},     {AdapterKind::hercules, Monitor::mono, 7, 8, 9, 14},
      {AdapterKind::ega, Monitor::mono, 7, 15, 8, 14},     {AdapterKind::ega, Monitor::enhanced, 3, 16, 8, 14},
      {AdapterKind::vga, Monitor::analog, 7, 17, 8, 16},   {AdapterKind::vga, Monitor::analog, 3, 18, 8, 16},
  };
  for (const Row& r : rows) {
    use(r.kind, r.monitor, r.start);
    chart_open();
    ASSERT_EQ(chart_screen.config.mode, r.mode);
    for (int16_t cell : {0, 1, 12, 24}) {
      EXPECT_EQ(cell_x(cell, cell_leading), cell * r.width) << r.mode;
      EXPECT_EQ(cell_x(cell, cell_trailing), cell * r.width + r.width - 1) << r.mode;
      EXPECT_EQ(cell_y(cell, cell_leading), cell * r.height) << r.mode;
      EXPECT_EQ(cell_y(cell, cell_trailing), cell * r.height + r.height - 1) << r.mode;
    }
  }
}

TEST_F(ChartScreen, ColourMappingOnAMonochromeScreen) {
  // In a text mode the adapter keeps colours up to 31, so the mapped number
  // itself can be read back.
  use(AdapterKind::vga, Monitor::analog, 3);
  struct Row {
    int16_t n, mapped;
  };
  const Row rows[] = {{0, 0},   {1, 1},   {7, 1},   {8, 9},     {15, 9},    {16, 17},    {23, 17},  {24, 25},
                      {31, 25}, {32, 17}, {40, 25}, {47, 25},   {48, 17},   {32767, 25}, {-3, 1},   {-32768, 1}};
  chart_screen.colour_display = 0;
  for (const Row& r : rows) {
    chart_set_colour(r.n);
    EXPECT_EQ(screen().colour(), r.mapped) << "colour " << r.n;
  }
  chart_screen.colour_display = 1;
  for (int16_t n : {0, 5, 8, 20, 31}) {
    chart_set_colour(n);
    EXPECT_EQ(screen().colour(), n) << "colour display, colour " << n;
  }
}

TEST_F(ChartScreen, MappedColoursOnModeFifteenDrawAsIndexOneAndThree) {
  use(AdapterKind::ega, Monitor::mono, 7);
  chart_open();
  ASSERT_EQ(chart_screen.config.mode, 15);
  ASSERT_EQ(chart_screen.colour_display, 0);
  const int16_t numbers[] = {0, 3, 9, 17, 25, 14};
  const int16_t indexes[] = {0, 1, 3, 3, 3, 3};
  for (int i = 0; i < 6; ++i) {
    chart_set_colour(numbers[i]);
    gfx_move_to(static_cast<int16_t>(i), 0);
    gfx_line_to(static_cast<int16_t>(i), 0);
    EXPECT_EQ(gfx_get_pixel(static_cast<int16_t>(i), 0), indexes[i]) << "colour " << numbers[i];
  }
}

TEST_F(ChartScreen, ChartOpenChoosesTheModeByAdapterAndStartMode) {
  struct Row {
    AdapterKind kind;
    Monitor monitor;
    int16_t start, mode;
    uint8_t colour_display;
  };
  const Row rows[] = {
      {AdapterKind::vga, Monitor::analog, 3, 18, 1},      {AdapterKind::vga, Monitor::analog, 1, 18, 1},
      {AdapterKind::vga, Monitor::analog, 2, 17, 0},      {AdapterKind::vga, Monitor::analog, 7, 17, 0},
      {AdapterKind::ega, Monitor::enhanced, 3, 16, 1},    {AdapterKind::ega, Monitor::enhanced, 2, 2, 0},
      {AdapterKind::ega, Monitor::colour, 3, 3, 1},       {AdapterKind::ega, Monitor::mono, 7, 15, 0},
      {AdapterKind::cga, Monitor::colour, 3, 6, 0},       {AdapterKind::cga, Monitor::colour, 1, 6, 0},
      {AdapterKind::mcga, Monitor::analog, 3, 17, 0},     {AdapterKind::hercules, Monitor::mono, 7, 8, 0},
      {AdapterKind::mda, Monitor::mono, 7, 7, 0},
  };
  for (const Row& r : rows) {
    use(r.kind, r.monitor, r.start);
    gfx_out_text("before");
    chart_open();
    const std::string what = std::string(gfx::adapter_name(r.kind)) + " mode " + std::to_string(r.start);
    EXPECT_EQ(screen().mode(), r.mode) << what;
    EXPECT_EQ(chart_screen.config.mode, r.mode) << what;
    EXPECT_EQ(chart_screen.colour_display, r.colour_display) << what;
    // The screen is cleared whether or not the mode changed, except where
    // the adapter has no chart mode at all.
    const bool cleared = r.kind != AdapterKind::mda;
    EXPECT_EQ(screen().text_cells()[0].character, cleared ? ' ' : 'b') << what;
  }
}

TEST_F(ChartScreen, ChartOpenAgainTakesTheMonochromeChoiceAndOnEgaKeepsModeSixteen) {
  use(AdapterKind::vga, Monitor::analog, 3);
  chart_open();
  ASSERT_EQ(chart_screen.config.mode, 18);
  chart_open();
  EXPECT_EQ(chart_screen.config.mode, 17);
  EXPECT_EQ(chart_screen.colour_display, 0);

  use(AdapterKind::ega, Monitor::enhanced, 3);
  chart_open();
  ASSERT_EQ(chart_screen.config.mode, 16);
  gfx_set_colour(4);
  gfx_move_to(0, 0);
  gfx_line_to(639, 349);
  chart_open();  // mode 15 is not offered: 16 stays, cleared, now mapped
  EXPECT_EQ(screen().mode(), 16);
  EXPECT_EQ(chart_screen.config.mode, 16);
  EXPECT_EQ(chart_screen.colour_display, 0);
  EXPECT_TRUE(same_picture(screen().pixels(), Picture(640, 350, 0)));
  chart_set_colour(13);
  EXPECT_EQ(screen().colour(), 9);
}

TEST_F(ChartScreen, ChartCloseReturnsToTheTextModeOfTheMonitorRule) {
  struct Row {
    AdapterKind kind;
    Monitor monitor;
    int16_t start, chart, text;
  };
  const Row rows[] = {
      {AdapterKind::vga, Monitor::analog, 3, 18, 3},   {AdapterKind::vga, Monitor::analog, 7, 17, 2},
      {AdapterKind::ega, Monitor::enhanced, 3, 16, 3}, {AdapterKind::ega, Monitor::mono, 7, 15, 7},
      {AdapterKind::cga, Monitor::colour, 3, 6, 3},    {AdapterKind::mcga, Monitor::analog, 3, 17, 2},
      {AdapterKind::hercules, Monitor::mono, 7, 8, 7},
  };
  for (const Row& r : rows) {
    use(r.kind, r.monitor, r.start);
    chart_open();
    ASSERT_EQ(screen().mode(), r.chart);
    chart_close();
    const std::string what = std::string(gfx::adapter_name(r.kind)) + " from mode " + std::to_string(r.chart);
    EXPECT_EQ(screen().mode(), r.text) << what;
    // The copy of the configuration still describes the chart mode.
    EXPECT_EQ(chart_screen.config.mode, r.chart) << what;
  }
}

TEST_F(ChartScreen, ChartCloseLeavesEightyColumnTextModesAndLeavesModeOne) {
  for (int16_t mode : {2, 3, 7}) {
    use(AdapterKind::vga, Monitor::analog, mode);
    gfx_out_text("kept");
    chart_close();
    EXPECT_EQ(screen().mode(), mode);
    EXPECT_EQ(screen().text_cells()[0].character, 'k') << "mode " << mode << " is not set again";
  }
  use(AdapterKind::vga, Monitor::analog, 1);
  chart_close();
  EXPECT_EQ(screen().mode(), 2) << "analog monitor, from mode 1";
  use(AdapterKind::cga, Monitor::colour, 1);
  chart_close();
  EXPECT_EQ(screen().mode(), 3) << "colour monitor, from mode 1";
}

TEST_F(ChartScreen, ChartTextPlacesGlyphsInTheTextColourOrColourOne) {
  use(AdapterKind::vga, Monitor::analog, 3);
  chart_open();
  ASSERT_EQ(chart_screen.config.mode, 18);
  chart_text(3, 10, "Ab", 14);
  chart_text(29, 79, "z", 12);
  const gfx::GlyphTable& g16 = gfx::standard_glyphs()[2];
  Picture want(640, 480, 0);
  want.glyph(80, 48, 8, g16.glyph('A'), 14);
  want.glyph(88, 48, 8, g16.glyph('b'), 14);
  want.glyph(632, 464, 8, g16.glyph('z'), 12);
  EXPECT_TRUE(same_picture(screen().pixels(), want));

  chart_screen.colour_display = 0;
  chart_text(0, 0, "A", 14);
  want.glyph(0, 0, 8, g16.glyph('A'), 1);
  EXPECT_TRUE(same_picture(screen().pixels(), want)) << "monochrome: colour 1";
}

TEST_F(ChartScreen, ChartTextInATextModeWritesCells) {
  use(AdapterKind::mda, Monitor::mono, 7);
  chart_open();
  chart_text(24, 78, "abc", 15);
  // Past the last cell of the screen the text scrolls the screen up, and
  // the monochrome colour 1 is underlined text.
  const auto cells = screen().text_cells();
  EXPECT_EQ(cells[23 * 80 + 78], (gfx::TextCell{'a', 0x01}));
  EXPECT_EQ(cells[23 * 80 + 79], (gfx::TextCell{'b', 0x01}));
  EXPECT_EQ(cells[24 * 80 + 0], (gfx::TextCell{'c', 0x01}));
  EXPECT_EQ(cells[24 * 80 + 78], (gfx::TextCell{' ', 0x07}));
}

TEST(ChartCommands, CloseAndTextModeHaveTheSameEffectAndClearWorksInEveryMode) {
  using testing_support::N;
  using testing_support::C;
  for (int code : {CHART_CLOSE, CHART_TEXT_MODE}) {
    runner::MachineOptions o;
    o.adapter = AdapterKind::ega;
    testing_support::Harness h(o);
    EXPECT_EQ(std::get<double>(*h.cfuncz({N(CHART_OPEN), N(99)})), 16);
    h.cfuncz({N(CHART_TEXT), N(1), N(1), N(12), C("x")});
    EXPECT_FALSE(h.cfuncz({N(code)}).has_value());
    EXPECT_EQ(h.machine().display().mode(), 3) << "code " << code;
    h.cfuncz({N(CHART_TEXT), N(0), N(0), N(12), C("text")});
    EXPECT_EQ(h.machine().display().text_cells()[0], (gfx::TextCell{'t', 0x0C}));
    h.cfuncz({N(CHART_CLEAR)});
    EXPECT_EQ(h.machine().display().text_cells()[0], (gfx::TextCell{' ', 0x07}));
    h.cfuncz({N(CHART_OPEN)});
    h.cfuncz({N(CHART_TEXT), N(0), N(0), N(12), C("x")});
    h.cfuncz({N(CHART_CLEAR)});
    EXPECT_TRUE(same_picture(h.machine().display().pixels(), Picture(640, 350, 0)));
  }
}

}  // namespace
