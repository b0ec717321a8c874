#include "runner/options.h"

#include <charconv>
#include <functional>
#include <span>
#include <string_view>

#include "machine/defaults.h"
#include "machine/print_jobs.h"

namespace runner {
namespace {

struct OptionRow {
  std::string_view name;  // with the leading dashes
  std::string_view value;  // what the value is; empty: a flag
  std::function<void(RunOptions&, const std::string&)> apply;
};

const std::vector<OptionRow>& option_table() {
  static const std::vector<OptionRow> rows = {
      {"-o", "value",
       [](RunOptions& o, const std::string& v) {
         if (v.empty()) throw UsageError{"-o needs a directory"};
         o.machine.output_dir = v;
       }},
      {"--keys", "value", [](RunOptions& o, const std::string& v) { o.keys += v; }},
      {"--trace", "value", [](RunOptions& o, const std::string& v) { o.trace = v; }},
      {"--window", "", [](RunOptions& o, const std::string&) { o.window.enabled = true; }},
      {"--no-wait", "", [](RunOptions& o, const std::string&) { o.window.wait_at_end = false; }},
      {"--terminal", "", [](RunOptions& o, const std::string&) { o.terminal.enabled = true; }},
      {"--png", "value",
       [](RunOptions& o, const std::string& v) {
         if (v.empty()) throw UsageError{"--png needs a file name"};
         o.png = v;
       }},
      {"--printer", "value",
       [](RunOptions& o, const std::string& v) {
         if (v.empty()) throw UsageError{"--printer needs a file or device path, or cups:QUEUE"};
         o.machine.printer = v;
       }},
      {"--print-idle", "value",
       [](RunOptions& o, const std::string& v) {
         auto idle = machine::parse_print_idle(v);
         if (!idle) throw UsageError{"--print-idle needs a number of seconds from 0 to 86400, not '" + v + "'"};
         o.machine.print_idle = *idle;
       }},
      {"--printer-language", "value",
       [](RunOptions& o, const std::string& v) {
         if (v == "escp") {
           o.machine.jobs.language = printers::Language::escp;
         } else if (v == "pcl") {
           o.machine.jobs.language = printers::Language::pcl;
         } else {
           throw UsageError{"--printer-language is escp or pcl, not '" + v + "'"};
         }
       }},
      {"--adapter", "value",
       [](RunOptions& o, const std::string& v) {
         auto a = gfx::parse_adapter(v);
         if (!a) throw UsageError{"unknown adapter '" + v + "' (" + std::string(machine::adapter_names()) + ")"};
         o.machine.adapter = *a;
       }},
      {"--monitor", "value",
       [](RunOptions& o, const std::string& v) {
         auto m = gfx::parse_monitor(v);
         if (!m) throw UsageError{"unknown monitor '" + v + "' (" + std::string(machine::monitor_names()) + ")"};
         o.machine.monitor = *m;
       }},
      {"--mode", "value",
       [](RunOptions& o, const std::string& v) {
         int n = 0;
         const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
         if (ec != std::errc() || p != v.data() + v.size() || n < 0 || n > 255)
           throw UsageError{"--mode needs a video mode number, not '" + v + "'"};
         o.machine.mode = static_cast<int16_t>(n);
       }},
  };
  return rows;
}

}  // namespace

RunOptions parse_run_options(const std::vector<std::string>& args) {
  std::vector<OptionSpec> specs;
  for (const OptionRow& r : option_table()) specs.push_back({r.name, r.value});
  RunOptions options;
  std::string environment_error;
  options.machine.print_idle = machine::print_idle_from_environment(environment_error);
  if (!environment_error.empty()) throw UsageError{environment_error};
  bool have_script = false;
  read_arguments(args, specs, [&](const Argument& arg) {
    if (arg.option) {
      for (const OptionRow& r : option_table()) {
        if (r.name == arg.name) r.apply(options, arg.value.value_or(""));
      }
      return;
    }
    if (have_script) throw UsageError{"more than one script given ('" + options.script + "' and '" + arg.name + "')"};
    options.script = arg.name;
    have_script = true;
  });
  if (!have_script) throw UsageError{"no script given"};
  if (!options.window.wait_at_end && !options.window.enabled) throw UsageError{"--no-wait goes with --window"};
  if (options.window.enabled && options.terminal.enabled) throw UsageError{"--window and --terminal do not go together"};
  return options;
}

}  // namespace runner
