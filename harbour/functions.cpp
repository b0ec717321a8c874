// The Harbour functions of the package: the module's host-callable routines
// under their own names, and the SX_ functions that choose and show the
// emulated machine.
#include <stdexcept>
#include <string>
#include <string_view>

#include "hbapi.h"
#include "hbapierr.h"
#include "base/ascii_case.h"
#include "gfx/snapshot.h"
#include "harbour/gt_screen.h"
#include "harbour/package.h"

namespace {

// Harbour programs spell names in any case; the adapter's names are lower
// case.
std::string lower_param(int position) {
  return base::lower(std::string_view(hb_parc(position), hb_parclen(position)));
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
  if (package.in_routine()) {
    harbour::raise_error(EG_UNSUPPORTED, 3, "the machine cannot be changed while a chart command runs");
    hb_retl(HB_FALSE);
    return;
  }
  gfx::AdapterKind kind = gfx::AdapterKind::vga;
  if (HB_ISCHAR(1)) {
    const std::string name = lower_param(1);
    const auto parsed = gfx::parse_adapter(name);
    if (!parsed) {
      const std::string message = "unknown adapter \"" + name + "\" (adapters: vga, ega, cga, mcga, hercules, mda)";
      harbour::raise_error(EG_ARG, 2, message.c_str());
      hb_retl(HB_FALSE);
      return;
    }
    kind = *parsed;
  }
  gfx::Monitor monitor = gfx::default_monitor(kind);
  if (HB_ISCHAR(2)) {
    const std::string name = lower_param(2);
    const auto parsed = gfx::parse_monitor(name);
    if (!parsed) {
      const std::string message = "unknown monitor \"" + name + "\" (monitors: mono, colour, enhanced, analog)";
      harbour::raise_error(EG_ARG, 2, message.c_str());
      hb_retl(HB_FALSE);
      return;
    }
    monitor = *parsed;
  }
  const int mode = HB_ISNUM(3) ? hb_parni(3) : (monitor == gfx::Monitor::mono ? 7 : 3);
  try {
    package.set_machine(kind, monitor, static_cast<int16_t>(mode));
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
// commands' text among the application's. The file is replaced whole or
// not at all; a file that cannot be written raises a SURVEYX/5 create
// error.
void sx_snapshot() {
  if (!HB_ISCHAR(1) || hb_parclen(1) == 0) {
    harbour::raise_error(EG_ARG, 5, "a file name is needed");
    hb_retl(HB_FALSE);
    return;
  }
  gfx::Adapter shown = harbour::package().adapter();
  if (!shown.graphics()) harbour::GtScreen::copy_into(shown);
  if (const auto error = gfx::write_snapshot(shown, hb_parc(1))) {
    harbour::raise_error(EG_CREATE, 5, error->c_str());
    hb_retl(HB_FALSE);
    return;
  }
  hb_retl(HB_TRUE);
}

}  // namespace

HB_FUNC( CFUNCZ ) { harbour::call_routine("CFUNCZ"); }
HB_FUNC( X_SCREEN ) { harbour::call_routine("X_SCREEN"); }
HB_FUNC( X_REWORD ) { harbour::call_routine("X_REWORD"); }
HB_FUNC( SX_MACHINE ) { harbour::run_guarded(&sx_machine); }
HB_FUNC( SX_SNAPSHOT ) { harbour::run_guarded(&sx_snapshot); }
