#include "harbour/package.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "dos/keyboard.h"
#include "gfx/font.h"
#include "harbour/chart_window.h"
#include "hbapi.h"
#include "hbapierr.h"
#include "hbapiitm.h"
#include "hbvm.h"
#include "entry/bindings.h"
#include "entry/registry.h"

namespace harbour {

namespace {
// The end of the program ends the printer's last job, as the end of a run
// does: what an EXIT procedure printed, or a routine the program left in the
// middle of a print.
void end_last_job(void* cargo) {
  if (auto error = static_cast<dos::FileTable*>(cargo)->end_printer_job()) {
    std::fprintf(stderr, "surveyx: the printer: %s\n", error->c_str());
  }
}
}  // namespace

Package::Package() {
  set_machine(gfx::AdapterKind::vga, gfx::Monitor::analog, 3);
  hb_vmAtExit(&end_last_job, &files_);
}

void Package::set_machine(gfx::AdapterKind kind, gfx::Monitor monitor, int16_t start_mode) {
  auto next = std::make_unique<gfx::Adapter>(kind, monitor, start_mode);
  try {
    for (const gfx::GlyphTable& table : gfx::standard_glyphs()) next->set_glyphs(table);
  } catch (const gfx::FontError& e) {
    glyph_error_ = e.what();
  }
  next->set_text_sink(&screen_);
  adapter_ = std::move(next);
}

std::string Package::take_glyph_error() {
  if (glyph_error_reported_ || glyph_error_.empty()) return {};
  glyph_error_reported_ = true;
  return glyph_error_;
}

bool Package::set_printer(std::string_view target, std::string_view job_title, std::string& problem) {
  problem.clear();
  const std::optional<std::string> ended = files_.end_printer_job();
  if (std::string error = printer_.set_target(target, job_title); !error.empty()) {
    problem = error;
    return false;
  }
  if (ended) problem = *ended;
  return true;
}

Package& package_instance() {
  static Package instance;
  return instance;
}

namespace {
ShownScreen* current_shown_screen = nullptr;
}

ShownScreen* shown_screen() { return current_shown_screen; }
void set_shown_screen(ShownScreen* screen) { current_shown_screen = screen; }

Package& package() {
  Package& instance = package_instance();
  const std::string glyph_error = instance.take_glyph_error();
  if (!glyph_error.empty()) {
    raise_error(EG_OPEN, 4, (glyph_error + "; text on the chart screen is left blank").c_str());
  }
  return instance;
}

// Binds the package's parts as the ones the module's plain functions reach,
// for one routine call (entry::BindScope puts back what was bound before:
// an idle task may call a routine while another waits for a key), and
// counts the routines running.
class RoutineScope {
 public:
  explicit RoutineScope(Package& p)
      : package_(p), bound_({&p.binding_, p.adapter_.get(), &p.keyboard_, &p.files_, &p.state_}) {
    ++package_.depth_;
  }
  ~RoutineScope() { --package_.depth_; }
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;

 private:
  Package& package_;
  entry::BindScope bound_;
};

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
  try {
    {
      RoutineScope scope(p);
      routine->fn();
    }
    // A routine call that printed ends the printer's job.
    if (auto error = p.files_.end_printer_job()) raise_error(EG_WRITE, 5, error->c_str());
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

void end_program(const char* message) {
  // The message goes in as a parameter of the format, never as the format.
  hb_errInternal(9000, "surveyx: %s", message != nullptr ? message : "unrecoverable error", nullptr);
  std::abort();  // hb_errInternal ends the program; its header does not say so to C++
}

void run_guarded(void (*fn)()) {
  try {
    fn();
  } catch (const std::exception& e) {
    end_program(e.what());
  }
}

void raise_error(int gen_code, int sub_code, const char* description) {
  // The operation is the name of the Harbour function called, its
  // arguments those it was called with.
  PHB_ITEM error = hb_errRT_New(ES_ERROR, "SURVEYX", static_cast<HB_ERRCODE>(gen_code),
                                static_cast<HB_ERRCODE>(sub_code), description, HB_ERR_FUNCNAME, 0, EF_CANDEFAULT);
  PHB_ITEM args = hb_arrayBaseParams();
  hb_errPutArgsArray(error, args);
  hb_itemRelease(args);
  hb_errLaunch(error);
  hb_errRelease(error);
}

}  // namespace harbour
