// The `surveyx` command: subcommands, help and exit statuses.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace runner {

// Runs the command with `args` (without the program name), writing to the
// given streams; gives the exit status.
int surveyx_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace runner
