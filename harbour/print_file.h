// The printer as Harbour's own printing reaches it: a file driver of
// Harbour's (hbapifs.h's HB_FILE_FUNCS) that serves the names meaning a
// printer, so that SET PRINTER TO, ?/?? with SET PRINTER ON, @ ... SAY with
// SET DEVICE TO PRINTER and EJECT reach the same printer as the chart
// prints, in the order the program sends them:
// - "cups:QUEUE" and "cups:": that CUPS queue, the server's default one;
// - the names of Harbour's default printer (machine/printer_names.h): PRN,
//   LPT1 to LPT3 and, instead of Harbour's pipe to lpr, "|lpr": the
//   system's printer (printers::open_system_printer), the CUPS default
//   destination through libcups or printer.prn without one.
// A job is what the program prints from opening such a printer to closing
// it (SET PRINTER TO, the end of the program), or up to an idle time
// without output (machine/print_jobs.h).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "dos/printer_device.h"
#include "printers/printer.h"

namespace harbour {

// Registers the driver and follows the print file setting; called once,
// when Harbour's VM has started.
void start_print_files();

// Harbour's printer handle (hb_setGetPrinterHandle's PHB_FILE, opened
// where it was not), with the system's printer in place of Harbour's pipe
// to lpr; nullptr when it cannot be opened.
void* printer_handle();
// The device behind such a handle when it is one of the driver's (a chart
// print then writes to it directly, with its errno); nullptr for a plain
// file, device or pipe of Harbour's own.
dos::PrinterDevice* printer_handle_device(void* handle);

// The settings every printer of the program has: the idle time, the
// printer language (for jobs of plain text), the title of its jobs (the
// program's name). Changing them changes the printers open now too (the
// system's printer is open from the program's start).
struct PrintSettings {
  std::chrono::milliseconds idle;
  printers::Language language = printers::Language::escp;
};
PrintSettings print_settings();
void set_print_settings(const PrintSettings& settings);
printers::JobSettings job_settings();

// What went wrong with jobs that ended where no error could be raised (an
// idle end, a printer closed), since the last call; each was said on
// standard error as it happened.
std::vector<std::string> take_print_failures();
// Keeps a failure for take_print_failures and says it on standard error.
void note_print_failure(const std::string& message);

}  // namespace harbour
