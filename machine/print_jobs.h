// When a printer job ends around a module routine call, for every host: a
// chart print is a job of its own (what was printed before it ends first,
// the print ends when the routine returns); any other routine that printed
// while nothing else was pending ends its job when it returns, and printing
// that was pending (a script's text before its EJECT) goes on across it.
// The host says what a job that could not be sent means to its user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dos/files.h"
#include "entry/registry.h"

namespace machine {

// Whether a call of `routine` whose first parameter is `code` (as the
// routine reads it, truncated to 16 bits) is CFUNCZ's CHART_PRINT.
bool is_chart_print(entry::RoutineFn routine, std::optional<int16_t> code);

// One routine call's job boundaries over the printer behind `files`'s
// handle 4. Made just before the routine runs, asked just after; one per
// call, so a routine an idle task runs while another waits has its own.
class RoutineJob {
 public:
  RoutineJob(dos::FileTable& files, bool chart_print);
  RoutineJob(const RoutineJob&) = delete;
  RoutineJob& operator=(const RoutineJob&) = delete;

  // Before the routine: ends the job in progress when this call is a chart
  // print; gives what went wrong with it, if anything.
  std::optional<std::string> begin();
  // After the routine returned: ends the job when the call made one; gives
  // what went wrong with it, if anything.
  std::optional<std::string> end();
  // Whether end() ended the chart print's own job (its error line belongs
  // on the chart's screen).
  bool chart_print() const { return chart_print_; }

 private:
  dos::FileTable& files_;
  bool chart_print_;
  bool pending_before_;
};

}  // namespace machine
