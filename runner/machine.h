// The emulated machine a script runs on: the host runtime, the keyboard and
// (as they are attached) the display adapter and DOS devices. Constructing a
// Machine binds its parts as the ones the module's plain functions reach;
// destroying it unbinds them.
#pragma once

#include <memory>
#include <string>

#include "dos/keyboard.h"
#include "host/runtime.h"

namespace runner {

struct MachineOptions {
  // Whether a wait for a key may read real key presses from standard input
  // when it is a terminal.
  bool terminal_keys = true;
};

class Machine {
 public:
  explicit Machine(const MachineOptions& options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  host::Runtime& host() { return host_; }
  dos::KeyBuffer& keyboard() { return keyboard_; }

 private:
  host::Runtime host_;
  dos::KeyBuffer keyboard_;
  std::unique_ptr<dos::KeySource> terminal_;
  dos::KeyboardDevice* previous_keyboard_ = nullptr;
};

}  // namespace runner
