// Any bytes as a script: the parser gives a script or one error with a
// position inside the text, never a crash. A script it accepts is run on a
// machine that no key can reach, with its work bounded by a step budget:
// it ends normally, with a run error on one of its lines, or with a wait
// for a key that cannot come. Afterwards every memory block is back, every
// trace line is one JSON object, and the run wrote nothing but the PNG
// snapshots and SET PRINTER TO files it asked for, into the output
// directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "base/ascii_case.h"
#include "chart/screen.h"
#include "dos/dos.h"
#include "dos/files.h"
#include "dos/keyboard.h"
#include "gfx/adapter.h"
#include "dos/printer_capture.h"
#include "fuzz_values.h"
#include "print/chart_print.h"
#include "runner/interpreter.h"
#include "runner/machine.h"
#include "runner/script.h"

namespace {

namespace fs = std::filesystem;

// Enough for every loop of the examples; a script that wants more stops
// with StepLimitError, which counts as a run error.
constexpr std::uint64_t step_budget = 512;

// A directory of its own for each fuzzing process, removed at its exit.
struct Scratch {
  fs::path dir, out;
  Scratch() {
    std::string tmpl = (fuzz::scratch_root() / "surveyx-script-fuzz-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) fuzz::fail("cannot make a scratch directory");
    dir = tmpl;
    out = dir / "out";
    fs::create_directory(out);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

const Scratch& scratch() {
  static const Scratch s;
  return s;
}

constexpr gfx::AdapterKind adapters[] = {gfx::AdapterKind::vga, gfx::AdapterKind::ega,  gfx::AdapterKind::cga,
                                         gfx::AdapterKind::mcga, gfx::AdapterKind::hercules, gfx::AdapterKind::mda};

// The machine of an adapter, made once per process and switched on afresh
// for every input: its start mode set again (a cleared screen, every
// drawing state as after power-on), its key buffer empty, no error number;
// the run binds its parts for each routine call.
//
// Every file handle of its table is taken once and for all, so an open
// that a script asks for (a CHART_PRINT to a file) fails with 24 before it
// reaches the file system: a fuzzed script must not append to the files of
// the machine it runs on.
runner::Machine& machine_for(std::size_t index) {
  static std::unique_ptr<runner::Machine> machines[std::size(adapters)];
  if (!machines[index]) {
    runner::MachineOptions options;
    options.adapter = adapters[index];
    options.terminal_keys = false;
    options.output_dir = scratch().out;
    options.printer = (scratch().dir / "printer-port.prn").string();  // never written: a capture takes handle 4
    machines[index] = std::make_unique<runner::Machine>(options);
    for (int16_t h = 0; machines[index]->files().open("/dev/null", dos_access_read, h) == 0;) {
    }
  }
  runner::Machine& m = *machines[index];
  const gfx::Monitor monitor = gfx::default_monitor(adapters[index]);
  fuzz::check(m.display().set_mode(monitor == gfx::Monitor::mono ? 7 : 3) != 0, "the start mode cannot be set again");
  while (!m.keyboard().empty()) m.keyboard().take();
  m.files().set_error_number(0);
  return m;
}

bool plain_name(const std::string& name) { return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos; }

// Everything the run left in the scratch directory must be a snapshot or a
// printer file in the output directory; they are removed for the next input.
void check_and_clear_outputs(const Scratch& s) {
  for (const fs::directory_entry& e : fs::directory_iterator(s.dir)) {
    fuzz::check(e.path() == s.out, "the run wrote a file outside its output directory");
  }
  for (const fs::directory_entry& e : fs::directory_iterator(s.out)) {
    const std::string name = e.path().filename().string();
    fuzz::check(e.is_regular_file() && !e.is_symlink() && plain_name(name),
                "the output directory holds something other than a snapshot or a printer file");
    std::error_code ec;
    fs::remove(e.path(), ec);
  }
}

void check_trace(const std::string& trace) {
  std::size_t start = 0;
  while (start < trace.size()) {
    const std::size_t end = trace.find('\n', start);
    fuzz::check(end != std::string::npos, "a trace line without its line feed");
    const std::string_view line(trace.data() + start, end - start);
    fuzz::check(line.starts_with("{\"line\":") && line.ends_with("}"), "a trace line that is not one object");
    for (char c : line) fuzz::check(static_cast<unsigned char>(c) >= 0x20, "a control byte in a trace line");
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  runner::ParseResult parsed = runner::parse_script(source, "fuzz.prg");
  int lines = 1;
  for (char c : source) lines += c == '\n';
  if (parsed.error) {
    const runner::SourcePos pos = parsed.error->pos;
    fuzz::check(pos.line >= 1 && pos.line <= lines && pos.column >= 1 && !parsed.error->message.empty(),
                "a parse error without a position inside the script");
    return 0;
  }
  fuzz::check(parsed.script.has_value(), "neither a script nor an error");

  const Scratch& dirs = scratch();
  runner::Machine& machine = machine_for(size % std::size(adapters));
  // Each input starts as a program does: the module's state all zero. The
  // machine is made once, so its copy of the state is cleared here.
  {
    entry::BindScope bound(machine.bindings());
    chart_screen = {};
    print_ok = 0;
  }
  static dos::PrinterCapture printer;
  printer.clear();
  machine.files().attach_printer(&printer);

  std::ostream out(nullptr);  // `?` output is formatted, then dropped
  std::ostringstream trace;
  try {
    runner::run_script(*parsed.script, machine, runner::RunOutput{out, &trace, step_budget});
  } catch (const runner::RunError& e) {
    // NoKeyError and StepLimitError too.
    fuzz::check(e.line() >= 1 && e.line() <= lines && *e.what() != '\0', "a run error without its line");
  }
  fuzz::check_ledger(machine.host());
  fuzz::check(machine.files().open_files() == dos::FileTable::handle_count - dos::FileTable::first_file_handle,
              "a file handle was given back that the script never had");
  machine.files().attach_printer(nullptr);
  check_trace(trace.str());
  check_and_clear_outputs(dirs);
  return 0;
}
