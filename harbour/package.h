// The Harbour package's emulated machine: the display adapter the chart
// modes draw on (its text modes shown on Harbour's own screen), the DOS
// files with the application's printer behind handle 4, and the host
// binding over the Extend API. One for the whole program, made at its first
// use. The keyboard and the routine calls are routines.h's.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "entry/bindings.h"
#include "dos/files.h"
#include "gfx/adapter.h"
#include "harbour/extend_binding.h"
#include "harbour/gt_screen.h"
#include "harbour/printer.h"
#include "machine/defaults.h"

namespace harbour {

class Package {
 public:
  // The machine's defaults: a VGA adapter on an analog monitor, in text
  // mode 3.
  Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  // Replaces the machine with a new adapter in the chosen text mode.
  // Throws std::invalid_argument (with a message naming the valid choices)
  // for an adapter, monitor and mode that do not go together; the old
  // machine then stays.
  void set_machine(const machine::MachineChoice& choice);

  gfx::Adapter& adapter() { return *adapter_; }
  // Why text in graphics modes is left blank (the console fonts could not
  // be loaded), once: empty every other time and when the fonts loaded.
  std::string take_glyph_error();
  ExtendBinding& binding() { return binding_; }
  dos::FileTable& files() { return files_; }
  // The module's records (chart screen, print flag, work buffer) while the
  // package is not bound.
  entry::ModuleState& state() { return state_; }
  // SX_PRINTER: ends the printer's job in progress, then sends the chart
  // prints to the printer `target` names (empty: back to SET PRINTER).
  // Gives false, with the reason in `problem`, for a target that names no
  // printer; true otherwise, with `problem` saying what went wrong with
  // the job it ended, if anything.
  bool set_printer(std::string_view target, std::string& problem);
  HarbourPrinter& printer() { return printer_; }

 private:
  std::unique_ptr<gfx::Adapter> adapter_;
  std::string glyph_error_;
  bool glyph_error_reported_ = false;
  GtScreen screen_;
  ExtendBinding binding_;
  HarbourPrinter printer_;
  dos::FileTable files_{&printer_};
  entry::ModuleState state_;  // the module's records while the package is not bound
};

// The package, made at its first use. Reports a font that could not be
// loaded as a Harbour runtime error, once.
Package& package();
// The same without the report, for a terminal driver starting before
// Harbour can raise errors (the report comes at the next package()).
Package& package_instance();

}  // namespace harbour
