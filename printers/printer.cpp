#include "printers/printer.h"

#include <utility>

#include "dos/printer_port.h"
#include "printers/cups_printer.h"

namespace printers {
namespace {

// A file or a character device, through a printer port.
class PortPrinter final : public Printer {
 public:
  explicit PortPrinter(std::string target) : target_(std::move(target)), port_(target_) {}

  dos::WriteResult write(std::span<const uint8_t> bytes) override { return port_.write(bytes); }
  const std::string& target() const override { return target_; }
  std::uint64_t bytes_taken() const override { return port_.bytes_taken(); }
  int last_error() const override { return port_.last_error(); }

 private:
  std::string target_;
  dos::PrinterPort port_;
};

}  // namespace

OpenedPrinter open_printer(std::string_view target, std::string_view job_title) {
  if (target.empty()) return {nullptr, "no printer given (a file or device path, or cups:QUEUE)"};
  if (target.substr(0, cups_prefix.size()) == cups_prefix) {
    std::string error;
    std::unique_ptr<Printer> printer = open_cups_printer(target, job_title, error);
    return {std::move(printer), error};
  }
  return {std::make_unique<PortPrinter>(std::string(target)), {}};
}

}  // namespace printers
