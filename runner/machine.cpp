#include "runner/machine.h"

#include <algorithm>
#include <vector>

#include "gfx/font.h"
#include "runner/terminal_keys.h"

namespace runner {

namespace {
gfx::Adapter make_display(const MachineOptions& o) {
  const gfx::Monitor monitor = o.monitor.value_or(gfx::default_monitor(o.adapter));
  const int16_t mode = o.mode.value_or(monitor == gfx::Monitor::mono ? 7 : 3);
  return gfx::Adapter(o.adapter, monitor, mode);
}
}  // namespace

Machine::Machine(const MachineOptions& options)
    : output_dir_(options.output_dir), display_(make_display(options)), printer_(options.printer), files_(&printer_),
      script_printer_(files_, options.output_dir) {
  for (const gfx::GlyphTable& table : gfx::standard_glyphs()) display_.set_glyphs(table);
  previous_display_ = gfx::bind_adapter(&display_);
  if (options.terminal_keys) terminal_ = make_terminal_keys();
  keyboard_.attach(terminal_.get());
  previous_keyboard_ = dos::bind_keyboard(&keyboard_);
  previous_files_ = dos::bind_files(&files_);
  enter_live();
}

namespace {
// The machines alive now. Each remembers what was bound before it; when one
// ends, the others that remembered it take over what it remembered, as in
// a list, so that none is left pointing at a machine that is gone whatever
// the order machines end in.
//
// The list is never destroyed: machines held by static objects end at exit,
// possibly after a function-local static made later would already be gone.
std::vector<Machine*>& live_machines() {
  static std::vector<Machine*>* const live = new std::vector<Machine*>;  // NOLINT: deliberately never freed
  return *live;
}
}  // namespace

void Machine::enter_live() { live_machines().push_back(this); }

// A machine gives the module back to what was bound before it, but only
// while its own parts are still the bound ones: a machine bound since owns
// the binding.
Machine::~Machine() {
  auto& live = live_machines();
  live.erase(std::find(live.begin(), live.end(), this));
  for (Machine* m : live) {
    if (m->previous_display_ == &display_) m->previous_display_ = previous_display_;
    if (m->previous_keyboard_ == &keyboard_) m->previous_keyboard_ = previous_keyboard_;
    if (m->previous_files_ == &files_) m->previous_files_ = previous_files_;
  }
  if (dos::FileTable* bound = dos::bind_files(previous_files_); bound != &files_) dos::bind_files(bound);
  if (dos::KeyboardDevice* bound = dos::bind_keyboard(previous_keyboard_); bound != &keyboard_) {
    dos::bind_keyboard(bound);
  }
  if (gfx::bound_adapter() == &display_) gfx::bind_adapter(previous_display_);
}

}  // namespace runner
