#include "runner/machine.h"

#include "runner/terminal_keys.h"

namespace runner {

Machine::Machine(const MachineOptions& options) {
  if (options.terminal_keys) terminal_ = make_terminal_keys();
  keyboard_.attach(terminal_.get());
  previous_keyboard_ = dos::bind_keyboard(&keyboard_);
}

Machine::~Machine() { dos::bind_keyboard(previous_keyboard_); }

}  // namespace runner
