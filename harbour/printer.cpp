#include "harbour/printer.h"

#include <cerrno>
#include <string_view>

#include "harbour/print_file.h"
#include "hbapi.h"
#include "hbapifs.h"

namespace harbour {

HarbourPrinter::~HarbourPrinter() = default;

dos::WriteResult HarbourPrinter::write(std::span<const uint8_t> bytes) {
  if (spooler_) return spooler_->write(bytes);
  // Where SET PRINTER TO left no handle open, Harbour opens the print file
  // here, as its own printing would.
  PHB_FILE file = printer_handle();
  if (dos::PrinterDevice* device = printer_handle_device(file)) return device->write(bytes);
  if (file == nullptr) return {0, EBADF};
  const HB_SIZE written = hb_fileWrite(file, bytes.data(), bytes.size(), -1);
  if (written == 0 || written == static_cast<HB_SIZE>(-1)) {
    const int error = static_cast<int>(hb_fsOsError());
    return {0, error != 0 ? error : EIO};
  }
  return {static_cast<std::size_t>(written), 0};
}

std::optional<std::string> HarbourPrinter::end_job() {
  if (!spooler_) return std::nullopt;
  return spooler_->end_job();
}

std::string HarbourPrinter::set_target(std::string_view target, const printers::JobSettings& jobs,
                                       std::chrono::milliseconds idle) {
  std::unique_ptr<printers::Printer> next;
  if (!target.empty()) {
    printers::OpenedPrinter opened = printers::open_printer(target, jobs);
    if (!opened.printer) return opened.error;
    next = std::move(opened.printer);
  }
  spooler_.reset();
  chosen_ = std::move(next);
  if (chosen_) {
    spooler_ = std::make_unique<machine::PrintSpooler>(*chosen_, idle);
    spooler_->set_idle_report(&note_print_failure);
  }
  return "";
}

void HarbourPrinter::set_idle(std::chrono::milliseconds idle) {
  if (spooler_) spooler_->set_idle(idle);
}

void HarbourPrinter::set_language(printers::Language language) {
  if (spooler_) spooler_->while_still([&] { chosen_->set_language(language); });
}

}  // namespace harbour
