// A machine and helpers to call the module's routines as the host does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/registry.h"
#include "host/runtime.h"
#include "runner/machine.h"

namespace testing_support {

using host::Value;

inline Value N(double n) { return n; }
inline Value C(std::string s) { return s; }
inline Value L(bool b) { return b; }
inline Value U() { return host::Nil{}; }

class Harness {
 public:
  Harness() : machine_(runner::MachineOptions{.terminal_keys = false}) {}

  // Calls a routine by name with positional parameters.
  std::optional<Value> call(const std::string& routine, std::vector<Value> params) {
    const host::Routine* r = host::find_routine(routine);
    if (r == nullptr) throw std::runtime_error("no routine " + routine);
    return machine_.host().call(r->fn, std::move(params));
  }
  // CFUNCZ(code, params...)
  std::optional<Value> cfuncz(std::vector<Value> params) { return call("CFUNCZ", std::move(params)); }

  runner::Machine& machine() { return machine_; }

 private:
  runner::Machine machine_;
};

}  // namespace testing_support
