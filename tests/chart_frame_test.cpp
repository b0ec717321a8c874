// The frame, grid, box, labels, legend swatches and For box of a result
// chart, checked as whole pictures on the emulated adapters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "entry/cfuncz.h"
#include "support/picture.h"
#include "support/harness.h"

namespace {

using namespace testing_support;
using gfx::AdapterKind;
using gfx::Monitor;

runner::MachineOptions on(AdapterKind kind, std::optional<Monitor> monitor = std::nullopt) {
  runner::MachineOptions o;
  o.adapter = kind;
  o.monitor = monitor;
  return o;
}

// A chart screen on an EGA with its enhanced colour monitor: 640 x 350 in
// 16 colours, cells 8 x 14, so column c starts at x = 8c and row r at 14r.
class EgaChart : public ::testing::Test {
 protected:
  void SetUp() override { h.cfuncz({N(CHART_OPEN)}); }
  Picture blank() const { return Picture(640, 350); }
  std::span<const uint8_t> screen() { return h.machine().display().pixels(); }
  void clear() { h.cfuncz({N(CHART_CLEAR)}); }

  Harness h{on(AdapterKind::ega)};
};

TEST_F(EgaChart, FrameCarriesScaleTicksAndOnePositionTickPerPositionWhateverParameterThree) {
  struct Case {
    int n;
    int right_x;  // right edge of column 5n + 24
    std::vector<int> tick_x;
  };
  const Case cases[] = {
      {4, 359, {212, 252, 292, 332}},
      {1, 239, {212}},
      {0, 199, {}},
  };
  for (const Case& c : cases) {
    Picture expected = blank();
    expected.outline(184, 70, c.right_x, 195, 9);
    for (int y : {77, 105, 133, 161, 189}) expected.hline(180, 183, y, 9);
    for (int x : c.tick_x) expected.vline(x, 196, 203, 9);
    for (int third : {0, 7, -300}) {
      clear();
      h.cfuncz({N(CHART_FRAME), N(c.n), N(third)});
      EXPECT_TRUE(same_picture(screen(), expected)) << "n " << c.n << ", parameter 3 " << third;
    }
  }
}

TEST_F(EgaChart, BoxJoinsTheCentresOfItsCornerCellsGivenInEitherOrder) {
  Picture expected = blank();
  expected.outline(188, 77, 356, 189, 14);
  h.cfuncz({N(CHART_BOX), N(5), N(23), N(13), N(44), N(14)});
  EXPECT_TRUE(same_picture(screen(), expected));
  clear();
  h.cfuncz({N(CHART_BOX), N(13), N(44), N(5), N(23), N(14)});
  EXPECT_TRUE(same_picture(screen(), expected));
}

TEST_F(EgaChart, GridDrawsDottedScaleLinesThenTheMiddleLineInTheKeptPatternAndRestoresIt) {
  for (uint16_t kept : {uint16_t{0xFFFF}, uint16_t{0xF00F}}) {
    clear();
    gfx_set_line_pattern(kept);
    h.cfuncz({N(CHART_GRID), N(4)});
    EXPECT_EQ(gfx_get_line_pattern(), kept);

    Picture expected = blank();
    for (int y : {77, 105, 133, 161, 189}) expected.hline(184, 359, y, 1, 0x0C0C);
    expected.hline(184, 359, 133, 9, kept);
    EXPECT_TRUE(same_picture(screen(), expected)) << std::hex << "kept pattern " << kept;
  }
}

// One row of the text screen the adapter keeps beside the pixels.
std::string text_row(const gfx::Adapter& a, int row) {
  std::string s;
  for (int col = 0; col < a.info().columns; ++col) s += char(a.text_cells()[std::size_t(row * a.info().columns + col)].character);
  return s;
}

struct TextExpectation {
  int row, column;
  std::string text;
};

// The whole text screen: blank except for the given texts in the attribute.
void expect_text_screen(const gfx::Adapter& a, const std::vector<TextExpectation>& texts, uint8_t attribute,
                        const std::string& what) {
  std::vector<gfx::TextCell> expected(a.text_cells().size(), gfx::TextCell{' ', 0x07});
  for (const TextExpectation& t : texts) {
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      expected[std::size_t(t.row * a.info().columns + t.column) + i] = gfx::TextCell{uint8_t(t.text[i]), attribute};
    }
  }
  for (int row = 0; row < a.info().rows; ++row) {
    for (int col = 0; col < a.info().columns; ++col) {
      const auto i = std::size_t(row * a.info().columns + col);
      if (a.text_cells()[i] != expected[i]) {
        ADD_FAILURE() << what << ": cell row " << row << " column " << col << " holds '"
                      << char(a.text_cells()[i].character) << "' attribute " << int(a.text_cells()[i].attribute)
                      << "; row reads \"" << text_row(a, row) << "\"";
        return;
      }
    }
  }
}

TEST(ChartLabels, StandWhereTheLayoutPutsThemInColour11OrInColour1WithoutColour) {
  struct Case {
    std::vector<Value> call;
    std::vector<TextExpectation> texts;
  };
  const std::string twenty_five = "Extremely well satisfied!";
  const Case cases[] = {
      {{N(CHART_COLUMN_LABEL), C("A"), N(2)}, {{15, 31, "A"}}},
      {{N(CHART_COLUMN_LABEL), C("abc"), N(2)}, {{15, 30, "abc"}}},
      {{N(CHART_COLUMN_LABEL), C(""), N(2)}, {}},
      {{N(CHART_COLUMN_LABEL), U(), N(2)}, {}},
      {{N(CHART_COLUMN_LABEL), C("Waiting time"), N(5)}, {{15, 45, "Waiting time"}}},
      {{N(CHART_ROW_LABEL), N(0), C(twenty_five)}, {{5, 2, twenty_five.substr(0, 20)}}},
      {{N(CHART_ROW_LABEL), N(2), C("Quite")}, {{7, 2, std::string(15, ' ') + "Quite"}}},
      {{N(CHART_ROW_LABEL), N(8), C("")}, {{13, 2, std::string(20, ' ')}}},
      {{N(CHART_ROW_LABEL), N(4), U()}, {{9, 2, std::string(20, ' ')}}},
  };
  struct Screen {
    AdapterKind kind;
    uint8_t attribute;
  };
  for (const Screen& s : {Screen{AdapterKind::ega, 0x0B}, Screen{AdapterKind::cga, 0x01}}) {
    Harness h(on(s.kind));
    h.cfuncz({N(CHART_OPEN)});
    for (const Case& c : cases) {
      h.cfuncz({N(CHART_CLEAR)});
      h.cfuncz(c.call);
      expect_text_screen(h.machine().display(), c.texts, s.attribute,
                         std::string(gfx::adapter_name(s.kind)) + " code " +
                             std::to_string(int(std::get<double>(c.call[0]))) + " case " + std::to_string(&c - cases));
    }
  }
}

TEST_F(EgaChart, ScaleLabelRepaintsItsWholeFieldSoAShortLabelReplacesALongOne) {
  h.cfuncz({N(CHART_ROW_LABEL), N(6), C("Rather dissatisfied")});
  h.cfuncz({N(CHART_ROW_LABEL), N(6), C("Poor")});
  expect_text_screen(h.machine().display(), {{11, 2, std::string(16, ' ') + "Poor"}}, 0x0B, "row 11");
}

constexpr Tile checker{0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99};
constexpr Tile diagonal{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

// Swatches of series 1, 2 and 3 at rows 18, 20 and 22, columns 25 and 26.
TEST(ChartSwatch, CoversTheMiddleHalfOfItsRowInTheSeriesPatternAndColour) {
  struct Screen {
    const char* what;
    runner::MachineOptions options;
    uint8_t colours[3];
  };
  const Screen screens[] = {
      {"ega", on(AdapterKind::ega), {13, 15, 12}},
      {"vga", on(AdapterKind::vga), {13, 15, 12}},
      // Without colour the mapping turns 13, 15 and 12 into 9, which the
      // 2-colour modes draw as 1 and mode 15 as its highest index, 3.
      {"cga", on(AdapterKind::cga), {1, 1, 1}},
      {"mcga", on(AdapterKind::mcga), {1, 1, 1}},
      {"hercules", on(AdapterKind::hercules), {1, 1, 1}},
      {"ega mono", on(AdapterKind::ega, Monitor::mono), {3, 3, 3}},
  };
  const Tile* tiles[] = {&checker, &Picture::solid, &diagonal};
  for (const Screen& s : screens) {
    Harness h(s.options);
    h.cfuncz({N(CHART_OPEN)});
    const gfx::ModeInfo& info = h.machine().display().info();
    const int cw = info.cell_width, ch = info.cell_height;
    Picture expected(info.width, info.height);
    for (int series = 1; series <= 3; ++series) {
      const int row = 16 + 2 * series;
      h.cfuncz({N(CHART_SWATCH), N(row), N(25), N(series)});
      const int q = ch / 4;
      const int x1 = 25 * cw, x2 = 27 * cw - 1, y1 = row * ch + q, y2 = row * ch + ch - 1 - q;
      const uint8_t colour = s.colours[series - 1];
      expected.fill(x1, y1, x2, y2, colour, *tiles[series - 1]);
      expected.outline(x1, y1, x2, y2, colour);
    }
    EXPECT_TRUE(same_picture(h.machine().display().pixels(), expected)) << s.what;
  }
}

TEST_F(EgaChart, SwatchOfAnUnknownSeriesKeepsTheColourAndPatternLeftBefore) {
  Picture expected = blank();
  int row = 18;
  for (int series : {3, 0, 4, -1}) {
    h.cfuncz({N(CHART_SWATCH), N(row), N(60), N(series)});
    const int y1 = row * 14 + 3, y2 = row * 14 + 10;
    expected.fill(480, y1, 495, y2, 12, diagonal);
    expected.outline(480, y1, 495, y2, 12);
    row += 2;
  }
  EXPECT_TRUE(same_picture(screen(), expected));
}

TEST_F(EgaChart, ForBoxOutlinesItsEntryRowsAndEntriesFillThemWhateverParameterThree) {
  for (int unused : {0, 12345}) {
    clear();
    h.cfuncz({N(CHART_FOR_BOX), N(3), N(14)});
    h.cfuncz({N(CHART_FOR_ENTRY), N(1), N(unused), C("Total"), C("All respondents"), N(14), N(14)});
    h.cfuncz({N(CHART_FOR_ENTRY), N(3), N(unused), C("Ward 4"), C("Surgery, 2nd floor"), N(14), N(14)});

    const std::vector<TextExpectation> texts = {{4, 54, "For:"},
                                                {6, 54, "Total"},
                                                {7, 57, "All respondents"},
                                                {10, 54, "Ward 4"},
                                                {11, 57, "Surgery, 2nd floor"}};
    Picture expected = blank();
    expected.outline(416, 70, 639, 181, 14);
    for (const TextExpectation& t : texts) {
      expected.ignore(8 * t.column, 14 * t.row, 8 * (t.column + int(t.text.size())) - 1, 14 * t.row + 13);
    }
    EXPECT_TRUE(same_picture(screen(), expected)) << "parameter 3 " << unused;
    expect_text_screen(h.machine().display(), texts, 0x0E, "parameter 3 " + std::to_string(unused));
  }
}

TEST_F(EgaChart, ForEntryTextsTakeParameterSixAndSevenAsTheirColours) {
  h.cfuncz({N(CHART_FOR_ENTRY), N(2), N(0), C("Men"), C("n = 112"), N(10), N(13)});
  const auto cells = h.machine().display().text_cells();
  EXPECT_EQ(cells[8 * 80 + 54], (gfx::TextCell{'M', 0x0A}));
  EXPECT_EQ(cells[9 * 80 + 57], (gfx::TextCell{'n', 0x0D}));
}

}  // namespace
