// The printer a printer target names, as a run sees it: the device behind
// DOS handle 4 and what the run reports about it at its end. Each kind of
// target (printers/printer.h, printers/cups_printer.h) makes one.
#pragma once

#include <cstdint>
#include <string>

#include "dos/printer_device.h"

namespace printers {

// The language of the application's printer: what a print queue is told a
// job is when the job holds no printer command of either language.
enum class Language { escp, pcl };

// What a printer's jobs carry: their title on a print queue, and the
// application's printer language.
struct JobSettings {
  std::string title = "surveyx";
  Language language = Language::escp;
};

class Printer : public dos::PrinterDevice {
 public:
  // The target as it was given.
  virtual const std::string& target() const = 0;
  // Bytes the printer took during the run.
  virtual std::uint64_t bytes_taken() const = 0;
  // The errno number of the last write that failed; 0 when none failed.
  virtual int last_error() const = 0;
  // The application's printer language from now on (what a print queue
  // is told a job of plain text is); a file or device has none.
  virtual void set_language(Language) {}
};

}  // namespace printers
