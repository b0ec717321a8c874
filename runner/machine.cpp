#include "runner/machine.h"

#include <stdexcept>

#include "gfx/font.h"
#include "machine/defaults.h"
#include "runner/terminal_keys.h"

namespace runner {

namespace {
gfx::Adapter make_display(const MachineOptions& o) {
  const machine::MachineChoice choice = machine::choose_machine(o.adapter, o.monitor, o.mode);
  return gfx::Adapter(choice.adapter, choice.monitor, choice.mode);
}

std::unique_ptr<printers::Printer> make_printer(const std::string& target, const printers::JobSettings& jobs) {
  printers::OpenedPrinter opened = printers::open_printer(target, jobs);
  if (!opened.printer) throw std::invalid_argument("--printer: " + opened.error);
  return std::move(opened.printer);
}
}  // namespace

Machine::Machine(const MachineOptions& options)
    : output_dir_(options.output_dir),
      display_(make_display(options)),
      printer_(make_printer(options.printer, options.jobs)),
      spooler_(*printer_, options.print_idle),
      files_(&spooler_),
      script_printer_(files_, options.output_dir) {
  // A run without the console fonts would draw charts without their text.
  if (auto error = machine::load_console_fonts(display_)) throw gfx::FontError(*error);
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
  report_idle_failures();
  return result;
}

bool Machine::end_printer_job() {
  report_idle_failures();
  return report_job(files_.end_printer_job());
}

void Machine::report_idle_failures() {
  for (const std::string& error : spooler_.take_idle_failures()) report_job(error);
}

bool Machine::report_job(const std::optional<std::string>& error) {
  if (!error) return true;
  ++failed_printer_jobs_;
  if (printer_report_) printer_report_("the printer: " + *error);
  return false;
}

}  // namespace runner
