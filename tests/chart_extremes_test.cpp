// Every chart command with parameters at the ends of the 16-bit range and
// beyond, on every adapter, before CHART_OPEN, on the chart screen and after
// CHART_CLOSE: coordinates far off the screen are clipped, bars with
// reversed corners are drawn between them, and nothing divides by zero,
// overflows or leaves a block behind (the sanitizer build of this test
// checks the arithmetic). Also the file targets that open but take nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/screen.h"
#include "gfx/adapter.h"
#include "entry/cfuncz.h"
#include "print/chart_print.h"
#include "support/harness.h"

namespace {

using namespace testing_support;

// Values at and past the ends of what a 16-bit parameter holds, as the
// host converts them: 65,536 wraps to 0, a fraction is cut.
const double extremes[] = {-32768, -32767, -1, 0, 1, 32767, 32768, 65536, -65537, 2.5e9, -0.75};

std::vector<std::vector<Value>> hostile_commands() {
  std::vector<std::vector<Value>> calls;
  for (double a : extremes) {
    for (double b : {-32768.0, 32767.0, 3.0}) {
      calls.push_back({N(CHART_FRAME), N(a), N(b)});
      calls.push_back({N(CHART_GRID), N(a)});
      calls.push_back({N(CHART_BOX), N(a), N(b), N(b), N(a), N(a)});
      calls.push_back({N(CHART_BOX), N(a), N(a), N(b), N(b), N(b)});
      calls.push_back({N(CHART_BARS), N(a), N(b), N(a), N(450), N(a), N(b), N(300), N(a), N(b), N(2), N(b), L(false)});
      calls.push_back({N(CHART_BARS), N(b), N(a), N(b), N(50), N(b), N(a), N(0), N(b), N(a), N(2), N(a), L(true)});
      calls.push_back({N(CHART_SWATCH), N(a), N(b), N(a)});
      calls.push_back({N(CHART_FOR_BOX), N(a), N(b)});
      calls.push_back({N(CHART_FOR_ENTRY), N(a), N(b), C("first"), C("second"), N(a), N(b)});
      calls.push_back({N(CHART_TEXT), N(a), N(b), N(a), C("text")});
      calls.push_back({N(CHART_COLUMN_LABEL), C("x"), N(a)});
      calls.push_back({N(CHART_ROW_LABEL), N(a), C("label")});
    }
  }
  return calls;
}

// The screen as it must be whatever was drawn: the size of its mode, every
// pixel one of the mode's colours, the text position on the screen.
void expect_sound(const gfx::Adapter& d) {
  const gfx::ModeInfo& m = d.info();
  ASSERT_EQ(d.pixels().size(), static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height));
  ASSERT_EQ(d.text_cells().size(), static_cast<std::size_t>(m.columns) * static_cast<std::size_t>(m.rows));
  for (uint8_t p : d.pixels()) ASSERT_LT(p, m.colours);
  EXPECT_GE(d.text_row(), 1);
  EXPECT_LE(d.text_row(), m.rows + 1);
  EXPECT_GE(d.text_column(), 1);
  EXPECT_LE(d.text_column(), m.columns);
}

TEST(ChartExtremes, EveryCommandOnEveryAdapterBeforeOpenOnTheChartAndAfterClose) {
  const auto calls = hostile_commands();
  for (auto adapter : {gfx::AdapterKind::cga, gfx::AdapterKind::ega, gfx::AdapterKind::vga, gfx::AdapterKind::mcga,
                       gfx::AdapterKind::hercules, gfx::AdapterKind::mda}) {
    SCOPED_TRACE(std::string(gfx::adapter_name(adapter)));
    runner::MachineOptions o;
    o.adapter = adapter;
    Harness h(o);
    for (int stage = 0; stage < 3; ++stage) {
      SCOPED_TRACE(stage == 0 ? "before CHART_OPEN" : stage == 1 ? "on the chart screen" : "after CHART_CLOSE");
      if (stage == 1) h.cfuncz({N(CHART_OPEN)});
      if (stage == 2) h.cfuncz({N(CHART_CLOSE)});
      for (const auto& call : calls) {
        EXPECT_FALSE(h.cfuncz(call).has_value());
        ASSERT_EQ(h.machine().host().blocks_alive(), 0u);
      }
      expect_sound(h.machine().display());
      // The print reads back whatever the commands left, in both print
      // modes, and is closed by LF FF.
      for (int mode : {0, 2}) {
        h.printer().clear();
        auto result = h.cfuncz({N(CHART_PRINT), N(mode), N(stage), C(" ")});
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(std::get<double>(*result), 0);
        const auto& bytes = h.printer().bytes();
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[bytes.size() - 2], 0x0A);
        EXPECT_EQ(bytes.back(), 0x0C);
      }
      expect_sound(h.machine().display());
    }
  }
}

// A bar below scale point 1 has its top under its bottom edge: it is drawn
// between the two, from the bottom edge down to the top. A bar far above the
// frame is cut at the top of the screen.
TEST(ChartExtremes, BarsWithReversedCornersAndBarsOffTheScreen) {
  runner::MachineOptions o;
  o.adapter = gfx::AdapterKind::ega;
  Harness h(o);
  h.cfuncz({N(CHART_OPEN)});
  const gfx::Adapter& d = h.machine().display();
  auto column = [&](int x) {
    std::string c;
    for (int y = 0; y < 350; ++y) c += d.pixels()[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] ? '#' : '.';
    return c;
  };
  auto bar = [](int top, int bottom) {
    std::string c(350, '.');
    for (int y = top; y <= bottom; ++y) c[static_cast<std::size_t>(y)] = '#';
    return c;
  };
  // The series 2 bar (solid) of position 1 covers x 209 to 214 on 640 x 350;
  // the base line is y 189, the bottom edge 194. On the point scale 50 lies
  // (400 - 800) x 350 / 10,000 = -14 pixels up: the top is y 203, and the
  // bar fills y 194 to 203. Its comparison band (value 0, y 217) is in
  // colour 0, off the bar's rows.
  h.cfuncz({N(CHART_BARS), N(1), N(0), N(50), N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(0), L(false)});
  EXPECT_EQ(column(209), bar(194, 203));
  h.cfuncz({N(CHART_CLEAR)});
  // 4,000 points: 31,200 x 350 / 10,000 = 1,092 pixels up, top at -903:
  // the bar fills the screen from its top row down to y 194; the
  // comparison marks at 4,000 lie off the screen.
  h.cfuncz({N(CHART_BARS), N(1), N(0), N(4000), N(0), N(0), N(4000), N(0), N(0), N(0), N(0), N(0), L(false)});
  EXPECT_EQ(column(209), bar(0, 194));
  EXPECT_EQ(column(214), bar(0, 194));
  EXPECT_EQ(column(215), std::string(350, '.')) << "nothing beside the bar";
}

// A file that opens but takes no bytes (a full disk): the prompt, the error
// line with the run-time library's number for a full disk, nothing more sent
// after the first failed write, and 0 as the result, as for the printer.
TEST(ChartExtremes, AFileTargetThatTakesNothingShowsTheErrorAndGivesZero) {
  Harness h;
  h.cfuncz({N(CHART_OPEN)});
  print_ok = 1;
  auto result = h.cfuncz({N(CHART_PRINT), N(0), N(1), C("/dev/full")});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(std::get<double>(*result), 0);
  EXPECT_EQ(print_ok, 0);
  EXPECT_EQ(h.machine().files().open_files(), 0);
  std::string row;
  for (int c = 0; c < 80; ++c) row += static_cast<char>(h.machine().display().text_cells()[23 * 80 + c].character);
  EXPECT_EQ(row.rfind(" FILE -> /dev/full <- ", 0), 0u) << row;
  const auto error = row.find("Error 28");
  ASSERT_NE(error, std::string::npos) << row;
  EXPECT_EQ(row.find("Error", error + 1), std::string::npos) << "one error line: " << row;
}

}  // namespace
