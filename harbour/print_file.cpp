#include "harbour/print_file.h"

// The driver defines Harbour's file structure, and reads the printer
// handle of the SET structure, which Harbour fills lazily.
#define _HB_FILE_IMPLEMENTATION_
#define _HB_SET_INTERNAL_

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "harbour/errors.h"
#include "hbapi.h"
#include "hbapierr.h"
#include "hbapifs.h"
#include "hbset.h"
#include "hbstack.h"
#include "hbvm.h"
#include "machine/print_jobs.h"
#include "machine/printer_names.h"
#include "printers/cups_printer.h"

namespace harbour {
namespace {

// One open printer: what it prints through, and the spooler that ends its
// jobs when it idles.
class PrintFile {
 public:
  explicit PrintFile(std::unique_ptr<printers::Printer> printer, std::chrono::milliseconds idle)
      : printer_(std::move(printer)), spooler_(*printer_, idle) {
    spooler_.set_idle_report(&note_print_failure);
  }
  machine::PrintSpooler& spooler() { return spooler_; }
  void set_language(printers::Language language) {
    spooler_.while_still([&] { printer_->set_language(language); });
  }

 private:
  std::unique_ptr<printers::Printer> printer_;
  machine::PrintSpooler spooler_;
};

struct State {
  std::mutex mutex;
  PrintSettings settings{machine::default_print_idle};
  std::vector<PrintFile*> open;
  bool exiting = false;
  // Apart: the spooler's idle thread notes failures while it holds its own
  // lock, which set_print_settings takes under `mutex`.
  std::mutex failures_mutex;
  std::vector<std::string> failures;
};

State& state() {
  static State s;
  return s;
}

bool served(std::string_view name) {
  return name.substr(0, printers::cups_prefix.size()) == printers::cups_prefix || machine::dos_printer_name(name);
}

}  // namespace
}  // namespace harbour

// Harbour's file object: its functions first, as every driver's.
struct _HB_FILE {
  const HB_FILE_FUNCS* pFuncs;
  std::unique_ptr<harbour::PrintFile> print;
};

namespace harbour {
namespace {

HB_FILE_FUNCS driver_functions();
// The one table: registered (Harbour fills the functions a printer has
// not, reading, locking, with its own that fail) and in every file made.
HB_FILE_FUNCS& functions() {
  static HB_FILE_FUNCS funcs = driver_functions();
  return funcs;
}

PHB_FILE open_print_file(std::string_view name) {
  State& s = state();
  std::unique_ptr<printers::Printer> printer;
  if (name.substr(0, printers::cups_prefix.size()) == printers::cups_prefix) {
    printers::OpenedPrinter opened = printers::open_printer(name, job_settings());
    if (!opened.printer) {
      std::fprintf(stderr, "surveyx: %s\n", opened.error.c_str());
      hb_fsSetError(static_cast<HB_ERRCODE>(ENOENT));
      return nullptr;
    }
    printer = std::move(opened.printer);
  } else {
    printer = printers::open_system_printer(job_settings());
  }
  auto file = std::make_unique<_HB_FILE>();
  file->pFuncs = &functions();
  {
    const std::lock_guard lock(s.mutex);
    file->print = std::make_unique<PrintFile>(std::move(printer), s.settings.idle);
    s.open.push_back(file->print.get());
  }
  return file.release();
}

HB_BOOL file_accept(PHB_FILE_FUNCS, const char* name) { return name != nullptr && served(name) ? HB_TRUE : HB_FALSE; }

PHB_FILE file_open(PHB_FILE_FUNCS, const char* name, const char*, HB_FATTR, const char*, PHB_ITEM) {
  return open_print_file(name);
}

void file_close(PHB_FILE handle) {
  std::unique_ptr<_HB_FILE> file(handle);
  std::optional<std::string> error = file->print->spooler().end_job();
  State& s = state();
  bool exiting;
  {
    const std::lock_guard lock(s.mutex);
    std::erase(s.open, file->print.get());
    exiting = s.exiting;
  }
  file.reset();
  if (!error) return;
  std::fprintf(stderr, "surveyx: the printer: %s\n", error->c_str());
  // SET PRINTER TO closed it: the program hears of it there. At the end
  // of the program there is no one left to raise it to.
  if (!exiting && hb_vmRequestQuery() == 0) raise_error(EG_WRITE, 5, error->c_str());
}

HB_SIZE file_write(PHB_FILE file, const void* buffer, HB_SIZE size, HB_MAXINT) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  HB_SIZE done = 0;
  while (done < size) {
    const dos::WriteResult r = file->print->spooler().write(std::span(bytes + done, size - done));
    if (r.written == 0) {
      hb_fsSetError(static_cast<HB_ERRCODE>(r.error != 0 ? r.error : EIO));
      break;
    }
    done += r.written;
  }
  return done;
}

HB_SIZE file_write_at(PHB_FILE file, const void* buffer, HB_SIZE size, HB_FOFFSET) {
  return file_write(file, buffer, size, -1);
}

// A printer has no position and no size: what was sent is on its way.
HB_FOFFSET file_seek(PHB_FILE, HB_FOFFSET, HB_USHORT) { return 0; }
HB_FOFFSET file_size(PHB_FILE) { return 0; }
HB_BOOL file_eof(PHB_FILE) { return HB_TRUE; }
void file_flush(PHB_FILE, HB_BOOL) {}
void file_commit(PHB_FILE) {}
HB_FHANDLE file_handle(PHB_FILE) { return FS_ERROR; }

HB_FILE_FUNCS driver_functions() {
  HB_FILE_FUNCS f{};
  f.Accept = file_accept;
  f.Open = file_open;
  f.Close = file_close;
  f.Write = file_write;
  f.WriteAt = file_write_at;
  f.Seek = file_seek;
  f.Size = file_size;
  f.Eof = file_eof;
  f.Flush = file_flush;
  f.Commit = file_commit;
  f.Handle = file_handle;
  return f;
}

// Harbour's default print file on Unix is a pipe to lpr, which Harbour
// starts itself (hb_filePOpen, past every file driver): where the setting
// names Harbour's default printer and no handle is open yet, the printer
// handle is the system's printer instead, opened here before Harbour would
// open the pipe.
void install_system_printer() {
  PHB_SET_STRUCT set = hb_stackSetStruct();
  if (set == nullptr || set->hb_set_printhan != nullptr) return;
  const char* setting = hb_setGetCPtr(HB_SET_PRINTFILE);
  if (!machine::harbour_default_printer(setting != nullptr ? std::string_view(setting) : std::string_view())) return;
  set->hb_set_printhan = open_print_file("PRN");
}

void follow_setting(HB_set_enum set, HB_set_listener_enum when) {
  if (set == HB_SET_PRINTFILE && when == HB_SET_LISTENER_AFTER) install_system_printer();
}

void at_exit(void*) {
  const std::lock_guard lock(state().mutex);
  state().exiting = true;
}

}  // namespace

void start_print_files() {
  static bool started = false;
  if (started) return;
  started = true;
  std::string error;
  const std::chrono::milliseconds idle = machine::print_idle_from_environment(error);
  if (!error.empty()) {
    std::fprintf(stderr, "surveyx: %s; the printer ends its jobs after 5 s without output\n", error.c_str());
  }
  {
    const std::lock_guard lock(state().mutex);
    state().settings.idle = idle;
  }
  hb_fileRegisterPart(&functions());
  hb_setListenerAdd(&follow_setting);
  hb_vmAtExit(&at_exit, nullptr);
  install_system_printer();
}

void* printer_handle() {
  install_system_printer();
  return hb_setGetPrinterHandle(HB_SET_PRN_ANY);
}

dos::PrinterDevice* printer_handle_device(void* handle) {
  if (handle == nullptr) return nullptr;
  auto* file = static_cast<PHB_FILE>(handle);
  if (file->pFuncs != &functions()) return nullptr;
  return &file->print->spooler();
}

PrintSettings print_settings() {
  const std::lock_guard lock(state().mutex);
  return state().settings;
}

void set_print_settings(const PrintSettings& settings) {
  State& s = state();
  const std::lock_guard lock(s.mutex);
  s.settings = settings;
  for (PrintFile* file : s.open) {
    file->spooler().set_idle(settings.idle);
    file->set_language(settings.language);
  }
}

printers::JobSettings job_settings() {
  printers::JobSettings jobs;
  if (hb_cmdargARGC() > 0 && hb_cmdargARGV()[0] != nullptr) {
    const std::string_view program = hb_cmdargARGV()[0];
    const std::size_t slash = program.find_last_of('/');
    jobs.title = std::string(program.substr(slash == std::string_view::npos ? 0 : slash + 1));
  } else {
    jobs.title = "harbour";
  }
  jobs.language = print_settings().language;
  return jobs;
}

std::vector<std::string> take_print_failures() {
  const std::lock_guard lock(state().failures_mutex);
  std::vector<std::string> taken;
  taken.swap(state().failures);
  return taken;
}

void note_print_failure(const std::string& message) {
  std::fprintf(stderr, "surveyx: the printer: %s\n", message.c_str());
  const std::lock_guard lock(state().failures_mutex);
  state().failures.push_back(message);
}

}  // namespace harbour
