// Handle 4 on Harbour: the application's own printer stream. A chart print
// to the printer lands where the application's SET PRINTER TO points, among
// whatever the application itself prints there, in the order it is sent:
// the same file, device or print queue, and the same print job.
#pragma once

#include <span>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "dos/printer_device.h"
#include "machine/print_jobs.h"
#include "printers/printer.h"

namespace harbour {

class HarbourPrinter final : public dos::PrinterDevice {
 public:
  // The bytes go through Harbour's printer handle, the one SET PRINTER TO
  // opened (truncated, or appended to with ADDITIVE), or that Harbour
  // opens at the first output: a file, a device, or one of the printers
  // of harbour/print_file.h (cups:QUEUE, and the system's printer for
  // Harbour's default printer and the DOS printer names).
  HarbourPrinter() = default;
  ~HarbourPrinter() override;
  // Does not unwind: a write the printer refuses gives its error number,
  // which the chart print shows on its error line.
  dos::WriteResult write(std::span<const uint8_t> bytes) override;
  // Ends the job on the printer SX_PRINTER chose, when the job went there;
  // Harbour's own printer handle ends its jobs when it is closed.
  std::optional<std::string> end_job() override;

  // SX_PRINTER: from now on the bytes go to the printer `target` names (a
  // file or device path, cups:QUEUE, cups:), whatever SET PRINTER says;
  // an empty target goes back to Harbour's printer. Gives why a target
  // names no printer, or "". The job in progress must have ended.
  std::string set_target(std::string_view target, const printers::JobSettings& jobs, std::chrono::milliseconds idle);
  // The idle time and language of the chosen printer, when there is one.
  void set_idle(std::chrono::milliseconds idle);
  void set_language(printers::Language language);

 private:
  std::unique_ptr<printers::Printer> chosen_;
  std::unique_ptr<machine::PrintSpooler> spooler_;  // over chosen_
};

}  // namespace harbour
