// The result bars of a chart position: heights on both scales, placement of
// the three series, difference arrows, comparison bands and crosses, checked
// as whole pictures against an independent painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "chart/bars.h"
#include "chart/screen.h"
#include "entry/cfuncz.h"
#include "support/picture.h"
#include "support/harness.h"

namespace {

using namespace testing_support;
using gfx::AdapterKind;

runner::MachineOptions on(AdapterKind kind) {
  runner::MachineOptions o;
  o.adapter = kind;
  return o;
}

constexpr Tile checker{0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99};
constexpr Tile diagonal{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
const Tile* const series_tile[3] = {&checker, &Picture::solid, &diagonal};

TEST(ChartScaleHeight, FollowsThe16BitAnd32BitArithmeticOfTheChart) {
  struct Case {
    int16_t v;
    bool percent;
    int16_t y_pixels, rows;
    int16_t height;
  };
  const Case cases[] = {
      {100, false, 350, 25, 0},     {300, false, 350, 25, 56},   {345, false, 350, 25, 68},
      {500, false, 350, 25, 112},   {500, false, 480, 30, 128},  {500, false, 200, 25, 64},
      {500, false, 348, 25, 111},   {100, true, 350, 25, 112},   {75, true, 350, 25, 84},
      {0, true, 350, 25, 0},        {50, false, 350, 25, -14},   // below scale point 1: under the base line
      {1, true, 350, 25, 1},        {-1, true, 350, 25, -1},     // the division truncates toward zero
      // 8 x 4200 - 800 = 32800 wraps to -32736 in 16 bits.
      {4200, false, 350, 25, -1145},
      // 32 x 1100 = 35200 wraps to -30336.
      {1100, true, 350, 25, -1061},
      // 400 x 164 = 65600 wraps to 64; 32000 x 480 / 64 = 240000 keeps its
      // low 16 bits, -22144.
      {1000, true, 480, 164, -22144},
      // No chart screen yet: no rows to divide by.
      {500, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chart_scale_height(c.v, c.percent ? 1 : 0, c.y_pixels, c.rows), c.height)
        << c.v << (c.percent ? " %" : " points") << " on " << c.y_pixels << " pixels, " << c.rows << " rows";
  }
}

// One expected bar: its edges, and the marks the point scale adds.
struct BarShape {
  int left, top, right, bottom;
  int series;  // 1 to 3, for the tile
  uint8_t colour;
  bool arrow = false;
  std::optional<int> band_y;  // comparison height, point scale only
};

void paint(Picture& p, const BarShape& b) {
  const Tile& tile = *series_tile[b.series - 1];
  const int y1 = std::min(b.top, b.bottom), y2 = std::max(b.top, b.bottom);
  p.fill(b.left, y1, b.right, y2, b.colour, tile);
  p.outline(b.left, y1, b.right, y2, b.colour);
  const int x = (b.left + b.right) / 2;
  if (b.arrow) {
    // Shaft from 8 pixels above the top down to the pixel above it; the
    // one-pixel head is a bar across the shaft 3 pixels above the top.
    p.vline(x, b.top - 8, b.top - 1, b.colour);
    p.set(x - 1, b.top - 3, b.colour);
    p.set(x + 1, b.top - 3, b.colour);
  }
  if (b.band_y) {
    const int y = *b.band_y;
    p.fill(b.left, y - 2, b.right, y + 2, 0, tile);
    p.outline(b.left, y - 2, b.right, y + 2, 0);
    for (int d = -1; d <= 1; ++d) {
      p.set(x + d, y + d, b.colour);
      p.set(x + d, y - d, b.colour);
    }
  }
}

Picture expected_bars(const gfx::Adapter& a, const std::vector<BarShape>& bars) {
  Picture p(a.info().width, a.info().height);
  for (const BarShape& b : bars) paint(p, b);
  return p;
}

// CHART_BARS for position p with values, comparisons and factors by series.
std::vector<Value> bars_call(int p, std::array<int, 3> v, std::array<int, 3> c, std::array<int, 3> f, int g,
                             Value percent) {
  return {N(CHART_BARS), N(p),    N(v[0]), N(v[1]), N(v[2]), N(c[0]), N(c[1]),
          N(c[2]),       N(f[0]), N(f[1]), N(f[2]), N(g),    percent};
}

TEST(ChartBars, TheExampleBarOf345AgainstAComparisonOf300) {
  Harness h(on(AdapterKind::ega));
  h.cfuncz({N(CHART_OPEN)});
  // 10 x 40 = 400 < 10 x 45 = 450: the difference is large enough for the arrow.
  h.cfuncz(bars_call(1, {345, 0, 0}, {300, 0, 0}, {10, 0, 0}, 40, L(false)));
  const Picture expected = expected_bars(h.machine().display(), {{201, 121, 206, 194, 1, 13, true, 133}});
  EXPECT_TRUE(same_picture(h.machine().display().pixels(), expected));
  // The marks exactly where the example puts them.
  EXPECT_EQ(gfx_get_pixel(203, 113), 13);
  EXPECT_EQ(gfx_get_pixel(203, 112), 0);
  EXPECT_EQ(gfx_get_pixel(202, 132), 13);
  EXPECT_EQ(gfx_get_pixel(204, 134), 13);
}

// The three series at position 1 on the percentage scale, where no marks
// are drawn whatever the comparison values and factors hold, on each screen.
TEST(ChartBars, PercentBarsStandOnTheBaseLineInTheirPlacesOnEveryScreen) {
  struct Screen {
    AdapterKind kind;
    int bottom;                          // last pixel row of the bars
    std::array<int, 3> left;             // left edges, series 1 to 3
    int width;                           // pixels, edges inclusive
    std::array<int, 3> value, top;       // per series; value 0 draws no bar
    uint8_t colour[3];
  };
  const Screen screens[] = {
      {AdapterKind::ega, 194, {201, 209, 217}, 6, {100, 75, 50}, {77, 105, 133}, {13, 15, 12}},
      {AdapterKind::vga, 222, {201, 209, 217}, 6, {100, 75, 0}, {88, 120, 0}, {13, 15, 12}},
      {AdapterKind::cga, 110, {201, 209, 217}, 6, {100, 0, 50}, {44, 0, 76}, {1, 1, 1}},
      {AdapterKind::mcga, 222, {201, 209, 217}, 6, {0, 75, 100}, {0, 120, 88}, {1, 1, 1}},
      // 9-pixel cells: bars 7 pixels wide.
      {AdapterKind::hercules, 194, {226, 235, 243}, 7, {100, 75, 50}, {78, 106, 134}, {1, 1, 1}},
  };
  for (const Screen& s : screens) {
    Harness h(on(s.kind));
    h.cfuncz({N(CHART_OPEN)});
    h.cfuncz(bars_call(1, s.value, {300, 300, 300}, {-5, -5, -5}, 10, L(true)));
    std::vector<BarShape> shapes;
    for (int i = 0; i < 3; ++i) {
      if (s.value[i] == 0) continue;
      shapes.push_back({s.left[i], s.top[i], s.left[i] + s.width - 1, s.bottom, i + 1, s.colour[i], false, {}});
    }
    EXPECT_TRUE(same_picture(h.machine().display().pixels(), expected_bars(h.machine().display(), shapes)))
        << gfx::adapter_name(s.kind);
  }
}

TEST(ChartBars, PointScaleMarksOnColourAndMonochromeScreens) {
  // Series 1: arrow, band inside the bar. Series 2: equal to its comparison,
  // so no arrow and the band on the bar's top. Series 3: below scale point
  // 1, the bar hangs under the base line's cell edge with its band there.
  struct Screen {
    AdapterKind kind;
    int base, bottom;
    uint8_t colour[3];
  };
  const Screen screens[] = {
      {AdapterKind::ega, 189, 194, {13, 15, 12}},
      {AdapterKind::cga, 108, 110, {1, 1, 1}},
  };
  for (const Screen& s : screens) {
    Harness h(on(s.kind));
    h.cfuncz({N(CHART_OPEN)});
    h.cfuncz(bars_call(1, {500, 300, 50}, {300, 300, 50}, {10, 10, 0}, 40, L(false)));
    const int height_500 = s.kind == AdapterKind::ega ? 112 : 64;
    const int height_300 = s.kind == AdapterKind::ega ? 56 : 32;
    const int height_50 = s.kind == AdapterKind::ega ? -14 : -8;
    const std::vector<BarShape> shapes = {
        {201, s.base - height_500, 206, s.bottom, 1, s.colour[0], true, s.base - height_300},
        {209, s.base - height_300, 214, s.bottom, 2, s.colour[1], false, s.base - height_300},
        {217, s.base - height_50, 222, s.bottom, 3, s.colour[2], false, s.base - height_50},
    };
    EXPECT_TRUE(same_picture(h.machine().display().pixels(), expected_bars(h.machine().display(), shapes)))
        << gfx::adapter_name(s.kind);
  }
}

TEST(ChartBars, ArrowWhenTheThresholdIsBelowTenTimesTheDifferenceIn16Bits) {
  struct Case {
    int v, top, c, band_y, f, g;
    bool arrow;
  };
  const Case cases[] = {
      {345, 121, 300, 133, 10, 40, true},    // 400 < 450
      {345, 121, 300, 133, 10, 50, false},   // 500 is not below 450
      {345, 121, 300, 133, 10, 45, false},   // 450 is not below 450
      {300, 133, 345, 121, 10, 40, true},    // the sign of the difference does not count
      {345, 121, 300, 133, -10, 40, true},   // a negative threshold
      {300, 133, 300, 133, -1, 1, true},     // equal values: only a negative threshold
      {300, 133, 300, 133, 0, 7, false},
      {345, 121, 300, 133, 200, 200, true},  // 40000 is -25536 in 16 bits
      {345, 121, -2955, 1044, 10, 40, false},  // 10 x 3300 = 33000 is -32536 in 16 bits
  };
  Harness h(on(AdapterKind::ega));
  h.cfuncz({N(CHART_OPEN)});
  for (const Case& c : cases) {
    h.cfuncz({N(CHART_CLEAR)});
    h.cfuncz(bars_call(1, {0, c.v, 0}, {0, c.c, 0}, {0, c.f, 0}, c.g, L(false)));
    const Picture expected =
        expected_bars(h.machine().display(), {{209, c.top, 214, 194, 2, 15, c.arrow, c.band_y}});
    EXPECT_TRUE(same_picture(h.machine().display().pixels(), expected))
        << "v " << c.v << " c " << c.c << " f " << c.f << " g " << c.g;
  }
}

TEST(ChartBars, OnlyTheFlagTrueSelectsThePercentageScale) {
  // A numeric 1 is not a logical true: the host reads it as false.
  Harness h(on(AdapterKind::ega));
  h.cfuncz({N(CHART_OPEN)});
  h.cfuncz(bars_call(1, {0, 300, 0}, {0, 300, 0}, {0, 10, 0}, 40, N(1)));
  const Picture expected = expected_bars(h.machine().display(), {{209, 133, 214, 194, 2, 15, false, 133}});
  EXPECT_TRUE(same_picture(h.machine().display().pixels(), expected));
}

TEST(ChartBars, DrawingBeforeAnyChartOpenStaysInTheTopLeftPixelAndBarsDrawNothing) {
  // The chart screen state as the program starts, on a graphics screen set
  // behind the chart's back.
  Harness h(on(AdapterKind::ega));
  ASSERT_NE(gfx_set_mode(16), 0);
  h.cfuncz(bars_call(1, {345, 300, 500}, {300, 300, 300}, {10, 10, 10}, 40, L(false)));
  h.cfuncz(bars_call(1, {50, 100, 75}, {300, 300, 300}, {10, 10, 10}, 40, L(true)));
  EXPECT_TRUE(same_picture(h.machine().display().pixels(), Picture(640, 350)));

  // Without a cell grid every cell maps to pixel 0; only the "For:" caption,
  // text at a text position, lands elsewhere.
  h.cfuncz({N(CHART_FRAME), N(5), N(0)});
  h.cfuncz({N(CHART_GRID), N(5)});
  h.cfuncz({N(CHART_BOX), N(5), N(23), N(13), N(44), N(14)});
  h.cfuncz({N(CHART_SWATCH), N(18), N(25), N(1)});
  h.cfuncz({N(CHART_FOR_BOX), N(3), N(14)});
  Picture origin(640, 350);
  origin.set(0, 0, h.machine().display().pixels()[0]);
  origin.ignore(54 * 8, 4 * 14, 58 * 8 - 1, 5 * 14 - 1);
  EXPECT_TRUE(same_picture(h.machine().display().pixels(), origin));
  EXPECT_NE(h.machine().display().pixels()[0], 0);
}

}  // namespace
