// The built-in functions of the script language: a small set, listed in the
// README. Each takes already evaluated arguments (NIL for one left out).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "host/runtime.h"
#include "runner/script_error.h"

namespace runner {

class Machine;

// Longest string a script value may hold, as in the host language.
inline constexpr std::size_t max_string_length = 65535;

struct Builtin {
  std::string_view name;
  int min_args;
  int max_args;
  host::Value (*fn)(Machine& machine, std::span<const host::Value> args);
};

std::span<const Builtin> builtins();
// Index into builtins() of that name (case-insensitive), or -1.
int find_builtin(std::string_view name);

}  // namespace runner
