// Handle 4 on Harbour: the application's own printer stream. A chart print
// to the printer lands where the application's SET PRINTER TO points, after
// whatever the application itself printed there.
#pragma once

#include <span>

#include <memory>
#include <optional>
#include <string>

#include "dos/printer_device.h"
#include "printers/printer.h"

namespace harbour {

class HarbourPrinter final : public dos::PrinterDevice {
 public:
  // While the print file setting is still Harbour's default (a pipe to lpr
  // on Unix, PRN or LPT1 elsewhere) or another DOS printer name (LPT2,
  // "PRN:"; machine/printer_names.h): no printer the application chose, the
  // bytes go to printer.prn in the current directory, created at the first
  // write and appended to. Otherwise they go through Harbour's printer
  // handle, the one SET PRINTER TO opened (truncated, or appended to with
  // ADDITIVE).
  HarbourPrinter();
  // Does not unwind: a write Harbour's handle refuses gives its error
  // number, which the chart print shows on its error line.
  dos::WriteResult write(std::span<const uint8_t> bytes) override;
  // Ends the job on printer.prn's printer, or on the one SX_PRINTER chose,
  // when the job went there; Harbour's own printer handle takes the stream
  // as it comes.
  std::optional<std::string> end_job() override;

  // SX_PRINTER: from now on the bytes go to the printer `target` names (a
  // file or device path, cups:QUEUE, cups:), whatever SET PRINTER says;
  // an empty target goes back to Harbour's printer. Gives why a target
  // names no printer, or "". The job in progress must have ended.
  std::string set_target(std::string_view target, std::string_view job_title);

 private:
  std::unique_ptr<printers::Printer> chosen_;
  std::unique_ptr<printers::Printer> default_printer_;
  bool default_used_ = false;
};

}  // namespace harbour
