// Printers named by a printer target, the text a person gives for where the
// printer stream goes (`surveyx run --printer`, the Harbour package's
// default printer): a path, which is a file created at the first write and
// appended to, or a character device such as /dev/usb/lp0 written as it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "printers/device.h"

namespace printers {

// The printer `target` names, or the reason there is none (a target no
// printer answers to), as a person can act on it. Nothing is opened yet: a
// run that prints nothing touches nothing.
struct OpenedPrinter {
  std::unique_ptr<Printer> printer;
  std::string error;
};
// A target "cups:QUEUE" (or "cups:", the default destination) is a CUPS
// queue whose jobs carry `settings` (printers/cups_printer.h).
OpenedPrinter open_printer(std::string_view target, const JobSettings& settings = {});

// The system's printer, as Harbour's default printer (and DOS's PRN) means
// it: the default destination of the CUPS server libcups is pointed at, or,
// when there is none (no server, no default destination, no libcups),
// `fallback`, a file appended to, which the first write says once on
// standard error. Which of the two is decided at the first write, so a
// program that prints nothing asks no server.
std::unique_ptr<Printer> open_system_printer(const JobSettings& settings, std::string fallback = "printer.prn");

}  // namespace printers
