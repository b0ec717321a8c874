// What the module's plain functions reach: the host runtime behind host.h,
// the display adapter behind gfx.h, the keyboard and the file table behind
// dos.h. A host fills one record with its own parts and binds it with a
// BindScope for each routine call it makes; between calls nothing of a host
// is bound, so any number of hosts (machines, a Harbour package) can live
// side by side.
#pragma once

#include "dos/files.h"
#include "dos/keyboard.h"
#include "gfx/adapter.h"
#include "host/binding.h"

namespace entry {

struct Bindings {
  host::HostBinding* host = nullptr;
  gfx::Adapter* adapter = nullptr;
  dos::KeyboardDevice* keyboard = nullptr;
  dos::FileTable* files = nullptr;
};

// Binds a record for the lifetime of the object and then restores exactly
// the record that was bound before. Scopes nest: a routine called while
// another waits for a key (a window's idle work) binds its own and gives the
// waiting one back when it returns. Scopes end in the reverse order they
// began, as objects on the stack do.
class BindScope {
 public:
  explicit BindScope(const Bindings& bindings);
  ~BindScope();
  BindScope(const BindScope&) = delete;
  BindScope& operator=(const BindScope&) = delete;

 private:
  Bindings previous_;
};

}  // namespace entry
