// The DOS file services (functions 3Dh open, 42h move file pointer, 40h
// write, 3Eh close) over the host's files, with a handle table as small as
// DOS gives a program, and the run-time library's error number. The dos_*
// functions of dos/dos.h act on the table that is bound.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dos/printer_device.h"

namespace dos {

class FileTable {
 public:
  // DOS gives a program 20 handles (FILES= and the PSP's table). Handles 0
  // to 4 are the standard streams, open from program start: 0 input, 1
  // output, 2 error output, 3 the auxiliary port, 4 the printer. Only the
  // printer has a device here; the other four are taken, and an operation
  // on one of them fails with 9 (bad handle). None of the five can be
  // closed: they belong to the run time for the whole run.
  static constexpr int16_t handle_count = 20;
  static constexpr int16_t first_file_handle = 5;

  // `printer` takes what goes to handle 4; nullptr: writes there fail with 9.
  explicit FileTable(PrinterDevice* printer);
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Puts another device behind handle 4; gives the one it replaced.
  PrinterDevice* attach_printer(PrinterDevice* printer);

  // Whether the printer took bytes since its job last ended.
  bool printed_since_job_end() const { return printed_; }
  // Tells the printer its job is complete when it took bytes since the job
  // last ended (PrinterDevice::end_job), and gives what went wrong; does
  // nothing otherwise. A host calls it where the printer is closed: SET
  // PRINTER TO, the end of its run.
  std::optional<std::string> end_printer_job();

  // The operations of dos.h, with the same results.
  int16_t open(const char* path, int16_t access, int16_t& handle);
  int16_t seek_end(int16_t handle);
  int16_t write(int16_t handle, std::span<const uint8_t> bytes, uint16_t& written);
  int16_t close(int16_t handle);

  int16_t error_number() const { return errno_; }
  void set_error_number(int16_t number) { errno_ = number; }

  // Files open on handles 5 to 19.
  int open_files() const;
  // Which files are open now, to close those opened after it.
  using OpenSet = std::array<int, handle_count>;
  OpenSet open_set() const { return fds_; }
  // Closes every file opened since `before` was taken, as DOS closes the
  // files of a program that ends: a routine the host stopped (unwound out
  // of, from host_alloc or a key wait) leaves no handle taken behind it.
  void close_opened_since(const OpenSet& before);

 private:
  // Records a failure as the run-time library does and gives its number.
  int16_t fail(int16_t number);

  PrinterDevice* printer_;
  bool printed_ = false;
  // Host descriptors of handles 5 to 19; -1 where the handle is free.
  std::array<int, handle_count> fds_{};
  int16_t errno_ = 0;
};

// Binds the table the dos_* file functions act on; gives the one replaced.
// With none bound there are no files: an open gives 2, the other
// operations 9.
FileTable* bind_files(FileTable* files);

}  // namespace dos
