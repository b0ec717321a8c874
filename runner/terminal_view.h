// The terminal a run is shown in (`--terminal`): the machine's screen in the
// text terminal the command runs in, text modes as text and graphics modes
// as sixel pictures (terminal/terminal.h), the terminal's keys going to the
// machine's keyboard.
#pragma once

#include <memory>
#include <string>

#include "runner/machine.h"

namespace runner {

struct TerminalViewOptions {
  bool enabled = false;  // --terminal
};

class TerminalView {
 public:
  virtual ~TerminalView() = default;
  // After the run: sends the last screen if it is not shown yet.
  virtual void finish() = 0;
};

struct AttachedTerminal {
  std::unique_ptr<TerminalView> view;
  std::string error;  // why there is none
};

// Takes over the terminal of standard input and output for `machine`'s
// screen and makes it the machine's keyboard and tick until the view goes,
// which gives the terminal and the keyboard back as they were.
AttachedTerminal attach_terminal(Machine& machine);

}  // namespace runner
