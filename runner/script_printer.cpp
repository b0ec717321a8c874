#include "runner/script_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "dos/dos.h"
#include "machine/printer_names.h"
#include "runner/script_error.h"

namespace runner {

bool plain_file_name(std::string_view name) {
  return !name.empty() && name.size() <= 128 && name[0] != '.' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
         });
}

ScriptPrinter::ScriptPrinter(dos::FileTable& files, std::filesystem::path output_dir)
    : files_(files), output_dir_(std::move(output_dir)) {}

ScriptPrinter::~ScriptPrinter() { reset_printer(); }

void ScriptPrinter::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A DOS write takes at most 65,535 bytes; a longer string goes in parts.
    const auto count = static_cast<uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFFF));
    uint16_t written = 0;
    const int16_t error =
        files_.write(dos_printer_handle, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), count), written);
    if (written == 0) {
      throw ScriptError("the printer takes no more: " + std::string(std::strerror(error != 0 ? error : ENOSPC)) +
                        " (error " + std::to_string(error) + ")");
    }
    bytes.remove_prefix(written);
  }
}

namespace {
int add_column(int column, std::size_t bytes) {
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(column) + bytes, INT_MAX));
}
}  // namespace

void ScriptPrinter::new_line(std::string_view text) {
  std::string bytes = "\r\n";
  bytes += text;
  send(bytes);
  if (prow_ < INT_MAX) ++prow_;
  pcol_ = add_column(0, text.size());
}

void ScriptPrinter::same_line(std::string_view text) {
  send(text);
  pcol_ = add_column(pcol_, text.size());
}

void ScriptPrinter::eject() {
  send("\f");
  prow_ = 0;
  pcol_ = 0;
}

void ScriptPrinter::set_printer_to(const std::string& given, bool additive) {
  // DOS's names for the printer port: the application means the printer
  // itself, not a file of that name. There is one printer here, the run's.
  if (machine::dos_printer_name(given)) {
    reset_printer();
    return;
  }
  if (!plain_file_name(given)) {
    throw ScriptError("SET PRINTER TO: '" + given +
                      "' is not a plain file name (letters, digits, '.', '_', '-'); it is written into the "
                      "directory of -o");
  }
  std::string name = given;
  if (name.find('.') == std::string::npos) name += ".prn";
  const std::filesystem::path path = output_dir_ / name;
  // Without ADDITIVE the file starts empty at once, as the run time
  // created it at SET PRINTER TO; with it, it is made when missing.
  // A link there is not followed: the script may write only into the
  // directory of -o, and a link could send (and empty) a file anywhere. The
  // port keeps the descriptor opened here, so nothing swapped in under the
  // name later is written either.
  int fd;
  do {
    fd = ::open(path.c_str(),
                O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_APPEND | (additive ? 0 : O_TRUNC), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == ELOOP) {
    throw ScriptError("SET PRINTER TO: '" + path.string() + "' is a symbolic link; it is not followed");
  }
  if (fd < 0) throw ScriptError("SET PRINTER TO: cannot write '" + path.string() + "': " + std::strerror(errno));
  auto file = std::make_unique<dos::PrinterPort>(path, fd);
  dos::PrinterDevice* replaced = files_.attach_printer(file.get());
  if (!file_) device_before_file_ = replaced;
  file_ = std::move(file);
}

void ScriptPrinter::reset_printer() {
  if (!file_) return;
  files_.attach_printer(device_before_file_);
  file_.reset();
  device_before_file_ = nullptr;
}

void ScriptPrinter::end_run() {
  reset_printer();
  printer_on_ = false;
  console_on_ = true;
  prow_ = 0;
  pcol_ = 0;
}

}  // namespace runner
