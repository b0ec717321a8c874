// When a printer job ends, for every host, as a print spooler ends one: a
// job is what the application prints from opening the printer to closing
// it (SET PRINTER TO, the end of the program or the run). Nothing inside
// it ends it: not EJECT, which ends a page, nor a chart print, whose bytes
// belong to the report around it. It also ends when the printer has had
// no output for a while, so that an interactive program's print comes out
// while the program goes on, as DOS print spoolers and printers that
// emulate a port did. The host says what a job that could not be sent
// means to its user.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dos/printer_device.h"

namespace machine {

// How long the printer waits for more output before it ends the job: 5 s
// unless said otherwise; zero for never.
inline constexpr std::chrono::milliseconds default_print_idle{5000};

// A number of seconds ("5", "0.5", "0") as the idle time; nothing for text
// that is not a number from 0 to 86400.
std::optional<std::chrono::milliseconds> parse_print_idle(std::string_view seconds);
// The environment's SURVEYX_PRINT_IDLE, or the default when it is not set;
// `error` says what is wrong with a value that is set but not a number.
std::chrono::milliseconds print_idle_from_environment(std::string& error);

// The printer behind handle 4 as the application sees it: a device that
// passes every byte on to `printer` and ends its job when the printer has
// been idle for the idle time (on a thread of its own; the device is
// called under a lock, never from two threads at once).
class PrintSpooler final : public dos::PrinterDevice {
 public:
  PrintSpooler(dos::PrinterDevice& printer, std::chrono::milliseconds idle);
  // Stops the idle thread; the job in progress is the owner's to end.
  ~PrintSpooler() override;
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  dos::WriteResult write(std::span<const uint8_t> bytes) override;
  // Ends the job now (the printer closed); gives what went wrong.
  std::optional<std::string> end_job() override;

  void set_idle(std::chrono::milliseconds idle);
  // Runs `change` while no job can end or start: for changing a setting
  // of the printer under it, which the idle thread may be using.
  void while_still(const std::function<void()>& change);
  std::chrono::milliseconds idle() const;

  // What went wrong with a job the idle time ended goes to `report`, on
  // the idle thread, as soon as it is known; without one it is kept for
  // take_idle_failures.
  void set_idle_report(std::function<void(const std::string&)> report);
  // What went wrong with jobs the idle time ended since the last call, for
  // a host that reports them on the application's own thread.
  std::vector<std::string> take_idle_failures();

 private:
  void run();

  dos::PrinterDevice& printer_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::chrono::milliseconds idle_;
  std::chrono::steady_clock::time_point last_write_{};
  bool pending_ = false;
  bool stopping_ = false;
  std::function<void(const std::string&)> report_;
  std::vector<std::string> failures_;
  std::thread thread_;  // started at the first write with an idle time
};

}  // namespace machine
