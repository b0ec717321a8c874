// Random sequences of CFUNCZ commands with random parameters of every kind
// (numbers with fractions, huge ones, NaN; texts with zero bytes; logicals;
// NIL; parameters left out) on every adapter, monitor and text mode at
// start, before and after CHART_OPEN and after CHART_CLOSE, with
// CHART_PRINT to an in-memory printer and to files in a scratch directory.
// After every call:
//   - the ledger is clean: every block taken was given back, with its size;
//   - a result was handed back exactly for codes 0 and 31, CHART_OPEN's
//     being the mode now set and CHART_PRINT's the one its target gives;
//   - the screen still has the size of its mode (a write outside it is
//     caught by AddressSanitizer), and a code without a handler changed
//     nothing on it;
//   - a print went whole to its target and nowhere else, closed by LF FF;
//   - CHART_WAIT_KEY returned only with a key waiting, and left the key.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart/screen.h"
#include "dos/files.h"
#include "dos/keyboard.h"
#include "dos/printer_capture.h"
#include "fuzz_values.h"
#include "gfx/adapter.h"
#include "entry/cfuncz.h"
#include "entry/routines.h"
#include "print/chart_print.h"
#include "runner/machine.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
  gfx::AdapterKind adapter;
  gfx::Monitor monitor;
  int16_t mode;
};

// Every adapter on every monitor it can drive, in every text mode it offers.
std::vector<Setup> all_setups() {
  std::vector<Setup> setups;
  for (auto a : {gfx::AdapterKind::mda, gfx::AdapterKind::cga, gfx::AdapterKind::ega, gfx::AdapterKind::vga,
                 gfx::AdapterKind::mcga, gfx::AdapterKind::hercules}) {
    for (auto m : {gfx::Monitor::mono, gfx::Monitor::colour, gfx::Monitor::enhanced, gfx::Monitor::analog}) {
      for (int16_t mode : {1, 2, 3, 7}) {
        if (gfx::usable(a, m) && gfx::offers_mode(a, m, mode)) setups.push_back({a, m, mode});
      }
    }
  }
  return setups;
}

// The targets a print may name. A fuzzed text that does not start with a
// blank would be a path on this machine; it is replaced by one of these, so
// that no print is ever appended to a file outside the scratch directory.
enum class Target { printer, file, directory, missing, empty, full_device, not_text };

// A directory of its own for each fuzzing process, removed at its exit.
struct Scratch {
  fs::path dir, file, directory, missing, port;
  Scratch() {
    std::string tmpl = (fuzz::scratch_root() / "surveyx-cfuncz-fuzz-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) fuzz::fail("cannot make a scratch directory");
    dir = tmpl;
    file = dir / "print.prn";
    directory = dir / "a-directory";
    missing = dir / "missing.prn";
    port = dir / "printer-port.prn";
    fs::create_directory(directory);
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

std::string read_all(const fs::path& p) {
  std::string bytes;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buf[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

int16_t as_int(const host::Value& v) {
  const double* n = std::get_if<double>(&v);
  return n != nullptr ? host::numeric_to_int16(*n) : 0;
}

// How CFUNCZ fetches a position for a code: the kind a parameter there
// most often has.
chart_fetch_kind kind_at(int16_t code, int position) {
  if (const chart_command_row* row = chart_find_command(code)) {
    for (const chart_stage& stage : row->stages) {
      for (const chart_fetch& f : stage.fetches) {
        if (f.position == position) return f.kind;
      }
    }
  }
  return chart_fetch_kind::integer;
}

host::Value parameter(fuzz::Reader& in, chart_fetch_kind kind) {
  const int odd = in.choice(10);
  if (odd == 0) return fuzz::value(in);  // of any kind
  switch (kind) {
    case chart_fetch_kind::text: return in.text(odd == 1 ? 400 : 40);
    case chart_fetch_kind::flag: return in.flag();
    case chart_fetch_kind::integer: break;
  }
  return fuzz::number(in);
}

constexpr int16_t known_codes[] = {0,  1,  2,  3,  4,  5,  11, 21, 22, 23, 24, 25, 31, 41, 51, 61,
                                   0,  0,  3,  61, 11, 11, 21, 31, 6,  10, 12, 20, 26, 30, 62, -1};

host::Value code_value(fuzz::Reader& in) {
  constexpr int known = static_cast<int>(std::size(known_codes));
  switch (in.choice(8)) {
    case 0: return fuzz::value(in);
    case 1: {
      // A known code reached through the host's conversion: a fraction, or
      // 65,536 more.
      const double code = known_codes[in.choice(known)];
      if (in.flag()) return code + 65536.0;
      return code + in.u8() / 256.0;
    }
    default: return static_cast<double>(known_codes[in.choice(known)]);
  }
}

bool is_chart_code(int16_t code) {
  const chart_command_row* row = chart_find_command(code);
  return row != nullptr && !row->stages.empty();
}

void check_screen(const gfx::Adapter& d) {
  const gfx::ModeInfo& m = d.info();
  fuzz::check(d.pixels().size() == static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height),
              "the framebuffer is not the size of its mode");
  fuzz::check(d.text_cells().size() == static_cast<std::size_t>(m.columns) * static_cast<std::size_t>(m.rows),
              "the text screen is not the size of its mode");
  fuzz::check(d.text_row() >= 1 && d.text_row() <= m.rows + 1 && d.text_column() >= 1 && d.text_column() <= m.columns,
              "the text position is off the screen");
  fuzz::check(gfx::offers_mode(d.kind(), d.monitor(), d.mode()), "a mode the adapter does not offer is set");
}

bool ends_with_closing_pair(const std::string& s) {
  return s.size() >= 2 && s[s.size() - 2] == '\x0A' && s[s.size() - 1] == '\x0C';
}

// The machine of a set-up, made once per process and switched on afresh
// for every input: its start mode set again (a cleared screen, every
// drawing state as after power-on), its key buffer empty, no error number.
// A machine costs a framebuffer; making one for every input would cost most
// of the run. Machine::call binds its parts for each routine call.
runner::Machine& machine_for(std::size_t index, const Setup& setup) {
  static std::vector<std::unique_ptr<runner::Machine>> machines;
  if (machines.size() <= index) machines.resize(index + 1);
  if (!machines[index]) {
    runner::MachineOptions options;
    options.adapter = setup.adapter;
    options.monitor = setup.monitor;
    options.mode = setup.mode;
    options.terminal_keys = false;
    options.output_dir = scratch().dir;
    options.printer = scratch().port.string();  // never written: a capture takes handle 4
    machines[index] = std::make_unique<runner::Machine>(options);
  }
  runner::Machine& m = *machines[index];
  fuzz::check(m.display().set_mode(setup.mode) != 0, "the start mode cannot be set again");
  while (!m.keyboard().empty()) m.keyboard().take();
  m.files().set_error_number(0);
  return m;
}

// The most prints one input may ask for: each reads the whole screen.
constexpr int max_prints = 2;
constexpr int max_commands = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::vector<Setup> setups = all_setups();
  // SURVEYX_FUZZ_TRACE=1 lists the calls an input makes, to read a finding.
  static const bool tracing = std::getenv("SURVEYX_FUZZ_TRACE") != nullptr;
  const Scratch& dirs = scratch();
  fuzz::Reader in(data, size);
  const auto setup_index = static_cast<std::size_t>(in.choice(static_cast<int>(setups.size())));
  const Setup& setup = setups[setup_index];

  {
    const int fd = ::open(dirs.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fuzz::fail("cannot make the scratch print file");
    ::close(fd);
  }

  runner::Machine& machine = machine_for(setup_index, setup);
  // Each input starts as a program does: the module's state all zero. The
  // machine is made once, so its copy of the state is cleared here.
  {
    entry::BindScope bound(machine.bindings());
    chart_screen = {};
    print_ok = 0;
  }
  // Kept, and its room with it, from input to input.
  static dos::PrinterCapture printer;
  printer.clear();
  machine.files().attach_printer(&printer);
  gfx::Adapter& display = machine.display();

  int prints = 0;
  for (int command = 0; command < max_commands && !in.empty(); ++command) {
    if (in.choice(16) == 0) {
      machine.keyboard().type("k");  // a key typed ahead
      continue;
    }
    std::vector<host::Value> params;
    const int count = in.choice(15);
    if (count > 0) params.push_back(code_value(in));
    const int16_t code = params.empty() ? 0 : as_int(params[0]);
    for (int position = 2; position <= count; ++position) params.push_back(parameter(in, kind_at(code, position)));

    Target target = Target::not_text;
    if (code == CHART_PRINT) {
      target = static_cast<Target>(in.choice(7));
      if (params.size() < 4) {
        target = Target::not_text;
      } else {
        switch (target) {
          case Target::printer: params[3] = " " + in.text(20); break;
          case Target::file: params[3] = dirs.file.string(); break;
          case Target::directory: params[3] = dirs.directory.string(); break;
          case Target::missing: params[3] = dirs.missing.string(); break;
          case Target::empty: params[3] = std::string(); break;
          case Target::full_device: params[3] = std::string("/dev/full"); break;
          case Target::not_text: params[3] = in.flag() ? host::Value(host::Nil{}) : host::Value(1.0); break;
        }
      }
      if (++prints > max_prints) continue;
    }

    const bool has_handler = is_chart_code(code);
    static std::vector<uint8_t> pixels_before;
    static std::vector<gfx::TextCell> cells_before;
    if (!has_handler) {
      pixels_before.assign(display.pixels().begin(), display.pixels().end());
      cells_before.assign(display.text_cells().begin(), display.text_cells().end());
    }
    const bool key_waiting = !machine.keyboard().empty();
    const std::size_t printed_before = printer.bytes().size();
    const std::size_t file_before = fs::file_size(dirs.file);

    if (tracing) {
      std::fprintf(stderr, "CFUNCZ(");
      for (std::size_t k = 0; k < params.size(); ++k) {
        std::fprintf(stderr, "%s%s", k ? ", " : "", fuzz::describe(params[k]).c_str());
      }
      std::fprintf(stderr, ")\n");
    }
    std::optional<host::Value> result;
    try {
      result = machine.call(&CFUNCZ, params);
    } catch (const host::HostError& e) {
      fuzz::fail(e.what());
    } catch (const dos::NoKeyPossible&) {
      fuzz::check(code == CHART_WAIT_KEY && !key_waiting, "a wait for a key failed with a key waiting");
      fuzz::check_ledger(machine.host());
      continue;
    }
    fuzz::check_ledger(machine.host());
    check_screen(display);
    fuzz::check(result.has_value() == (code == CHART_OPEN || code == CHART_PRINT),
                "a result handed back for a code other than 0 and 31, or none for them");
    if (!has_handler) {
      fuzz::check(std::equal(pixels_before.begin(), pixels_before.end(), display.pixels().begin(),
                             display.pixels().end()),
                  "a code without a handler changed the pixels");
      fuzz::check(std::equal(cells_before.begin(), cells_before.end(), display.text_cells().begin(),
                             display.text_cells().end()),
                  "a code without a handler changed the text screen");
    }
    if (code == CHART_OPEN) {
      const double* mode = std::get_if<double>(&*result);
      fuzz::check(mode != nullptr && *mode == display.mode(), "CHART_OPEN did not hand back the mode set");
    }
    if (code == CHART_WAIT_KEY) fuzz::check(!machine.keyboard().empty(), "the key waited for was taken");

    const std::size_t printed = printer.bytes().size() - printed_before;
    const std::size_t filed = fs::file_size(dirs.file) - file_before;
    if (code != CHART_PRINT) {
      fuzz::check(printed == 0 && filed == 0, "a command other than CHART_PRINT printed");
      continue;
    }
    const double* outcome = std::get_if<double>(&*result);
    fuzz::check(outcome != nullptr, "CHART_PRINT's result is not a number");
    switch (target) {
      case Target::printer: {
        fuzz::check(*outcome == 0 && filed == 0, "a print to the printer failed or went elsewhere");
        const std::string tail(printer.bytes().end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(printed, 2)),
                               printer.bytes().end());
        fuzz::check(ends_with_closing_pair(tail), "a print to the printer is not closed by LF FF");
        break;
      }
      case Target::file: {
        fuzz::check(*outcome == 0 && printed == 0, "a print to a file failed or went elsewhere");
        fuzz::check(ends_with_closing_pair(read_all(dirs.file)), "a print to a file is not closed by LF FF");
        break;
      }
      case Target::full_device:
        // Opened, but every write fails: the error line is shown, the job
        // runs to its end and the result is 0.
        fuzz::check(*outcome == 0 && printed == 0 && filed == 0, "a print to a full device");
        break;
      case Target::directory:
        fuzz::check(*outcome == 13 && printed == 0 && filed == 0, "a print to a directory did not fail with 13");
        break;
      case Target::missing:
      case Target::empty:
      case Target::not_text:
        fuzz::check(*outcome == 2 && printed == 0 && filed == 0, "a print to no file did not fail with 2");
        fuzz::check(!fs::exists(dirs.missing), "a print created the file it was to append to");
        break;
    }
  }
  fuzz::check(machine.files().open_files() == 0, "a print left a file open");
  fuzz::check(!fs::exists(dirs.port), "the printer port was written although the capture took handle 4");
  machine.files().attach_printer(nullptr);
  return 0;
}
