#include "runner/options.h"

#include <charconv>
#include <functional>
#include <span>
#include <string_view>

namespace runner {
namespace {

struct OptionRow {
  std::string_view name;  // with the leading dashes
  bool takes_value;
  std::function<void(RunOptions&, const std::string&)> apply;
};

const std::vector<OptionRow>& option_table() {
  static const std::vector<OptionRow> rows = {
      {"-o", true,
       [](RunOptions& o, const std::string& v) {
         if (v.empty()) throw UsageError{"-o needs a directory"};
         o.machine.output_dir = v;
       }},
      {"--keys", true, [](RunOptions& o, const std::string& v) { o.keys += v; }},
      {"--trace", true, [](RunOptions& o, const std::string& v) { o.trace = v; }},
      {"--window", false, [](RunOptions& o, const std::string&) { o.window.enabled = true; }},
      {"--no-wait", false, [](RunOptions& o, const std::string&) { o.window.wait_at_end = false; }},
      {"--png", true,
       [](RunOptions& o, const std::string& v) {
         if (v.empty()) throw UsageError{"--png needs a file name"};
         o.png = v;
       }},
      {"--printer", true,
       [](RunOptions& o, const std::string& v) {
         if (v.empty()) throw UsageError{"--printer needs a file or device path"};
         o.machine.printer = v;
       }},
      {"--adapter", true,
       [](RunOptions& o, const std::string& v) {
         auto a = gfx::parse_adapter(v);
         if (!a) throw UsageError{"unknown adapter '" + v + "' (cga, ega, vga, mcga, hercules, mda)"};
         o.machine.adapter = *a;
       }},
      {"--monitor", true,
       [](RunOptions& o, const std::string& v) {
         auto m = gfx::parse_monitor(v);
         if (!m) throw UsageError{"unknown monitor '" + v + "' (mono, colour, enhanced, analog)"};
         o.machine.monitor = *m;
       }},
      {"--mode", true,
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
  RunOptions options;
  bool have_script = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      std::string name = arg;
      std::optional<std::string> value;
      if (const auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      const OptionRow* row = nullptr;
      for (const OptionRow& r : option_table()) {
        if (r.name == name) row = &r;
      }
      if (row == nullptr) throw UsageError{"unknown option '" + name + "'"};
      if (row->takes_value && !value) {
        if (i + 1 >= args.size()) throw UsageError{"option '" + name + "' needs a value"};
        value = args[++i];
      }
      if (!row->takes_value && value) throw UsageError{"option '" + name + "' takes no value"};
      row->apply(options, value.value_or(""));
      continue;
    }
    if (have_script) throw UsageError{"more than one script given ('" + options.script + "' and '" + arg + "')"};
    options.script = arg;
    have_script = true;
  }
  if (!have_script) throw UsageError{"no script given"};
  if (!options.window.wait_at_end && !options.window.enabled) throw UsageError{"--no-wait goes with --window"};
  return options;
}

}  // namespace runner
