// A machine and helpers to call the module's routines as the host does.
#pragma once

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/printer_capture.h"
#include "entry/bindings.h"
#include "entry/registry.h"
#include "host/runtime.h"
#include "runner/interpreter.h"
#include "runner/machine.h"
#include "runner/script.h"

namespace testing_support {

using host::Value;

inline Value N(double n) { return n; }
inline Value C(std::string s) { return s; }
inline Value L(bool b) { return b; }
inline Value U() { return host::Nil{}; }

class Harness {
 public:
  // The printer (DOS handle 4) is a capture in memory, so that no test
  // prints into a file by accident.
  explicit Harness(runner::MachineOptions options = {}) : machine_(without_terminal(options)) {
    machine_.files().attach_printer(&printer_);
  }

  // Parses and runs a script on this machine, giving what `?` printed.
  // Throws std::runtime_error for a parse error, runner::RunError at run time.
  std::string run(const std::string& source) {
    auto parsed = runner::parse_script(source, "test.prg");
    if (parsed.error) {
      throw std::runtime_error("test.prg:" + std::to_string(parsed.error->pos.line) + ":" +
                               std::to_string(parsed.error->pos.column) + ": " + parsed.error->message);
    }
    std::ostringstream out;
    runner::run_script(*parsed.script, machine_, {out});
    return out.str();
  }

  // Calls a routine by name with positional parameters.
  std::optional<Value> call(const std::string& routine, std::vector<Value> params) {
    const entry::Routine* r = entry::find_routine(routine);
    if (r == nullptr) throw std::runtime_error("no routine " + routine);
    return machine_.call(r->fn, std::move(params));
  }
  // CFUNCZ(code, params...)
  std::optional<Value> cfuncz(std::vector<Value> params) { return call("CFUNCZ", std::move(params)); }

  runner::Machine& machine() { return machine_; }
  dos::PrinterCapture& printer() { return printer_; }

 private:
  static runner::MachineOptions without_terminal(runner::MachineOptions o) {
    o.terminal_keys = false;  // tests never wait for a person
    return o;
  }
  dos::PrinterCapture printer_;  // outlives the machine that writes to it
  runner::Machine machine_;
  // The module's plain functions reach this machine for the harness's
  // lifetime, so that a test can draw and read the screen between calls.
  entry::BindScope bound_{machine_.bindings()};
};

}  // namespace testing_support
