#include "host/registry.h"

#include <array>
#include <cctype>

#include "host/routines.h"

namespace host {
namespace {
constexpr std::array kRoutines{
    Routine{"CFUNCZ", &CFUNCZ},
    Routine{"X_SCREEN", &X_SCREEN},
    Routine{"X_REWORD", &X_REWORD},
};

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}
}  // namespace

std::span<const Routine> routines() { return kRoutines; }

const Routine* find_routine(std::string_view name) {
  for (const Routine& r : kRoutines) {
    if (same_name(r.name, name)) return &r;
  }
  return nullptr;
}

}  // namespace host
