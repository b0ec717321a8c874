// An error of the script at run time, raised wherever the run finds it
// (the built-in functions, the printer, the interpreter itself).
#pragma once

#include <stdexcept>

namespace runner {

// An error of the script at run time (wrong argument type, zero divisor,
// string overflow, a printer that takes no more); the interpreter adds the
// line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace runner
