#include "entry/bindings.h"

namespace entry {

BindScope::BindScope(const Bindings& bindings)
    : previous_{host::bind(bindings.host), gfx::bind_adapter(bindings.adapter), dos::bind_keyboard(bindings.keyboard),
                dos::bind_files(bindings.files)} {}

BindScope::~BindScope() {
  host::bind(previous_.host);
  gfx::bind_adapter(previous_.adapter);
  dos::bind_keyboard(previous_.keyboard);
  dos::bind_files(previous_.files);
}

}  // namespace entry
