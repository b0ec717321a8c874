// What the module's plain functions reach: the host runtime behind host.h,
// the display adapter behind gfx.h, the keyboard and the file table behind
// dos.h, and the module's own state records (the chart screen, the print
// flag, the rewording's work buffer). A host fills one record with its own
// parts and binds it with a BindScope for each routine call it makes;
// between calls nothing of a host is bound, so any number of hosts
// (machines, a Harbour package) can live side by side.
#pragma once

#include "dos/files.h"
#include "dos/keyboard.h"
#include "gfx/adapter.h"
#include "host/binding.h"
#include "chart/screen.h"
#include "text/x_reword.h"

namespace entry {

// One host's copy of the module-wide state records. The module reads and
// writes the records themselves (chart_screen, print_ok, work_buffer); a
// BindScope puts a host's copy there while it is bound and takes it back
// when another host's copy, or the one bound before, comes in. All zero,
// as when the program starts.
struct ModuleState {
  chart_screen_state chart_screen{};
  uint8_t print_ok = 0;
  work_buffer_record work_buffer{nullptr, 0};
};

struct Bindings {
  host::HostBinding* host = nullptr;
  gfx::Adapter* adapter = nullptr;
  dos::KeyboardDevice* keyboard = nullptr;
  dos::FileTable* files = nullptr;
  // nullptr: the records a host that has none of its own shares.
  ModuleState* state = nullptr;
};

// Binds a record for the lifetime of the object and then restores exactly
// the record that was bound before. Scopes nest: a routine called while
// another waits for a key (a window's idle work) binds its own and gives the
// waiting one back when it returns. Scopes end in the reverse order they
// began, as objects on the stack do. A scope that ends because the host
// unwound out of the routine (it stopped the program inside host_alloc,
// host_fatal or a key wait) closes the files the routine opened meanwhile,
// as DOS does when a program ends; the host has taken back its blocks.
class BindScope {
 public:
  explicit BindScope(const Bindings& bindings);
  ~BindScope();
  BindScope(const BindScope&) = delete;
  BindScope& operator=(const BindScope&) = delete;

 private:
  Bindings previous_;
  ModuleState* previous_state_;
  dos::FileTable* files_;
  dos::FileTable::OpenSet files_open_{};
  int unwinding_;
};

}  // namespace entry
