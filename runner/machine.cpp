#include "runner/machine.h"

#include <stdexcept>

#include "dos/dos.h"
#include "entry/cfuncz.h"
#include "entry/registry.h"
#include "host/values.h"
#include "gfx/font.h"
#include "print/chart_print.h"
#include "runner/terminal_keys.h"

namespace runner {

namespace {
gfx::Adapter make_display(const MachineOptions& o) {
  const gfx::Monitor monitor = o.monitor.value_or(gfx::default_monitor(o.adapter));
  const int16_t mode = o.mode.value_or(monitor == gfx::Monitor::mono ? 7 : 3);
  return gfx::Adapter(o.adapter, monitor, mode);
}

std::unique_ptr<printers::Printer> make_printer(const std::string& target, const std::string& title) {
  printers::OpenedPrinter opened = printers::open_printer(target, title);
  if (!opened.printer) throw std::invalid_argument("--printer: " + opened.error);
  return std::move(opened.printer);
}
// Whether a call is CFUNCZ's CHART_PRINT: a print job of its own.
bool is_chart_print(host::Runtime::Routine routine, const std::vector<host::Value>& params) {
  static const entry::Routine* const cfuncz = entry::find_routine("CFUNCZ");
  if (cfuncz == nullptr || routine != cfuncz->fn || params.empty()) return false;
  const double* code = std::get_if<double>(&params[0]);
  return code != nullptr && host::numeric_to_int16(*code) == CHART_PRINT;
}
}  // namespace

Machine::Machine(const MachineOptions& options)
    : output_dir_(options.output_dir),
      display_(make_display(options)),
      printer_(make_printer(options.printer, options.job_title)),
      files_(printer_.get()),
      script_printer_(files_, options.output_dir) {
  for (const gfx::GlyphTable& table : gfx::standard_glyphs()) display_.set_glyphs(table);
  if (options.terminal_keys) terminal_ = make_terminal_keys();
  keyboard_.attach(terminal_.get());
}

Machine::~Machine() = default;

std::optional<host::Value> Machine::call(host::Runtime::Routine routine, std::vector<host::Value> params) {
  // The script's text up to a chart print is a job of its own; across any
  // other routine call it goes on to the next EJECT.
  const bool chart_print = is_chart_print(routine, params);
  const bool text_pending = files_.printed_since_job_end();
  if (chart_print) end_job(false);
  std::optional<host::Value> result;
  {
    entry::BindScope bound(bindings());
    result = host_.call(routine, std::move(params));
  }
  if (chart_print || (!text_pending && files_.printed_since_job_end())) end_job(chart_print);
  return result;
}

bool Machine::end_job(bool after_routine) {
  const std::optional<std::string> error = files_.end_printer_job();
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
