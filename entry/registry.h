// The host-callable routines of the module, found by name. A host runtime
// (the built-in one, or another host's binding) looks a routine up here and
// calls it with its own HostBinding bound; the routines take no arguments
// and reach their parameters only through host.h.
#pragma once

#include <span>
#include <string_view>

namespace entry {

using RoutineFn = void (*)();

struct Routine {
  std::string_view name;  // upper case, as the application spells it
  RoutineFn fn;
};

// Every host-callable routine of the module.
std::span<const Routine> routines();

// The routine of that name, compared case-insensitively as the host
// language does; null when there is none.
const Routine* find_routine(std::string_view name);

}  // namespace entry
