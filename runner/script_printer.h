// The printer side of the script language's text output: `?`, `??` and
// EJECT with SET PRINTER ON, SET PRINTER TO, PROW() and PCOL(). The text
// goes to DOS handle 4, the same device the chart print writes to, so text
// and charts reach the paper in the order the script sends them.
//
// The bytes are those the DOS run time sent: `?` starts a new line with
// CR LF, EJECT is a form feed, strings go out as their bytes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "dos/files.h"
#include "dos/printer_port.h"

namespace runner {

class ScriptPrinter {
 public:
  // `files` is the table whose handle 4 is the printer; `output_dir` is
  // where SET PRINTER TO puts its files.
  ScriptPrinter(dos::FileTable& files, std::filesystem::path output_dir);
  ~ScriptPrinter();
  ScriptPrinter(const ScriptPrinter&) = delete;
  ScriptPrinter& operator=(const ScriptPrinter&) = delete;

  bool printer_on() const { return printer_on_; }
  bool console_on() const { return console_on_; }
  void set_printer_on(bool on) { printer_on_ = on; }
  void set_console_on(bool on) { console_on_ = on; }

  // `?` on the printer: CR LF, then the text. `??`: the text alone.
  // Throw ScriptError when the printer takes nothing.
  void new_line(std::string_view text);
  void same_line(std::string_view text);
  // A form feed; the printer's row and column go back to 0.
  void eject();

  // SET PRINTER TO name [ADDITIVE]: handle 4 leads to a file in the output
  // directory, emptied first unless `additive`. A name without an extension
  // gets ".prn", as the DOS run time gave it. PRN and LPT1 to LPT3 (the
  // printer port's DOS names) are the run's printer, as SET PRINTER TO
  // alone. Throws ScriptError for a name
  // that is not a plain file name or a file that cannot be made.
  void set_printer_to(const std::string& name, bool additive);
  // SET PRINTER TO alone: back to the printer the run started with.
  void reset_printer();

  // The end of a run: a file of SET PRINTER TO is closed and the settings
  // are those of a program's start again.
  void end_run();

  int prow() const { return prow_; }
  int pcol() const { return pcol_; }

 private:
  void send(std::string_view bytes);

  dos::FileTable& files_;
  std::filesystem::path output_dir_;
  bool printer_on_ = false;
  bool console_on_ = true;
  int prow_ = 0;
  int pcol_ = 0;
  // The file SET PRINTER TO named, and the device it stands in for.
  std::unique_ptr<dos::PrinterPort> file_;
  dos::PrinterDevice* device_before_file_ = nullptr;
};

// A plain file name a script may write into the output directory: letters,
// digits, '.', '_' and '-', not starting with '.', at most 128 bytes.
bool plain_file_name(std::string_view name);

}  // namespace runner
