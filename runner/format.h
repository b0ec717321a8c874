// How script values are written: by `?` and in the call trace.
#pragma once

#include <string>
#include <string_view>

#include "host/runtime.h"

namespace runner {

// A number without needless decimals: 120, -5, 3.75.
std::string format_number(double value);
// A value as `?` prints it: numbers as above, strings raw, .T./.F., NIL.
std::string format_value(const host::Value& value);
// A value as a trace object: {"N":12}, {"C":"4142"}, {"L":true}, {"U":null}.
std::string trace_value(const host::Value& value);
std::string hex_bytes(std::string_view bytes);

}  // namespace runner
