#include "runner/builtins.h"

#include <array>
#include <cctype>
#include <cmath>

#include "runner/machine.h"

namespace runner {
namespace {

using host::Value;

double number_arg(std::span<const Value> args, std::size_t i, std::string_view fn) {
  if (i < args.size()) {
    if (const double* n = std::get_if<double>(&args[i])) return *n;
  }
  throw ScriptError(std::string(fn) + ": argument " + std::to_string(i + 1) + " must be numeric");
}

const std::string& string_arg(std::span<const Value> args, std::size_t i, std::string_view fn) {
  if (i < args.size()) {
    if (const std::string* s = std::get_if<std::string>(&args[i])) return *s;
  }
  throw ScriptError(std::string(fn) + ": argument " + std::to_string(i + 1) + " must be a string");
}

// A repeat count: whole, not negative, and the result within the string limit.
std::size_t count_arg(double n, std::size_t unit, std::string_view fn) {
  if (!std::isfinite(n) || n <= 0) return 0;
  const double whole = std::trunc(n);
  if (whole * static_cast<double>(unit) > static_cast<double>(max_string_length)) {
    throw ScriptError(std::string(fn) + ": string overflow (result longer than 65535 bytes)");
  }
  return static_cast<std::size_t>(whole);
}

Value chr(Machine&, std::span<const Value> args) {
  const double n = number_arg(args, 0, "CHR");
  // As in the host language, only the low byte of the code counts.
  const auto code = static_cast<unsigned char>(host::numeric_to_int16(n) & 0xFF);
  return std::string(1, static_cast<char>(code));
}

Value replicate(Machine&, std::span<const Value> args) {
  const std::string& s = string_arg(args, 0, "REPLICATE");
  const std::size_t times = count_arg(number_arg(args, 1, "REPLICATE"), s.size(), "REPLICATE");
  std::string out;
  out.reserve(s.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += s;
  return out;
}

Value space(Machine&, std::span<const Value> args) {
  return std::string(count_arg(number_arg(args, 0, "SPACE"), 1, "SPACE"), ' ');
}

Value len(Machine&, std::span<const Value> args) {
  return static_cast<double>(string_arg(args, 0, "LEN").size());
}

Value inkey(Machine& machine, std::span<const Value>) { return static_cast<double>(machine.keyboard().take()); }

constexpr std::array kBuiltins{
    Builtin{"CHR", 1, 1, &chr},
    Builtin{"INKEY", 0, 0, &inkey},
    Builtin{"LEN", 1, 1, &len},
    Builtin{"REPLICATE", 2, 2, &replicate},
    Builtin{"SPACE", 1, 1, &space},
};

}  // namespace

std::span<const Builtin> builtins() { return kBuiltins; }

int find_builtin(std::string_view name) {
  for (std::size_t i = 0; i < kBuiltins.size(); ++i) {
    const std::string_view b = kBuiltins[i].name;
    if (b.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < b.size() && same; ++k) {
      same = std::toupper(static_cast<unsigned char>(name[k])) == b[k];
    }
    if (same) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace runner
