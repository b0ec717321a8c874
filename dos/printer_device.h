// The printer behind DOS handle 4 (PRN): whatever takes the bytes the
// application sends to the standard printer stream, and hears where each
// job ends. The port (dos/printer_port.h) writes them to a host file or
// device, the capture (dos/printer_capture.h) keeps them in memory;
// printers/printer.h makes one from a printer target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dos {

// What one write to a device did: the bytes it took (possibly fewer than
// offered) and, when it took none because of a fault, the errno number.
struct WriteResult {
  std::size_t written = 0;
  int error = 0;
};

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Takes some or all of `bytes`. Taking none is a failed write.
  virtual WriteResult write(std::span<const uint8_t> bytes) = 0;
  // The job sent since the last end is complete: called when the printer
  // is closed (SET PRINTER TO, the end of the run) or has idled
  // (machine/print_jobs.h). A device that hands jobs
  // on as wholes (a print queue) sends it from here; a file or a port,
  // which takes the stream as it comes, does nothing. Gives what went wrong,
  // as a person can act on it, or nothing.
  virtual std::optional<std::string> end_job() { return std::nullopt; }
};

}  // namespace dos
