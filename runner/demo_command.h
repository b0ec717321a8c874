// `surveyx demo`: the built-in sample run of the survey application.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace runner {

// Runs the demo with the arguments after `demo`; gives the exit status.
int demo_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace runner
