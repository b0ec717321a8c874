// Command-line options of `surveyx run` (and the demo, which shares them).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runner/command_line.h"
#include "runner/machine.h"
#include "runner/terminal_view.h"
#include "runner/window.h"

namespace runner {

struct RunOptions {
  std::string script;              // path of the script, "-" for standard input
  std::string keys;                // --keys: typed into the key buffer at start
  std::optional<std::string> trace;  // --trace FILE
  std::optional<std::string> png;    // --png FILE: the screen at the end of the script
  MachineOptions machine;          // --adapter, --monitor, --mode, --printer
  WindowOptions window;            // --window, --no-wait
  TerminalViewOptions terminal;    // --terminal
};

// Exit statuses of the command, documented in the README.
enum ExitStatus : int {
  exit_ok = 0,
  exit_run_error = 1,      // the script failed while it ran, or an output could not be written
  exit_usage = 2,          // bad command line, unreadable script, syntax or name error
  exit_no_key = 3,         // a wait for a key that no key could ever end
  exit_window_closed = 4,  // the window the run was shown in was closed before the script ended
};

// Parses the arguments after `run`. Throws UsageError.
RunOptions parse_run_options(const std::vector<std::string>& args);

}  // namespace runner
