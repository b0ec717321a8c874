// Key presses from a terminal on standard input, read one byte a key with
// the terminal in non-canonical, no-echo mode only while a poll lasts.
#pragma once

#include <memory>

#include "dos/keyboard.h"

namespace runner {

// A key source for standard input, or null when it is not a terminal.
std::unique_ptr<dos::KeySource> make_terminal_keys();

}  // namespace runner
