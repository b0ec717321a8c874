#include "harbour/routines.h"

#include <exception>
#include <string>

#include "entry/bindings.h"
#include "entry/registry.h"
#include "harbour/chart_window.h"
#include "harbour/errors.h"
#include "harbour/keyboard.h"
#include "harbour/package.h"
#include "harbour/print_file.h"
#include "hbapi.h"
#include "hbapierr.h"
#include "hbvm.h"

namespace harbour {
namespace {

int routine_depth = 0;

// Binds the package's parts as the ones the module's plain functions reach,
// for one routine call (entry::BindScope puts back what was bound before:
// an idle task may call a routine while another waits for a key), and
// counts the routines running.
class RoutineScope {
 public:
  explicit RoutineScope(Package& p) : bound_({&p.binding(), &p.adapter(), &keyboard(), &p.files(), &p.state()}) {
    ++routine_depth;
  }
  ~RoutineScope() { --routine_depth; }
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;

 private:
  static HarbourKeyboard& keyboard() {
    static HarbourKeyboard instance;
    return instance;
  }
  entry::BindScope bound_;
};

}  // namespace

bool in_routine() { return routine_depth > 0; }

void call_routine(std::string_view name) {
  const entry::Routine* routine = entry::find_routine(name);
  if (routine == nullptr) {
    const std::string message = "this build of the module has no routine " + std::string(name);
    raise_error(EG_NOFUNC, 1, message.c_str());
    return;
  }
  Package& p = package();
  // An error handler that quit or broke out of the font error: the routine
  // does not run.
  if (hb_vmRequestQuery() != 0) return;
  // A job the printer's idle time ended and could not send: the program
  // hears of it at its next call.
  for (const std::string& error : take_print_failures()) raise_error(EG_WRITE, 5, error.c_str());
  if (hb_vmRequestQuery() != 0) return;
  try {
    RoutineScope scope(p);
    routine->fn();
  } catch (const WaitAbandoned&) {
    // The application is ending or breaking out; Harbour does so as soon
    // as the routine has returned.
  } catch (const std::exception& e) {
    end_program(e.what());
  }
  // The chart window (SX_WINDOW) follows the mode the routine left.
  const std::string window_error = follow_chart_mode();
  if (!window_error.empty()) raise_error(EG_OPEN, 6, window_error.c_str());
}

}  // namespace harbour
