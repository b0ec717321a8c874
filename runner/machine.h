// The emulated machine a script runs on: the host runtime, the keyboard, the
// display adapter and the DOS devices. A Machine binds nothing for its
// lifetime: call() binds its parts as the ones the module's plain functions
// reach for one routine call, and bindings() gives the record for code that
// works with the module between calls (a test, a fuzz target).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <stdexcept>
#include <vector>

#include "dos/files.h"
#include "dos/keyboard.h"
#include "entry/bindings.h"
#include "gfx/adapter.h"
#include "host/runtime.h"
#include "machine/print_jobs.h"
#include "printers/printer.h"
#include "runner/script_printer.h"

namespace runner {

struct MachineOptions {
  gfx::AdapterKind adapter = gfx::AdapterKind::vga;
  // The adapter's usual monitor when not given.
  std::optional<gfx::Monitor> monitor;
  // The text mode at start: 3 on a colour monitor, 7 on a mono one, when
  // not given.
  std::optional<int16_t> mode;
  // Whether a wait for a key may read real key presses from standard input
  // when it is a terminal.
  bool terminal_keys = true;
  // Where SX_SNAPSHOT writes the pictures a script asks for.
  std::filesystem::path output_dir = ".";
  // The printer target (printers/printer.h) DOS handle 4 writes to: a file,
  // created on the first write and appended to, a character device, or a
  // CUPS queue (cups:QUEUE).
  std::string printer = "printer.prn";
  // The title of the jobs a print queue gets (the script's name) and the
  // application's printer language (what a job of plain text is).
  printers::JobSettings jobs;
  // How long the printer waits for more output before it ends its job
  // (machine/print_jobs.h); zero for never.
  std::chrono::milliseconds print_idle = machine::default_print_idle;
};

class Machine {
 public:
  // Throws std::invalid_argument for an adapter, monitor and mode that do
  // not go together or a printer target that names no printer,
  // gfx::FontError when the console fonts cannot be read (they are read
  // once per process).
  explicit Machine(const MachineOptions& options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Calls a routine with this machine's parts bound, as Runtime::call does
  // (same result, same exceptions). A chart print is part of the job in
  // progress, between the script's text before and after it.
  std::optional<host::Value> call(host::Runtime::Routine routine, std::vector<host::Value> params);
  // Ends the printer's job if anything was printed since the last end, as
  // SET PRINTER TO and the end of a run do (machine/print_jobs.h). A job
  // the printer cannot take (a print queue that cannot be reached, does
  // not exist or refuses it) is reported, through the report function, and
  // counted in failed_printer_jobs(); the run goes on. So are jobs the
  // printer's idle time ended since the last call. Gives whether the job
  // (if any) went.
  bool end_printer_job();
  // Where the messages about jobs that failed go (each one line, without a
  // line feed); without one they are only counted.
  void set_printer_report(std::function<void(const std::string&)> report) { printer_report_ = std::move(report); }
  int failed_printer_jobs() const { return failed_printer_jobs_; }

  // The record call() binds.
  entry::Bindings bindings() { return {&host_, &display_, &keyboard_, &files_, &state_}; }

  host::Runtime& host() { return host_; }
  dos::KeyBuffer& keyboard() { return keyboard_; }
  gfx::Adapter& display() { return display_; }
  const std::filesystem::path& output_dir() const { return output_dir_; }
  dos::FileTable& files() { return files_; }
  // The printer the options name; files().attach_printer() can put another
  // device behind handle 4 for a while.
  printers::Printer& printer() { return *printer_; }
  // Where the script's `?`, `??` and EJECT go when they go to the printer.
  ScriptPrinter& script_printer() { return script_printer_; }

  // What runs between the statements of a script (the interpreter calls
  // tick() after each one and after each pass of a loop): a window shows
  // the changed screen from here and notices being closed. It may throw to
  // end the run. An empty function removes it.
  void set_tick(std::function<void()> tick) { tick_ = std::move(tick); }
  void tick() {
    report_idle_failures();
    if (tick_) tick_();
  }

 private:
  host::Runtime host_;
  std::filesystem::path output_dir_;
  dos::KeyBuffer keyboard_;
  gfx::Adapter display_;
  std::unique_ptr<dos::KeySource> terminal_;
  std::unique_ptr<printers::Printer> printer_;
  machine::PrintSpooler spooler_;  // handle 4: the printer, its jobs ended when it idles
  dos::FileTable files_;
  entry::ModuleState state_;  // the module's records while the machine is not bound
  ScriptPrinter script_printer_;  // after files_: it gives handle 4 back when it ends
  std::function<void()> tick_;
  std::function<void(const std::string&)> printer_report_;
  int failed_printer_jobs_ = 0;

  // Counts and reports a job that could not be sent; gives whether it went.
  bool report_job(const std::optional<std::string>& error);
  void report_idle_failures();
};

}  // namespace runner
