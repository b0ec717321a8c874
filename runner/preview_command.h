// `surveyx preview`: printer data to page images or a PDF.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace runner {

// Runs `surveyx preview` with the arguments after `preview`; gives the exit
// status: 0 written, 1 bad data or a file that cannot be read or written,
// 2 bad command line.
int preview_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace runner
