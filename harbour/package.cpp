#include "harbour/package.h"

#include <exception>
#include <string>

#include "dos/keyboard.h"
#include "hbapi.h"
#include "hbapierr.h"
#include "hbapiitm.h"
#include "host/binding.h"
#include "host/registry.h"

namespace harbour {

Package::Package() { set_machine(gfx::AdapterKind::vga, gfx::Monitor::analog, 3); }

void Package::set_machine(gfx::AdapterKind kind, gfx::Monitor monitor, int16_t start_mode) {
  auto next = std::make_unique<gfx::Adapter>(kind, monitor, start_mode);
  next->set_text_sink(&screen_);
  adapter_ = std::move(next);
}

Package& package() {
  static Package instance;
  return instance;
}

// Binds the package's parts as the ones the module's plain functions reach,
// for one routine call, and puts back what was bound before (an idle task
// may call a routine while another waits for a key).
class RoutineScope {
 public:
  explicit RoutineScope(Package& p)
      : package_(p),
        host_(p.binding_),
        previous_adapter_(gfx::bind_adapter(p.adapter_.get())),
        previous_keyboard_(dos::bind_keyboard(&p.keyboard_)) {
    ++package_.depth_;
  }
  ~RoutineScope() {
    --package_.depth_;
    dos::bind_keyboard(previous_keyboard_);
    gfx::bind_adapter(previous_adapter_);
  }
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;

 private:
  Package& package_;
  host::ScopedBinding host_;
  gfx::Adapter* previous_adapter_;
  dos::KeyboardDevice* previous_keyboard_;
};

void call_routine(std::string_view name) {
  const host::Routine* routine = host::find_routine(name);
  if (routine == nullptr) {
    const std::string message = "this build of the module has no routine " + std::string(name);
    raise_error(EG_NOFUNC, 1, message.c_str());
    return;
  }
  try {
    RoutineScope scope(package());
    routine->fn();
  } catch (const WaitAbandoned&) {
    // The application is ending or breaking out; Harbour does so as soon
    // as the routine has returned.
  } catch (const std::exception& e) {
    hb_errInternal(9000, "surveyx: %s", e.what(), nullptr);
  }
}

void raise_error(int gen_code, int sub_code, const char* description) {
  // The operation is the name of the Harbour function called, its
  // arguments those it was called with.
  PHB_ITEM error = hb_errRT_New(ES_ERROR, "SURVEYX", static_cast<HB_ERRCODE>(gen_code),
                                static_cast<HB_ERRCODE>(sub_code), description, HB_ERR_FUNCNAME, 0, EF_NONE);
  PHB_ITEM args = hb_arrayBaseParams();
  hb_errPutArgsArray(error, args);
  hb_itemRelease(args);
  hb_errLaunch(error);
  hb_errRelease(error);
}

}  // namespace harbour
