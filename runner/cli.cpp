#include "runner/cli.h"

#include <ostream>
#include <string>
#include <vector>

#include "machine/defaults.h"
#include "runner/demo_command.h"
#include "runner/options.h"
#include "runner/preview_module.h"
#include "runner/run_command.h"

namespace runner {
namespace {

// The adapters and monitors as both hosts name them (machine/defaults.h).
const std::string usage_text = std::string() +
    "Usage: surveyx demo [--adapter NAME] [--monitor NAME] [-o DIR] [--printer cups:QUEUE] [--window] [--no-wait]\n"
    "                    [--terminal]\n"
    "       surveyx run SCRIPT [options]\n"
    "       surveyx preview FILE [-o OUT.png|OUT.pdf] [--format escp|pcl] [--paper a4|letter] [--dpi N] [--dots]\n"
    "       surveyx --help | --version\n"
    "\n"
    "demo draws a survey result chart, prints a report and the chart and shows\n"
    "a text screen, writing chart.png, screen.png, printer.prn and\n"
    "print-preview.png into DIR (default surveyx-demo); with --printer it prints\n"
    "on that CUPS queue instead of into printer.prn.\n"
    "run runs SCRIPT, a script of host calls, on an emulated DOS machine with\n"
    "the survey chart module: CFUNCZ, X_SCREEN and X_REWORD are called as the\n"
    "survey application calls them.\n"
    "preview draws printer data (ESC/P, PCL) as the printer prints it, text\n"
    "included; --dots draws the printer's dot grid, text on it without smoothing.\n"
    "\n"
    "Options of run:\n"
    "  --adapter NAME  display adapter: " + std::string(machine::adapter_names()) + " (default vga)\n"
    "  --monitor NAME  monitor: " + std::string(machine::monitor_names()) + " (default: the adapter's usual)\n"
    "  --mode N        text mode at start (default 3 on a colour monitor, 7 on mono)\n"
    "  -o DIR          directory SX_SNAPSHOT and SET PRINTER TO write into, made when\n"
    "                  missing (default: the working directory)\n"
    "  --keys TEXT     type TEXT into the key buffer before the script starts\n"
    "  --trace FILE    write one JSON object a line for every routine call\n"
    "  --png FILE      when the script has run to its end, write the screen as a PNG\n"
    "  --printer PATH  where the printer writes: a file, created and appended to,\n"
    "                  or a device such as /dev/usb/lp0 (default: printer.prn);\n"
    "                  cups:QUEUE sends each print job to that CUPS queue, cups:\n"
    "                  to the default one\n"
    "  --print-idle SECONDS  end the print job when the printer has had no output\n"
    "                  for that long (default 5, or SURVEYX_PRINT_IDLE; 0 never)\n"
    "  --printer-language escp|pcl  what a print job of plain text is sent as\n"
    "                  (default escp, a dot-matrix printer; pcl, a page printer)\n"
    "  --window        show the screen in a window as it changes; keys typed there go\n"
    "                  to the key buffer; when the script ends, a key or closing the\n"
    "                  window ends the program\n"
    "  --no-wait       with --window: close the window as soon as the script ends\n"
    "  --terminal      show the screen in the terminal the command runs in (over\n"
    "                  SSH too): text as text, the chart as a sixel picture; keys\n"
    "                  typed there go to the key buffer; without a terminal, in a\n"
    "                  window when there is a display\n"
    "\n"
    "Exit status: 0 success, 1 run error, 2 usage, syntax or name error,\n"
    "3 a wait for a key that no key could end, 4 the window was closed.\n";

}  // namespace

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
  if (command == "preview") return run_preview_command(rest, out, err);
  if (command == "demo") return demo_command(rest, out, err);
  err << "surveyx: unknown command '" << command << "'\nTry 'surveyx --help'.\n";
  return exit_usage;
}

}  // namespace runner
