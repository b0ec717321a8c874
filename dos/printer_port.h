// A printer port: the printer stream to a host file or character device.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "dos/printer_device.h"

namespace dos {

// A printer on the host: a file, created on the first write and appended
// to (a capture of everything the printer was sent, across runs), or a
// character device such as /dev/usb/lp0, opened for writing as it is. The
// path is opened at the first write, not before, so a run that prints
// nothing touches nothing; while it cannot be opened every write fails with
// the reason, and the next write tries again.
class PrinterPort final : public PrinterDevice {
 public:
  explicit PrinterPort(std::filesystem::path path);
  // A port on a file its maker has opened for writing (and checked): the
  // port owns `fd` and never opens `path` again, so what it writes to is
  // what was checked, whatever the path names later.
  PrinterPort(std::filesystem::path path, int fd);
  ~PrinterPort() override;
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  WriteResult write(std::span<const uint8_t> bytes) override;

  const std::filesystem::path& path() const { return path_; }
  // Bytes the file or device took during the run.
  std::uint64_t bytes_taken() const { return bytes_taken_; }
  // The errno number of the last write that failed; 0 when none failed.
  int last_error() const { return last_error_; }

 private:
  int open_device();

  std::filesystem::path path_;
  int fd_ = -1;
  std::uint64_t bytes_taken_ = 0;
  int last_error_ = 0;
};

}  // namespace dos
