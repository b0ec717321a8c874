// The window a run is shown in (`--window`): the machine's screen in a
// desktop window, whose keys go to the machine's keyboard in place of the
// terminal's. See window/screen_window.h for what it shows and when.
#pragma once

#include <memory>
#include <string>

#include "runner/machine.h"

namespace runner {

struct WindowOptions {
  bool enabled = false;     // --window
  bool wait_at_end = true;  // --no-wait clears it
};

struct AttachedWindow;

class MachineWindow {
 public:
  ~MachineWindow();
  MachineWindow(const MachineWindow&) = delete;
  MachineWindow& operator=(const MachineWindow&) = delete;

  // After the run: shows the last screen and, unless the options say not
  // to wait, keeps the window open until a key is pressed in it or it is
  // closed.
  void finish();

 private:
  struct Parts;  // in runner/window.cpp
  MachineWindow(Machine& machine, const WindowOptions& options, std::unique_ptr<Parts> parts);
  friend AttachedWindow attach_window(Machine& machine, const WindowOptions& options);

  Machine& machine_;
  WindowOptions options_;
  std::unique_ptr<Parts> parts_;
};

struct AttachedWindow {
  std::unique_ptr<MachineWindow> window;
  std::string error;  // why there is no window
};

// Opens a window on `machine`'s screen and makes it the machine's keyboard
// and tick (Machine::set_tick) until the MachineWindow goes, which gives
// the keyboard back to the source it had. Gives an error instead when
// there is no display or this build has no window.
AttachedWindow attach_window(Machine& machine, const WindowOptions& options);

}  // namespace runner
