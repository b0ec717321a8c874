// The example charts run on every adapter and keep to the chart layout: a
// frame for five positions up to column 49 and the For box from column 52.
#include <gtest/gtest.h>

#include <string>

#include "chart/screen.h"
#include "gfx/gfx.h"
#include "support/cli.h"
#include "support/harness.h"

namespace {

using namespace testing_support;

TEST(ChartExamples, RunOnEveryAdapterWithTheFrameAndForBoxInPlace) {
  for (const char* example : {"chart.prg", "chart_percent.prg"}) {
    const std::string source = slurp(std::string(SURVEYX_SOURCE_DIR) + "/examples/" + example);
    ASSERT_FALSE(source.empty()) << example;
    for (gfx::AdapterKind kind : {gfx::AdapterKind::vga, gfx::AdapterKind::ega, gfx::AdapterKind::cga,
                                  gfx::AdapterKind::mcga, gfx::AdapterKind::hercules}) {
      runner::MachineOptions options;
      options.adapter = kind;
      Harness h(options);
      h.run(source);
      const std::string what = std::string(example) + " on " + std::string(gfx::adapter_name(kind));
      ASSERT_TRUE(h.machine().display().graphics()) << what;
      const int16_t frame_top = cell_y(5, cell_leading), frame_bottom = cell_y(13, cell_trailing);
      EXPECT_NE(gfx_get_pixel(cell_x(23, cell_leading), frame_top), 0) << what;
      EXPECT_NE(gfx_get_pixel(cell_x(49, cell_trailing), frame_bottom), 0) << what;
      EXPECT_EQ(gfx_get_pixel(static_cast<int16_t>(cell_x(49, cell_trailing) + 1), frame_bottom), 0) << what;
      EXPECT_NE(gfx_get_pixel(cell_x(52, cell_leading), frame_top), 0) << what;
      EXPECT_NE(gfx_get_pixel(cell_x(79, cell_trailing), cell_y(12, cell_trailing)), 0) << what;
    }
  }
}

}  // namespace
