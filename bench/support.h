// What the benchmarks and the chart_pbm tool share: a machine with the
// printer in memory, the chart script they draw, and the area of the screen
// a chart print puts on paper.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos/printer_capture.h"
#include "gfx/adapter.h"
#include "runner/machine.h"
#include "runner/script.h"

namespace bench {

// The chart the benchmarks draw and print: the demo's result chart, the
// lines of examples/demo.prg before its first SX_SNAPSHOT (what follows
// waits for a key, prints and leaves the chart). Exits with a message when
// the demo cannot be read or has no SX_SNAPSHOT line.
const runner::Script& demo_chart();
// Its source text, for tools that run it as a script of their own.
std::string demo_chart_source();

// A parsed script. Exits with `file:line:column: message` when it cannot be
// read or parsed: a benchmark without its chart measures nothing.
runner::Script load_script(const std::filesystem::path& path);

// A machine as `surveyx run` builds it, without a terminal to read keys
// from, and with the printer (DOS handle 4) a capture in memory.
class BenchMachine {
 public:
  explicit BenchMachine(gfx::AdapterKind adapter);

  // Runs the script; exits with its error when it fails.
  void run(const runner::Script& script);

  // Calls a routine with the machine bound, as the script runner does.
  std::optional<host::Value> call(host::Runtime::Routine routine, std::vector<host::Value> params) {
    return machine_.call(routine, std::move(params));
  }

  runner::Machine& machine() { return machine_; }
  host::Runtime& host() { return machine_.host(); }
  gfx::Adapter& display() { return machine_.display(); }
  dos::PrinterCapture& printer() { return printer_; }

 private:
  dos::PrinterCapture printer_;  // outlives the machine that writes to it
  runner::Machine machine_;
};

// The screen rows a chart print puts on paper: the rows above the status
// band (text rows 24 to the last), 0 to printed_rows - 1.
struct PrintedArea {
  int width = 0;
  int height = 0;
  int printed_rows = 0;
};
PrintedArea printed_area(const gfx_config& config);

// The printed area of the adapter's screen as a PBM (P4) image turned a
// quarter turn clockwise, as the print lays it on paper: one image row for
// each screen column (the left edge on top), one image column for each
// printed screen row from the bottom of the area up. Every colour but 0 is
// black.
std::vector<uint8_t> rotated_pbm(const gfx::Adapter& adapter);

}  // namespace bench
