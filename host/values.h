// Conversions of host values that every runtime behind the extension
// interface makes the same way (the built-in one and the Harbour package),
// so that a routine sees the same parameter whichever host called it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// The low 16 bits of a numeric value truncated toward zero, as the host
// hands an integer parameter to a routine. Defined for every double: NaN and
// the infinities give 0.
int16_t numeric_to_int16(double value);

// The length a routine sees of a character value of `bytes` bytes: no more
// than 65,535, the host's string limit, so that a longer value (a caller of
// the built-in runtime, or a Harbour string, can make one) is read safely as
// its first 65,535 bytes.
constexpr uint16_t text_length(std::size_t bytes) {
  return bytes > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(bytes);
}

}  // namespace host
