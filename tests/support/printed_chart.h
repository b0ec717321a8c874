// The result chart of examples/chart.prg drawn on a chart screen and
// printed by CHART_PRINT into the harness's printer: real printer streams
// for the preview to read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gfx/adapter.h"
#include "entry/cfuncz.h"
#include "support/cli.h"
#include "support/harness.h"

namespace testing_support {

// A chart screen: W x H pixels, of which the rows 0 to D - 1 above the
// status band are printed.
struct PrintedScreen {
  const char* name;
  gfx::AdapterKind adapter;
  int width;
  int height;
  int printed_rows;
};

inline void PrintTo(const PrintedScreen& s, std::ostream* os) { *os << s.name; }

inline constexpr PrintedScreen printed_screens[] = {
    {"cga_640x200", gfx::AdapterKind::cga, 640, 200, 184},
    {"ega_640x350", gfx::AdapterKind::ega, 640, 350, 322},
    {"vga_640x480", gfx::AdapterKind::vga, 640, 480, 368},
    {"hercules_720x348", gfx::AdapterKind::hercules, 720, 348, 320},
};

// A machine with the chart of examples/chart.prg on the chart screen of
// that adapter.
inline std::unique_ptr<Harness> chart_drawn_on(gfx::AdapterKind adapter) {
  runner::MachineOptions options;
  options.adapter = adapter;
  auto h = std::make_unique<Harness>(options);
  const std::string script = slurp(std::string(SURVEYX_SOURCE_DIR) + "/examples/chart.prg");
  EXPECT_FALSE(script.empty()) << "examples/chart.prg";
  h->run(script);
  return h;
}

// What CHART_PRINT sends to the printer in that print mode and density.
inline std::vector<std::uint8_t> chart_print(Harness& h, int mode, int density) {
  h.printer().clear();
  const auto result = h.cfuncz({N(CHART_PRINT), N(mode), N(density), C(" ")});
  EXPECT_TRUE(result && std::get<double>(*result) == 0) << "CHART_PRINT gives 0";
  return h.printer().bytes();
}

}  // namespace testing_support
