// The emulated machine a script runs on: the host runtime, the keyboard and
// (as they are attached) the display adapter and DOS devices. Constructing a
// Machine binds its parts as the ones the module's plain functions reach;
// destroying it unbinds them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dos/files.h"
#include "dos/keyboard.h"
#include "dos/printer.h"
#include "gfx/adapter.h"
#include "host/runtime.h"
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
  // Where the printer (DOS handle 4) writes: a file, created on the first
  // write and appended to, or a character device.
  std::filesystem::path printer = "printer.prn";
};

class Machine {
 public:
  // Throws std::invalid_argument for an adapter, monitor and mode that do
  // not go together, gfx::FontError when the console fonts cannot be read
  // (they are read once per process).
  explicit Machine(const MachineOptions& options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  host::Runtime& host() { return host_; }
  dos::KeyBuffer& keyboard() { return keyboard_; }
  gfx::Adapter& display() { return display_; }
  const std::filesystem::path& output_dir() const { return output_dir_; }
  dos::FileTable& files() { return files_; }
  // The printer named in the options; files().attach_printer() can put
  // another device behind handle 4 for a while.
  dos::PrinterPort& printer_port() { return printer_; }
  // Where the script's `?`, `??` and EJECT go when they go to the printer.
  ScriptPrinter& script_printer() { return script_printer_; }

  // What runs between the statements of a script (the interpreter calls
  // tick() after each one and after each pass of a loop): a window shows
  // the changed screen from here and notices being closed. It may throw to
  // end the run. An empty function removes it.
  void set_tick(std::function<void()> tick) { tick_ = std::move(tick); }
  void tick() {
    if (tick_) tick_();
  }

 private:
  void enter_live();

  host::Runtime host_;
  std::filesystem::path output_dir_;
  dos::KeyBuffer keyboard_;
  gfx::Adapter display_;
  gfx::Adapter* previous_display_ = nullptr;
  std::unique_ptr<dos::KeySource> terminal_;
  dos::KeyboardDevice* previous_keyboard_ = nullptr;
  dos::PrinterPort printer_;
  dos::FileTable files_;
  dos::FileTable* previous_files_ = nullptr;
  ScriptPrinter script_printer_;  // after files_: it gives handle 4 back when it ends
  std::function<void()> tick_;
};

}  // namespace runner
