#include "runner/run_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "gfx/font.h"
#include "gfx/snapshot.h"
#include "runner/interpreter.h"
#include "runner/terminal_view.h"
#include "runner/trace_file.h"

namespace runner {
namespace {

// Reads the script, but never more than one byte past the parser's size
// limit: the parser then refuses it by its size, and a device that never
// ends (/dev/zero, a pipe that keeps writing) is not read for ever.
bool read_file(const std::string& path, std::string& text, std::string& error) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      error = "cannot read script '" + path + "': it is a directory";
      return false;
    }
    file.open(path, std::ios::binary);
    if (!file) {
      error = "cannot open script '" + path + "': " + std::strerror(errno);
      return false;
    }
    in = &file;
  }
  constexpr std::size_t limit = max_script_bytes + 1;
  std::vector<char> chunk(1u << 16);
  text.clear();
  while (text.size() < limit) {
    in->read(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), limit - text.size())));
    const auto got = static_cast<std::size_t>(in->gcount());
    text.append(chunk.data(), got);
    if (got == 0 || !*in) break;
  }
  if (in->bad()) {
    error = "cannot read script '" + path + "': " + std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

// How much went to the printer, and whether it refused a write; nothing
// when the run printed nothing.
void report_printer(const printers::Printer& printer, int failed_jobs, std::ostream& err) {
  const auto bytes = printer.bytes_taken();
  if (bytes == 0 && printer.last_error() == 0 && failed_jobs == 0) return;
  err << "surveyx: " << bytes << (bytes == 1 ? " byte" : " bytes") << " to the printer (" << printer.target()
      << ")";
  if (failed_jobs > 0) {
    err << "; " << failed_jobs << (failed_jobs == 1 ? " job" : " jobs") << " could not be sent";
  } else if (printer.last_error() != 0) {
    err << "; a write failed: " << std::strerror(printer.last_error());
  }
  err << '\n';
}

// Says a problem with an output, if there is one; gives whether there was
// none.
bool say(const std::optional<std::string>& problem, std::ostream& err) {
  if (problem) err << "surveyx run: " << *problem << '\n';
  return !problem;
}

// The machine the options describe, or none and the status the run ends
// with before it started.
std::unique_ptr<Machine> make_machine(const RunOptions& options, std::ostream& err, int& status) {
  // A print queue's jobs carry the script's name, as a spooler names a
  // job after the program that printed it.
  MachineOptions machine_options = options.machine;
  machine_options.jobs.title =
      options.script == "-" ? std::string("standard input") : std::filesystem::path(options.script).filename().string();
  std::unique_ptr<Machine> machine;
  try {
    machine = std::make_unique<Machine>(machine_options);
  } catch (const std::invalid_argument& e) {
    err << "surveyx run: " << e.what() << "\nTry 'surveyx --help'.\n";
    status = exit_usage;
    return nullptr;
  } catch (const gfx::FontError& e) {
    err << "surveyx run: " << e.what() << '\n';
    status = exit_run_error;
    return nullptr;
  }
  machine->set_printer_report([&err](const std::string& message) {
    err << "surveyx run: " << message << '\n';
    err.flush();
  });
  return machine;
}

// The -o directory, made when it is missing, as the demo makes its own. A
// directory that cannot be made does not stop the run: SX_SNAPSHOT and SET
// PRINTER TO into it then fail with their own reasons.
bool make_output_dir(const std::filesystem::path& dir, std::ostream& err) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!ec && std::filesystem::is_directory(dir, ec)) return true;
  if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
  err << "surveyx run: cannot create the directory '" << dir.string() << "': " << ec.message() << '\n';
  return false;
}

// Runs the parsed script with the keys typed ahead; gives the exit status
// by how it ended.
int run_parsed(const Script& script, Machine& machine, const RunOptions& options, std::ostream* trace,
               std::ostream& out, std::ostream& err) {
  machine.keyboard().type(options.keys);
  try {
    run_script(script, machine, RunOutput{out, trace});
  } catch (const ConsoleClosedError& e) {
    out.flush();
    err << options.script << ':' << e.line() << ": " << e.what() << "; the run was ended there\n";
    return exit_window_closed;
  } catch (const NoKeyError& e) {
    out.flush();
    err << options.script << ':' << e.line() << ": " << e.what() << '\n';
    return exit_no_key;
  } catch (const RunError& e) {
    out.flush();
    err << options.script << ':' << e.line() << ": " << e.what() << '\n';
    return exit_run_error;
  }
  return exit_ok;
}

// The end of the run ends the printer's last job, whatever ended the run,
// and says how much went to the printer; gives whether every job went and
// every write was taken.
bool finish_printer(Machine& machine, std::ostream& err) {
  machine.end_printer_job();
  report_printer(machine.printer(), machine.failed_printer_jobs(), err);
  return machine.failed_printer_jobs() == 0 && machine.printer().last_error() == 0;
}

}  // namespace

int run_source(const RunOptions& options, std::string_view source, std::ostream& out, std::ostream& err) {
  ParseResult parsed = parse_script(source, options.script);
  if (parsed.error) {
    err << options.script << ':' << parsed.error->pos.line << ':' << parsed.error->pos.column << ": "
        << parsed.error->message << '\n';
    return exit_usage;
  }
  int status = exit_ok;
  const std::unique_ptr<Machine> machine = make_machine(options, err, status);
  if (!machine) return status;

  // --terminal shows the screen in the terminal; with none, in a window
  // when there is a display.
  std::optional<HeldOutput> held_output;
  std::unique_ptr<TerminalView> terminal;
  bool window_wanted = options.window.enabled;
  if (options.terminal.enabled) {
    if (AttachedTerminal attached = attach_terminal(*machine); attached.view) {
      held_output.emplace(out, err);
      terminal = std::move(attached.view);
    } else if (display_available()) {
      window_wanted = true;
    } else {
      err << "surveyx run: --terminal: " << attached.error << ", and there is no display for a window\n";
      return exit_run_error;
    }
  }

  // The window opens before any output is started, so that a run that
  // cannot have its window leaves nothing behind.
  std::unique_ptr<MachineWindow> window;
  if (window_wanted) {
    AttachedWindow attached = attach_window(*machine, options.window);
    if (!attached.window) {
      err << "surveyx run: --window: " << attached.error << '\n';
      return exit_usage;
    }
    window = std::move(attached.window);
  }

  // An output that cannot be written is said where it is found and ends
  // the run with status 1, once the run has made every output it could.
  bool outputs_ok = make_output_dir(options.machine.output_dir, err);
  std::optional<TraceFile> trace;
  if (options.trace) trace.emplace(*options.trace);
  status = run_parsed(*parsed.script, *machine, options, trace ? trace->stream() : nullptr, out, err);
  if (trace) outputs_ok = say(trace->close(), err) && outputs_ok;
  outputs_ok = finish_printer(*machine, err) && outputs_ok;
  // The snapshot shows a script that ran to its end; after a failure the
  // screen is half-drawn and an older snapshot is left as it was.
  if (status == exit_ok && options.png) {
    outputs_ok = say(gfx::write_snapshot(machine->display(), *options.png), err) && outputs_ok;
  }
  // A closed window is gone; any other end leaves the last screen up for
  // the person to look at, the error (if any) already told.
  if (window && status != exit_window_closed) {
    out.flush();
    err.flush();
    window->finish();
  }
  if (terminal) terminal->finish();
  return status == exit_ok && !outputs_ok ? exit_run_error : status;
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

}  // namespace runner
