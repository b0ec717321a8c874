// The terminal a run is shown in (`--terminal`): the machine's screen in the
// text terminal the command runs in, text modes as text and graphics modes
// as sixel pictures (terminal/terminal.h), the terminal's keys going to the
// machine's keyboard.
#pragma once

#include <memory>
#include <ostream>
#include <sstream>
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

// While the run's screen is in the terminal, what the run writes to
// standard output and error is kept, and written when the HeldOutput goes
// (after the terminal is given back, below the last screen), so that it
// neither breaks a picture nor is drawn over.
class HeldOutput {
 public:
  HeldOutput(std::ostream& out, std::ostream& err);
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

 private:
  std::ostream& out_;
  std::ostream& err_;
  std::stringbuf held_out_, held_err_;
  std::streambuf* out_buf_;
  std::streambuf* err_buf_;
};

// Whether there is a display a window could open on (DISPLAY or
// WAYLAND_DISPLAY set).
bool display_available();

}  // namespace runner
