// Conversions of host values that every runtime behind the extension
// interface makes the same way (the built-in one and the Harbour package),
// so that a routine sees the same parameter whichever host called it.
#pragma once

#include <cstdint>

namespace host {

// The low 16 bits of a numeric value truncated toward zero, as the host
// hands an integer parameter to a routine. Defined for every double: NaN and
// the infinities give 0.
int16_t numeric_to_int16(double value);

}  // namespace host
