#include "entry/registry.h"

#include <array>

#include "base/ascii_case.h"
#include "entry/routines.h"

namespace entry {
namespace {
constexpr std::array kRoutines{
    Routine{"CFUNCZ", &CFUNCZ},
    Routine{"X_SCREEN", &X_SCREEN},
    Routine{"X_REWORD", &X_REWORD},
};

}  // namespace

std::span<const Routine> routines() { return kRoutines; }

const Routine* find_routine(std::string_view name) {
  for (const Routine& r : kRoutines) {
    if (base::same_ignoring_case(r.name, name)) return &r;
  }
  return nullptr;
}

}  // namespace entry
