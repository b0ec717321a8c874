#include "runner/format.h"

#include <charconv>
#include <cmath>

namespace runner {

std::string format_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // also -0
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

std::string hex_bytes(std::string_view bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string format_value(const host::Value& value) {
  switch (value.index()) {
    case 1: return format_number(std::get<double>(value));
    case 2: return std::get<std::string>(value);
    case 3: return std::get<bool>(value) ? ".T." : ".F.";
    default: return "NIL";
  }
}

std::string trace_value(const host::Value& value) {
  switch (value.index()) {
    case 1: {
      // JSON has no NaN or infinities; the script language cannot make them
      // reach a routine, but the trace must stay valid JSON regardless.
      const double n = std::get<double>(value);
      return std::string("{\"N\":") + (std::isfinite(n) ? format_number(n) : "null") + "}";
    }
    case 2: return "{\"C\":\"" + hex_bytes(std::get<std::string>(value)) + "\"}";
    case 3: return std::get<bool>(value) ? "{\"L\":true}" : "{\"L\":false}";
    default: return "{\"U\":null}";
  }
}

}  // namespace runner
