// The Harbour functions of the package: the module's host-callable routines
// under their own names, and the SX_ functions that choose and show the
// emulated machine.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hbapi.h"
#include "hbapierr.h"
#include "hbvm.h"
#include "base/ascii_case.h"
#include "gfx/snapshot.h"
#include "harbour/chart_window.h"
#include "harbour/errors.h"
#include "harbour/gt_screen.h"
#include "harbour/package.h"
#include "harbour/print_file.h"
#include "harbour/routines.h"
#include "harbour/shown_screen.h"
#include "machine/defaults.h"

namespace {

// The adapter or monitor named by parameter `position`, if given; Harbour
// programs spell names in any case, the adapter's are lower case. Gives
// false, with a SURVEYX/2 argument error raised, for a name `parse` does
// not know.
template <typename T>
bool named_param(int position, std::optional<T> (*parse)(std::string_view), const char* what,
                 std::string_view names, std::optional<T>& out) {
  if (!HB_ISCHAR(position)) return true;
  const std::string name = base::lower(std::string_view(hb_parc(position), hb_parclen(position)));
  out = parse(name);
  if (out) return true;
  const std::string message =
      "unknown " + std::string(what) + " \"" + name + "\" (" + what + "s: " + std::string(names) + ")";
  harbour::raise_error(EG_ARG, 2, message.c_str());
  return false;
}

// SX_MACHINE( [cAdapter], [cMonitor], [nMode] ) --> lSet
// The emulated machine from now on: the adapter ("vga" when not given:
// "vga", "ega", "cga", "mcga", "hercules", "mda"), its monitor ("mono",
// "colour", "enhanced", "analog"; the adapter's usual one when not given)
// and the text mode it starts in (3 on a colour monitor, 7 on a mono one).
// A combination that does not exist raises a SURVEYX/2 argument error and
// keeps the old machine; so does a call from an idle task while a chart
// command waits for a key (SURVEYX/3).
void sx_machine() {
  harbour::Package& package = harbour::package();
  if (harbour::in_routine()) {
    harbour::raise_error(EG_UNSUPPORTED, 3, "the machine cannot be changed while a chart command runs");
    hb_retl(HB_FALSE);
    return;
  }
  std::optional<gfx::AdapterKind> adapter;
  std::optional<gfx::Monitor> monitor;
  if (!named_param(1, &gfx::parse_adapter, "adapter", machine::adapter_names(), adapter) ||
      !named_param(2, &gfx::parse_monitor, "monitor", machine::monitor_names(), monitor)) {
    hb_retl(HB_FALSE);
    return;
  }
  std::optional<int16_t> mode;
  if (HB_ISNUM(3)) mode = static_cast<int16_t>(hb_parni(3));
  try {
    package.set_machine(machine::choose_machine(adapter.value_or(machine::MachineChoice{}.adapter), monitor, mode));
  } catch (const std::invalid_argument& e) {
    harbour::raise_error(EG_ARG, 2, e.what());
    hb_retl(HB_FALSE);
    return;
  }
  hb_retl(HB_TRUE);
}

// SX_SNAPSHOT( cFile ) --> lWritten
// Writes the emulated screen as it is shown now as a PNG file: in a chart
// mode its pixels, in a text mode Harbour's own screen with the chart
// commands' text among the application's (under GTSX: what its window
// shows, the cursor with it). The file is replaced whole or
// not at all; a file that cannot be written raises a SURVEYX/5 create
// error.
void sx_snapshot() {
  if (!HB_ISCHAR(1) || hb_parclen(1) == 0) {
    harbour::raise_error(EG_ARG, 5, "a file name is needed");
    hb_retl(HB_FALSE);
    return;
  }
  harbour::Package& package = harbour::package();
  harbour::ShownScreen* driver = harbour::shown_screen();
  const gfx::Image shown = driver != nullptr ? driver->picture() : harbour::GtScreen::picture(package.adapter());
  if (const auto error = gfx::write_png(shown, hb_parc(1))) {
    harbour::raise_error(EG_CREATE, 5, error->c_str());
    hb_retl(HB_FALSE);
    return;
  }
  hb_retl(HB_TRUE);
}

// SX_PRINTER( [cTarget], [nIdleSeconds], [cLanguage] ) --> lSet
// The printer the chart prints go to from now on, instead of where SET
// PRINTER TO points: a file or device path, "cups:QUEUE" for a CUPS queue
// (its jobs titled with the program's name), "cups:" for the default
// destination. No target, or "", goes back to SET PRINTER; a target left
// out while the other arguments are given keeps the printer as it is.
// nIdleSeconds: how long every printer of the program waits for more
// output before it ends the job (5 at start, or SURVEYX_PRINT_IDLE; 0 for
// never). cLanguage: "escp" (at start) or "pcl", the application's printer
// language, which a print queue is told a job of plain text is. A target
// that names no printer, or a bad idle time or language, raises a
// SURVEYX/2 argument error; a job that could not be sent (kept as
// surveyx-unsent-N.prn) a SURVEYX/5 write error.
void sx_printer() {
  harbour::Package& package = harbour::package();
  for (const std::string& error : harbour::take_print_failures()) harbour::raise_error(EG_WRITE, 5, error.c_str());
  harbour::PrintSettings settings = harbour::print_settings();
  if (HB_ISNUM(2)) {
    const double seconds = hb_parnd(2);
    if (!(seconds >= 0 && seconds <= 86400)) {
      harbour::raise_error(EG_ARG, 2, "the idle time is a number of seconds from 0 to 86400");
      hb_retl(HB_FALSE);
      return;
    }
    settings.idle = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000 + 0.5));
  }
  if (HB_ISCHAR(3)) {
    const std::string language = base::lower(std::string_view(hb_parc(3), hb_parclen(3)));
    if (language == "escp") {
      settings.language = printers::Language::escp;
    } else if (language == "pcl") {
      settings.language = printers::Language::pcl;
    } else {
      harbour::raise_error(EG_ARG, 2, ("unknown printer language \"" + language + "\" (escp, pcl)").c_str());
      hb_retl(HB_FALSE);
      return;
    }
  }
  harbour::set_print_settings(settings);
  package.printer().set_idle(settings.idle);
  package.printer().set_language(settings.language);
  if (!HB_ISCHAR(1) && (HB_ISNUM(2) || HB_ISCHAR(3))) {
    hb_retl(HB_TRUE);
    return;
  }
  const std::string target = HB_ISCHAR(1) ? std::string(hb_parc(1), hb_parclen(1)) : std::string();
  std::string problem;
  const bool opened = package.set_printer(target, problem);
  if (!problem.empty()) {
    harbour::raise_error(opened ? EG_WRITE : EG_ARG, opened ? 5 : 2, problem.c_str());
  }
  hb_retl(opened ? HB_TRUE : HB_FALSE);
}

// SX_WINDOW( [lShow] ) --> lOn
// For an application linked with another terminal driver: with .T., the
// chart screen is shown in a window of its own whenever a chart mode is set
// (opened by CHART_OPEN, closed by CHART_CLOSE), its keys going to Harbour's
// key buffer; .F. closes it, as closing the window does. Gives whether the
// chart window is on after the call. A window that cannot open (no
// display, no SDL) raises a SURVEYX/6 open error and leaves it off. Under
// GTSX, whose own window shows the chart, it does nothing and gives .T.
void sx_window() {
  harbour::package();
  if (harbour::shown_screen() != nullptr) {
    hb_retl(HB_TRUE);
    return;
  }
  if (HB_ISLOG(1)) {
    const std::string error = harbour::set_chart_window(hb_parl(1));
    if (!error.empty()) harbour::raise_error(EG_OPEN, 6, error.c_str());
  }
  hb_retl(harbour::chart_window_on() ? HB_TRUE : HB_FALSE);
}

}  // namespace

// The printer files are there from the program's start: the program may
// print before it calls any of the package's functions. Here, in the file
// of the functions, so that every program that links the package gets it.
namespace {
void start_printing(void*) { harbour::start_print_files(); }
const bool printing_registered = [] {
  hb_vmAtInit(&start_printing, nullptr);
  return true;
}();
}  // namespace

HB_FUNC( CFUNCZ ) { harbour::call_routine("CFUNCZ"); }
HB_FUNC( X_SCREEN ) { harbour::call_routine("X_SCREEN"); }
HB_FUNC( X_REWORD ) { harbour::call_routine("X_REWORD"); }
HB_FUNC( SX_MACHINE ) { harbour::run_guarded(&sx_machine); }
HB_FUNC( SX_SNAPSHOT ) { harbour::run_guarded(&sx_snapshot); }
HB_FUNC( SX_PRINTER ) { harbour::run_guarded(&sx_printer); }
HB_FUNC( SX_WINDOW ) { harbour::run_guarded(&sx_window); }
