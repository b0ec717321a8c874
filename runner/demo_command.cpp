#include "runner/demo_command.h"

#include <filesystem>
#include <ostream>
#include <system_error>
#include <vector>

#include "runner/command_line.h"
#include "runner/demo_script.h"
#include "runner/options.h"
#include "runner/preview_module.h"
#include "runner/run_command.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

// Its own output directory, a CUPS queue to print on instead of its own
// printer.prn, and the options of `surveyx run` it passes through;
// everything else about the run (script, keys) is the demo's.
constexpr OptionSpec demo_options[] = {{"-o", "directory"}, {"--printer", "value"}, {"--adapter", "value"},
                                       {"--monitor", "value"}, {"--window", ""},        {"--no-wait", ""},
                                       {"--terminal", ""}};

}  // namespace

int demo_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  fs::path dir = "surveyx-demo";
  bool window = false;
  std::optional<std::string> queue;
  std::vector<std::string> run_args;
  try {
    read_arguments(args, demo_options, [&](const Argument& a) {
      if (!a.option) throw UsageError{"unknown option '" + a.name + "'"};
      if (a.name == "-o") {
        if (a.value->empty()) throw UsageError{"option '-o' needs a directory"};
        dir = *a.value;
        return;
      }
      if (a.name == "--printer") {
        if (a.value->rfind("cups:", 0) != 0) {
          throw UsageError{"the demo prints into its own printer.prn; --printer takes a CUPS queue (cups:QUEUE, or "
                           "cups: for the default one), not '" + *a.value + "'"};
        }
        queue = *a.value;
        return;
      }
      if (a.name == "--window" || a.name == "--terminal") window = true;
      run_args.push_back(a.name);
      if (a.value) run_args.push_back(*a.value);
    });
  } catch (const UsageError& e) {
    err << "surveyx demo: " << e.message << "\nTry 'surveyx --help'.\n";
    return exit_usage;
  }

  const fs::path printer = dir / "printer.prn";
  run_args.insert(run_args.end(), {"demo.prg", "-o", dir.string(), "--printer", queue.value_or(printer.string())});
  // The chart waits for a key before it is printed. In a window or a
  // terminal a person presses it; otherwise it is typed ahead, as there is nobody to look.
  if (!window) run_args.insert(run_args.end(), {"--keys", " "});

  RunOptions options;
  try {
    options = parse_run_options(run_args);
  } catch (const UsageError& e) {
    err << "surveyx demo: " << e.message << "\nTry 'surveyx --help'.\n";
    return exit_usage;
  }

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    err << "surveyx demo: cannot create the directory '" << dir.string() << "': " << ec.message() << '\n';
    return exit_run_error;
  }
  // The printer appends like a capture of the paper; the demo's own
  // capture starts afresh on every run, so that it holds this run's prints.
  fs::remove(printer, ec);

  const int status = run_source(options, demo_script, out, err);
  if (status != exit_ok) return status;
  // On a print queue the pages come out of the queue's printer.
  if (queue) {
    out << "surveyx demo: printed on " << *queue << "; wrote\n";
    for (const char* name : {"chart.png", "screen.png"}) {
      if (fs::exists(dir / name)) out << "  " << (dir / name).string() << '\n';
    }
    return exit_ok;
  }

  std::string problem;
  if (const PreviewModule* preview = load_preview_module(problem)) {
    problem = preview->write_print_preview(printer, dir / "print-preview.png");
  }
  if (!problem.empty()) {
    err << "surveyx demo: print preview: " << problem << '\n';
    return exit_run_error;
  }

  out << "surveyx demo: wrote\n";
  for (const char* name : {"chart.png", "screen.png", "printer.prn", "print-preview.png"}) {
    if (fs::exists(dir / name)) out << "  " << (dir / name).string() << '\n';
  }
  return exit_ok;
}

}  // namespace runner
