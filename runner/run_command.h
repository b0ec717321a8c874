// `surveyx run`: a script run on a new machine, with its trace, its printer
// report and its snapshot.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "runner/options.h"

namespace runner {

// Runs the script the arguments after `run` name; gives the exit status.
int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Runs a script's source as `surveyx run` does with `options` (the script
// name is used for messages): parses it whole, makes the -o directory,
// runs it on a new machine with its trace, reports the printer and writes
// the --png snapshot. Gives the exit status: 1 for an output that could not
// be written, once every other one was.
int run_source(const RunOptions& options, std::string_view source, std::ostream& out, std::ostream& err);

}  // namespace runner
