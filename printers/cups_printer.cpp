#include "printers/cups_printer.h"

#ifdef SURVEYX_HAVE_CUPS

#include "cups/queue.h"

namespace printers {
namespace {

class CupsPrinter final : public Printer {
 public:
  CupsPrinter(std::string target, std::string queue, const JobSettings& settings)
      : target_(std::move(target)),
        queue_(std::move(queue), settings.title, ".",
               settings.language == Language::pcl ? cupsprint::format_pcl : cupsprint::format_escp) {}

  // The whole job is held until its end: a print queue takes a job whole,
  // and a job that cannot be sent is kept whole.
  dos::WriteResult write(std::span<const uint8_t> bytes) override { return {queue_.write(bytes), 0}; }
  std::optional<std::string> end_job() override { return queue_.end_job(); }
  const std::string& target() const override { return target_; }
  std::uint64_t bytes_taken() const override { return queue_.bytes_taken(); }
  int last_error() const override { return queue_.last_error(); }
  void set_language(Language language) override {
    queue_.set_plain_format(language == Language::pcl ? cupsprint::format_pcl : cupsprint::format_escp);
  }

 private:
  std::string target_;
  cupsprint::QueuePrinter queue_;
};

}  // namespace

std::unique_ptr<Printer> open_cups_printer(std::string_view target, const JobSettings& settings, std::string&) {
  std::string queue(target.substr(cups_prefix.size()));
  return std::make_unique<CupsPrinter>(std::string(target), std::move(queue), settings);
}

bool cups_default_reachable(std::string& why) { return cupsprint::default_destination_reachable(why); }

}  // namespace printers

#else

namespace printers {

std::unique_ptr<Printer> open_cups_printer(std::string_view target, const JobSettings&, std::string& error) {
  error = "'" + std::string(target) + "': this surveyx was built without libcups, so it cannot print to CUPS queues";
  return nullptr;
}

bool cups_default_reachable(std::string& why) {
  why = "this surveyx was built without libcups";
  return false;
}

}  // namespace printers

#endif
