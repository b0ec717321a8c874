// Runs a parsed script on a Machine: evaluates expressions, calls the
// module's routines through the built-in host runtime, prints `?` output and
// writes the call trace.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>

#include "runner/machine.h"
#include "runner/script.h"

namespace runner {

// A failure while the script runs, with the line it happened on.
class RunError : public std::runtime_error {
 public:
  RunError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// A wait for a key that can never end, with the line of the call.
class NoKeyError : public RunError {
 public:
  using RunError::RunError;
};

// A run that took more steps than RunOutput::max_steps allows.
class StepLimitError : public RunError {
 public:
  using RunError::RunError;
};

// The window the run was shown in was closed, with the line it ended on.
class ConsoleClosedError : public RunError {
 public:
  using RunError::RunError;
};

struct RunOutput {
  std::ostream& out;            // `?` output
  std::ostream* trace = nullptr;  // one JSON object a line per routine call
  // The most steps the run may take: each statement run and each round of
  // a FOR loop is one. 0 sets no limit. A caller that runs scripts it does
  // not trust (a fuzzer) bounds the work this way; past it the run stops
  // with StepLimitError on the line it reached.
  std::uint64_t max_steps = 0;
};

// Runs the whole script. Throws RunError (or NoKeyError) on failure.
void run_script(const Script& script, Machine& machine, RunOutput output);

}  // namespace runner
