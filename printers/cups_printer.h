// A CUPS queue as the printer: the target "cups:QUEUE", or "cups:" for the
// default destination of the server libcups is pointed at (CUPS_SERVER,
// client.conf). Each job (what is printed between two job ends) becomes
// one CUPS job; a job that cannot be sent is kept as surveyx-unsent-N.prn
// in the working directory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "printers/device.h"

namespace printers {

// The prefix of a CUPS target.
inline constexpr std::string_view cups_prefix = "cups:";

// The printer of a "cups:" target whose jobs carry `settings`; nothing
// when this build has no libcups, `error` then says so.
std::unique_ptr<Printer> open_cups_printer(std::string_view target, const JobSettings& settings, std::string& error);

// Whether a CUPS server with a default destination answers; when not, why.
bool cups_default_reachable(std::string& why);

}  // namespace printers
