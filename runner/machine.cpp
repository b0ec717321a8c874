#include "runner/machine.h"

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
    : output_dir_(options.output_dir), display_(make_display(options)), printer_(options.printer), files_(&printer_) {
  for (const gfx::GlyphTable& table : gfx::standard_glyphs()) display_.set_glyphs(table);
  previous_display_ = gfx::bind_adapter(&display_);
  if (options.terminal_keys) terminal_ = make_terminal_keys();
  keyboard_.attach(terminal_.get());
  previous_keyboard_ = dos::bind_keyboard(&keyboard_);
  previous_files_ = dos::bind_files(&files_);
}

Machine::~Machine() {
  dos::bind_files(previous_files_);
  dos::bind_keyboard(previous_keyboard_);
  gfx::bind_adapter(previous_display_);
}

}  // namespace runner
