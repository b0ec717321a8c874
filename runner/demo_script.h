// The sample script `surveyx demo` runs: examples/demo.prg, built in.
#pragma once

#include <string_view>

namespace runner {
extern const std::string_view demo_script;
}
