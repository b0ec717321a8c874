// What an IPP status of a refused job means to the person printing.
#pragma once

#include <string>

#include "cups/library.h"

namespace cupsprint {

// The errno number that stands for an IPP status: what the chart print
// shows as its error line.
int errno_of(ipp_status_t status);

// The status in words, with the server's own message and, where there is
// one, what to do about it.
std::string describe(const Cups& cups, ipp_status_t status);

}  // namespace cupsprint
