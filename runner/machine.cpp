#include "runner/machine.h"

#include <stdexcept>

#include "dos/dos.h"
#include "gfx/font.h"
#include "host/values.h"
#include "machine/defaults.h"
#include "machine/print_jobs.h"
#include "print/chart_print.h"
#include "runner/terminal_keys.h"

namespace runner {

namespace {
gfx::Adapter make_display(const MachineOptions& o) {
  const machine::MachineChoice choice = machine::choose_machine(o.adapter, o.monitor, o.mode);
  return gfx::Adapter(choice.adapter, choice.monitor, choice.mode);
}

std::unique_ptr<printers::Printer> make_printer(const std::string& target, const std::string& title) {
  printers::OpenedPrinter opened = printers::open_printer(target, title);
  if (!opened.printer) throw std::invalid_argument("--printer: " + opened.error);
  return std::move(opened.printer);
}
// Whether a call is CFUNCZ's CHART_PRINT: a print job of its own.
bool is_chart_print(host::Runtime::Routine routine, const std::vector<host::Value>& params) {
  const double* code = params.empty() ? nullptr : std::get_if<double>(&params[0]);
  return machine::is_chart_print(routine, code != nullptr ? std::optional(host::numeric_to_int16(*code)) : std::nullopt);
}
}  // namespace

Machine::Machine(const MachineOptions& options)
    : output_dir_(options.output_dir),
      display_(make_display(options)),
      printer_(make_printer(options.printer, options.job_title)),
      files_(printer_.get()),
      script_printer_(files_, options.output_dir) {
  // A run without the console fonts would draw charts without their text.
  if (auto error = machine::load_console_fonts(display_)) throw gfx::FontError(*error);
  if (options.terminal_keys) terminal_ = make_terminal_keys();
  keyboard_.attach(terminal_.get());
}

Machine::~Machine() = default;

std::optional<host::Value> Machine::call(host::Runtime::Routine routine, std::vector<host::Value> params) {
  // The script's text up to a chart print is a job of its own; across any
  // other routine call it goes on to the next EJECT.
  machine::RoutineJob job(files_, is_chart_print(routine, params));
  report_job(job.begin(), false);
  std::optional<host::Value> result;
  {
    entry::BindScope bound(bindings());
    result = host_.call(routine, std::move(params));
  }
  report_job(job.end(), job.chart_print());
  return result;
}

bool Machine::end_job(bool after_routine) { return report_job(files_.end_printer_job(), after_routine); }

bool Machine::report_job(const std::optional<std::string>& error, bool after_routine) {
  if (!error) return true;
  ++failed_printer_jobs_;
  if (printer_report_) printer_report_("the printer: " + *error);
  if (after_routine) {
    // A print queue takes a job at its end, after the chart print has
    // returned: its error line comes then, with the number of what went
    // wrong, as the chart print shows a write the printer refused.
    entry::BindScope bound(bindings());
    const int number = printer_->last_error();
    dos_set_errno(static_cast<int16_t>(number > 0 && number < 32768 ? number : 5));
    chart_print_error();
  }
  return false;
}

}  // namespace runner
