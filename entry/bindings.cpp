#include "entry/bindings.h"

#include <exception>

#include "print/chart_print.h"

namespace entry {

namespace {

// The records of calls that bind no state of their own.
ModuleState unbound_state;
// Whose copy the module-wide records hold now.
ModuleState* bound_state = &unbound_state;

// Puts the records of `next` in place, the records of the one bound until
// now back into its own copy. The same copy bound again (a routine called
// while a scope of the same host is open) is left as it stands.
ModuleState* bind_state(ModuleState* next) {
  ModuleState* const previous = bound_state;
  if (next == previous) return previous;
  *previous = {chart_screen, print_ok, work_buffer};
  chart_screen = next->chart_screen;
  print_ok = next->print_ok;
  work_buffer = next->work_buffer;
  bound_state = next;
  return previous;
}

}  // namespace

BindScope::BindScope(const Bindings& bindings)
    : previous_{host::bind(bindings.host), gfx::bind_adapter(bindings.adapter), dos::bind_keyboard(bindings.keyboard),
                dos::bind_files(bindings.files), nullptr},
      previous_state_(bind_state(bindings.state != nullptr ? bindings.state : &unbound_state)),
      files_(bindings.files),
      unwinding_(std::uncaught_exceptions()) {
  if (files_ != nullptr) files_open_ = files_->open_set();
}

BindScope::~BindScope() {
  if (files_ != nullptr && std::uncaught_exceptions() > unwinding_) files_->close_opened_since(files_open_);
  host::bind(previous_.host);
  gfx::bind_adapter(previous_.adapter);
  dos::bind_keyboard(previous_.keyboard);
  dos::bind_files(previous_.files);
  bind_state(previous_state_);
}

}  // namespace entry
