#include "runner/cli.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "gfx/font.h"
#include "gfx/snapshot.h"
#include "runner/demo_command.h"
#include "runner/interpreter.h"
#include "runner/options.h"
#include "runner/preview_command.h"

namespace runner {
namespace {

constexpr const char* usage_text =
    "Usage: surveyx demo [--adapter NAME] [--monitor NAME] [-o DIR] [--window]\n"
    "       surveyx run SCRIPT [options]\n"
    "       surveyx preview FILE [-o OUT.png|OUT.pdf] [--format escp|pcl] [--paper a4|letter] [--dots]\n"
    "       surveyx --help | --version\n"
    "\n"
    "demo draws a survey result chart, prints it and shows a text screen,\n"
    "writing chart.png, screen.png, printer.prn and print-preview.png into DIR\n"
    "(default surveyx-demo).\n"
    "run runs SCRIPT, a script of host calls, on an emulated DOS machine with\n"
    "the survey chart module: CFUNCZ, X_SCREEN and X_REWORD are called as the\n"
    "survey application calls them.\n"
    "\n"
    "Options of run:\n"
    "  --adapter NAME  display adapter: vga (default), ega, cga, mcga, hercules, mda\n"
    "  --monitor NAME  monitor: mono, colour, enhanced, analog (default: the adapter's usual)\n"
    "  --mode N        text mode at start (default 3 on a colour monitor, 7 on mono)\n"
    "  -o DIR          directory SX_SNAPSHOT writes into (default: the working directory)\n"
    "  --keys TEXT     type TEXT into the key buffer before the script starts\n"
    "  --trace FILE    write one JSON object a line for every routine call\n"
    "  --png FILE      when the script has run to its end, write the screen as a PNG\n"
    "  --printer PATH  where the printer writes: a file, created and appended to,\n"
    "                  or a device such as /dev/usb/lp0 (default: printer.prn)\n"
    "\n"
    "Exit status: 0 success, 1 run error, 2 usage, syntax or name error,\n"
    "3 a wait for a key that no key could end.\n";

bool read_file(const std::string& path, std::string& text, std::string& error) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open script '" + path + "'";
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  text = buf.str();
  return true;
}

// How much went to the printer, and whether it refused a write; nothing
// when the run printed nothing.
void report_printer(const dos::PrinterPort& printer, std::ostream& err) {
  const auto bytes = printer.bytes_taken();
  if (bytes == 0 && printer.last_error() == 0) return;
  err << "surveyx: " << bytes << (bytes == 1 ? " byte" : " bytes") << " to the printer (" << printer.path().string()
      << ")";
  if (printer.last_error() != 0) err << "; a write failed: " << std::strerror(printer.last_error());
  err << '\n';
}

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  RunOptions options;
  try {
    options = parse_run_options(args);
  } catch (const UsageError& e) {
    err << "surveyx run: " << e.message << "\nTry 'surveyx --help'.\n";
    return exit_usage;
  }

  std::string source, error;
  if (!read_file(options.script, source, error)) {
    err << "surveyx run: " << error << '\n';
    return exit_usage;
  }
  return run_source(options, source, out, err);
}

}  // namespace

int run_source(const RunOptions& options, std::string_view source, std::ostream& out, std::ostream& err) {
  ParseResult parsed = parse_script(source, options.script);
  if (parsed.error) {
    err << options.script << ':' << parsed.error->pos.line << ':' << parsed.error->pos.column << ": "
        << parsed.error->message << '\n';
    return exit_usage;
  }

  std::ofstream trace;
  if (options.trace) {
    trace.open(*options.trace, std::ios::binary | std::ios::trunc);
    if (!trace) {
      err << "surveyx run: cannot write the trace file '" << *options.trace << "'\n";
      return exit_usage;
    }
  }

  std::optional<Machine> machine_holder;
  try {
    machine_holder.emplace(options.machine);
  } catch (const std::invalid_argument& e) {
    err << "surveyx run: " << e.what() << "\nTry 'surveyx --help'.\n";
    return exit_usage;
  } catch (const gfx::FontError& e) {
    err << "surveyx run: " << e.what() << '\n';
    return exit_run_error;
  }
  Machine& machine = *machine_holder;
  machine.keyboard().type(options.keys);
  int status = exit_ok;
  try {
    run_script(*parsed.script, machine, RunOutput{out, options.trace ? &trace : nullptr});
  } catch (const NoKeyError& e) {
    out.flush();
    err << options.script << ':' << e.line() << ": " << e.what() << '\n';
    status = exit_no_key;
  } catch (const RunError& e) {
    out.flush();
    err << options.script << ':' << e.line() << ": " << e.what() << '\n';
    status = exit_run_error;
  }
  report_printer(machine.printer_port(), err);
  if (status != exit_ok) return status;
  // The snapshot shows a script that ran to its end; after a failure the
  // screen is half-drawn and an older snapshot is left as it was.
  if (options.png) {
    if (auto png_error = gfx::write_snapshot(machine.display(), *options.png)) {
      err << "surveyx run: " << *png_error << '\n';
      return exit_run_error;
    }
  }
  return exit_ok;
}


int surveyx_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << usage_text;
    return exit_usage;
  }
  const std::string& command = args[0];
  if (command == "-h" || command == "--help" || command == "help") {
    out << usage_text;
    return exit_ok;
  }
  if (command == "--version") {
    out << "surveyx " << SURVEYX_VERSION << '\n';
    return exit_ok;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  for (const std::string& a : rest) {
    if (a == "-h" || a == "--help") {
      out << usage_text;
      return exit_ok;
    }
  }
  if (command == "run") return run_command(rest, out, err);
  if (command == "preview") return preview_command(rest, out, err);
  if (command == "demo") return demo_command(rest, out, err);
  err << "surveyx: unknown command '" << command << "'\nTry 'surveyx --help'.\n";
  return exit_usage;
}

}  // namespace runner
