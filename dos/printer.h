// The printer behind DOS handle 4 (PRN): whatever takes the bytes the
// application sends to the standard printer stream. A PrinterPort writes
// them to a host file or device, a PrinterCapture keeps them in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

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
};

// A printer on the host: a file, created on the first write and appended
// to (a capture of everything the printer was sent, across runs), or a
// character device such as /dev/usb/lp0, opened for writing as it is. The
// path is opened at the first write, not before, so a run that prints
// nothing touches nothing; while it cannot be opened every write fails with
// the reason, and the next write tries again.
class PrinterPort final : public PrinterDevice {
 public:
  explicit PrinterPort(std::filesystem::path path);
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

// A printer in memory, for tests and benchmarks. It can be made to behave
// like a printer whose buffer fills (each write takes only part of the
// bytes) or one that stops taking anything (out of paper, switched off).
class PrinterCapture final : public PrinterDevice {
 public:
  WriteResult write(std::span<const uint8_t> bytes) override;

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }
  // The number of write calls it was given.
  std::size_t writes() const { return writes_; }

  // The most bytes one write takes; 0 takes everything offered.
  void set_write_limit(std::size_t bytes) { write_limit_ = bytes; }
  // The total number of bytes it takes before it takes no more; nullopt
  // for no end.
  void set_capacity(std::optional<std::size_t> bytes) { capacity_ = bytes; }
  // The errno number a write it cannot take at all reports; 0 reports
  // none, the write simply takes nothing.
  void set_refusal_error(int error) { refusal_error_ = error; }
  // Room for this many bytes without reallocating, so that a benchmark
  // measures the print and not the vector.
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t writes_ = 0;
  std::size_t write_limit_ = 0;
  std::optional<std::size_t> capacity_;
  int refusal_error_ = 0;
};

}  // namespace dos
