#include "printers/printer.h"

#include <cstdio>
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

// The system's printer: the CUPS default destination when a server has
// one, else the fallback file; chosen at the first write.
class SystemPrinter final : public Printer {
 public:
  SystemPrinter(const JobSettings& settings, std::string fallback)
      : settings_(settings), fallback_(std::move(fallback)), target_("the default printer") {}

  dos::WriteResult write(std::span<const uint8_t> bytes) override { return chosen().write(bytes); }
  std::optional<std::string> end_job() override { return chosen_ ? chosen_->end_job() : std::nullopt; }
  const std::string& target() const override { return chosen_ ? chosen_->target() : target_; }
  std::uint64_t bytes_taken() const override { return chosen_ ? chosen_->bytes_taken() : 0; }
  int last_error() const override { return chosen_ ? chosen_->last_error() : 0; }
  void set_language(Language language) override {
    settings_.language = language;
    if (chosen_) chosen_->set_language(language);
  }

 private:
  Printer& chosen() {
    if (chosen_) return *chosen_;
    std::string why;
    if (cups_default_reachable(why)) {
      std::string error;
      chosen_ = open_cups_printer(cups_prefix, settings_, error);
    }
    if (!chosen_) {
      // Once a process: every printer of the program falls back alike.
      static bool said = false;
      if (!said) {
        std::fprintf(stderr, "surveyx: %s; the printer is %s in the working directory\n", why.c_str(),
                     fallback_.c_str());
        said = true;
      }
      chosen_ = std::make_unique<PortPrinter>(fallback_);
    }
    return *chosen_;
  }

  JobSettings settings_;
  std::string fallback_;
  std::string target_;
  std::unique_ptr<Printer> chosen_;
};

}  // namespace

OpenedPrinter open_printer(std::string_view target, const JobSettings& settings) {
  if (target.empty()) return {nullptr, "no printer given (a file or device path, or cups:QUEUE)"};
  if (target.substr(0, cups_prefix.size()) == cups_prefix) {
    std::string error;
    std::unique_ptr<Printer> printer = open_cups_printer(target, settings, error);
    return {std::move(printer), error};
  }
  return {std::make_unique<PortPrinter>(std::string(target)), {}};
}

std::unique_ptr<Printer> open_system_printer(const JobSettings& settings, std::string fallback) {
  return std::make_unique<SystemPrinter>(settings, std::move(fallback));
}

}  // namespace printers
