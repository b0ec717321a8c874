// The Harbour package's emulated machine: the display adapter the chart
// modes draw on (its text modes shown on Harbour's own screen), the keyboard
// over Harbour's key buffer, the DOS files with the application's printer
// behind handle 4, and the host binding over the Extend API. One for the
// whole program, made at its first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "entry/bindings.h"
#include "dos/files.h"
#include "gfx/adapter.h"
#include "harbour/extend_binding.h"
#include "harbour/gt_screen.h"
#include "harbour/keyboard.h"
#include "harbour/printer.h"

namespace harbour {

class Package {
 public:
  // A VGA adapter on an analog monitor, in text mode 3.
  Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  // Replaces the machine with a new adapter in `start_mode`, a text mode it
  // offers. Throws std::invalid_argument (with a message naming the valid
  // choices) for an adapter, monitor and mode that do not go together; the
  // old machine then stays.
  void set_machine(gfx::AdapterKind kind, gfx::Monitor monitor, int16_t start_mode);

  gfx::Adapter& adapter() { return *adapter_; }
  // Why text in graphics modes is left blank (the console fonts could not
  // be loaded), once: empty every other time and when the fonts loaded.
  std::string take_glyph_error();
  ExtendBinding& binding() { return binding_; }
  HarbourKeyboard& keyboard() { return keyboard_; }
  // SX_PRINTER: ends the printer's job in progress, then sends the chart
  // prints to the printer `target` names (empty: back to SET PRINTER).
  // Gives false, with the reason in `problem`, for a target that names no
  // printer; true otherwise, with `problem` saying what went wrong with
  // the job it ended, if anything.
  bool set_printer(std::string_view target, std::string_view job_title, std::string& problem);
  // True while a module routine runs (an idle task may call back in).
  bool in_routine() const { return depth_ > 0; }

 private:
  friend class RoutineScope;
  friend void call_routine(std::string_view name);
  std::unique_ptr<gfx::Adapter> adapter_;
  std::string glyph_error_;
  bool glyph_error_reported_ = false;
  GtScreen screen_;
  ExtendBinding binding_;
  HarbourKeyboard keyboard_;
  HarbourPrinter printer_;
  dos::FileTable files_{&printer_};
  entry::ModuleState state_;  // the module's records while the package is not bound
  int depth_ = 0;
};

// The package, made at its first use. Reports a font that could not be
// loaded as a Harbour runtime error, once.
Package& package();
// The same without the report, for a terminal driver starting before
// Harbour can raise errors (the report comes at the next package()).
Package& package_instance();

// A terminal driver that shows the package's screen itself (GTSX): what it
// shows now is what SX_SNAPSHOT writes.
class ShownScreen {
 public:
  virtual ~ShownScreen() = default;
  virtual gfx::Image picture() = 0;
  // Waits up to `ms` for a key or a close, asleep, showing the screen as
  // it changes.
  virtual void wait_for_input(int ms) = 0;
};
// The driver showing the screen, or null (Harbour's screen is another
// GT's). Set by the driver for its lifetime.
ShownScreen* shown_screen();
void set_shown_screen(ShownScreen* screen);

// Runs the module routine of that name with the parameters of the Harbour
// function call in progress; its result becomes the call's return value.
// A name the module does not have raises a Harbour runtime error.
void call_routine(std::string_view name);

// Ends the program with Harbour's own unrecoverable error (number 9000, as
// Harbour numbers one that has none of its own), naming the module.
[[noreturn]] void end_program(const char* message);

// Runs `fn`; an exception it lets out (memory exhausted) ends the program
// with Harbour's unrecoverable error rather than unwinding into Harbour's C.
void run_guarded(void (*fn)());

// Raises a Harbour runtime error of subsystem SURVEYX for the function call
// in progress. The error handler decides what follows: it may quit, BREAK,
// or return .F. to let the function go on with its default result.
void raise_error(int gen_code, int sub_code, const char* description);

}  // namespace harbour
