#include "harbour/printer.h"

#include <cerrno>
#include <string_view>

#include "hbapi.h"
#include "hbapifs.h"
#include "hbset.h"
#include "machine/printer_names.h"

namespace harbour {
namespace {

// The print file setting names no printer the application chose: Harbour's
// default, or a DOS printer name (machine/printer_names.h).
bool is_harbour_default(const char* setting) {
  return machine::harbour_default_printer(setting != nullptr ? std::string_view(setting) : std::string_view());
}

}  // namespace

HarbourPrinter::HarbourPrinter() : default_printer_(printers::open_printer("printer.prn").printer) {}

dos::WriteResult HarbourPrinter::write(std::span<const uint8_t> bytes) {
  if (chosen_) {
    default_used_ = true;
    return chosen_->write(bytes);
  }
  if (is_harbour_default(hb_setGetCPtr(HB_SET_PRINTFILE))) {
    default_used_ = true;
    return default_printer_->write(bytes);
  }
  // Where SET PRINTER TO left no handle open, Harbour opens the print file
  // here, as its own printing would.
  PHB_FILE file = hb_setGetPrinterHandle(HB_SET_PRN_ANY);
  if (file == nullptr) return {0, EBADF};
  const HB_SIZE written = hb_fileWrite(file, bytes.data(), bytes.size(), -1);
  if (written == 0 || written == static_cast<HB_SIZE>(-1)) {
    const int error = static_cast<int>(hb_fsOsError());
    return {0, error != 0 ? error : EIO};
  }
  return {static_cast<std::size_t>(written), 0};
}

std::optional<std::string> HarbourPrinter::end_job() {
  if (!default_used_) return std::nullopt;
  default_used_ = false;
  return chosen_ ? chosen_->end_job() : default_printer_->end_job();
}

std::string HarbourPrinter::set_target(std::string_view target, std::string_view job_title) {
  std::unique_ptr<printers::Printer> next;
  if (!target.empty()) {
    printers::OpenedPrinter opened = printers::open_printer(target, job_title);
    if (!opened.printer) return opened.error;
    next = std::move(opened.printer);
  }
  chosen_ = std::move(next);
  default_used_ = false;
  return "";
}

}  // namespace harbour
