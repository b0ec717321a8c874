#include "runner/machine.h"

#include <stdexcept>

#include "gfx/font.h"
#include "runner/terminal_keys.h"

namespace runner {

namespace {
gfx::Adapter make_display(const MachineOptions& o) {
  const gfx::Monitor monitor = o.monitor.value_or(gfx::default_monitor(o.adapter));
  const int16_t mode = o.mode.value_or(monitor == gfx::Monitor::mono ? 7 : 3);
  return gfx::Adapter(o.adapter, monitor, mode);
}

std::unique_ptr<printers::Printer> make_printer(const std::string& target) {
  printers::OpenedPrinter opened = printers::open_printer(target);
  if (!opened.printer) throw std::invalid_argument("--printer: " + opened.error);
  return std::move(opened.printer);
}
}  // namespace

Machine::Machine(const MachineOptions& options)
    : output_dir_(options.output_dir),
      display_(make_display(options)),
      printer_(make_printer(options.printer)),
      files_(printer_.get()) {
  for (const gfx::GlyphTable& table : gfx::standard_glyphs()) display_.set_glyphs(table);
  if (options.terminal_keys) terminal_ = make_terminal_keys();
  keyboard_.attach(terminal_.get());
}

Machine::~Machine() = default;

std::optional<host::Value> Machine::call(host::Runtime::Routine routine, std::vector<host::Value> params) {
  std::optional<host::Value> result;
  {
    entry::BindScope bound(bindings());
    result = host_.call(routine, std::move(params));
  }
  end_printer_job();
  return result;
}

void Machine::end_printer_job() {
  if (auto error = files_.end_printer_job()) throw PrinterJobError("the printer: " + *error);
}

}  // namespace runner
