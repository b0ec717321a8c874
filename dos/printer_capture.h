// A printer in memory, for tests and benchmarks: keeps what it was sent and
// where each job ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dos/printer_device.h"

namespace dos {

// A printer in memory, for tests and benchmarks. It can be made to behave
// like a printer whose buffer fills (each write takes only part of the
// bytes) or one that stops taking anything (out of paper, switched off).
class PrinterCapture final : public PrinterDevice {
 public:
  WriteResult write(std::span<const uint8_t> bytes) override;

  std::optional<std::string> end_job() override;

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  void clear() {
    bytes_.clear();
    job_ends_.clear();
  }
  // Where each job ended: the number of bytes taken by then, one entry per
  // end_job() call, in order.
  const std::vector<std::size_t>& job_ends() const { return job_ends_; }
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
  std::vector<std::size_t> job_ends_;
  std::size_t writes_ = 0;
  std::size_t write_limit_ = 0;
  std::optional<std::size_t> capacity_;
  int refusal_error_ = 0;
};

}  // namespace dos
