#include "cups/queue.h"

#include <utility>

namespace cupsprint {

QueuePrinter::QueuePrinter(std::string queue, std::string title, std::filesystem::path unsent_dir,
                           std::string_view plain_format)
    : queue_(std::move(queue)),
      title_(std::move(title)),
      unsent_dir_(std::move(unsent_dir)),
      plain_format_(plain_format) {}

std::size_t QueuePrinter::write(std::span<const std::uint8_t> bytes) {
  job_.insert(job_.end(), bytes.begin(), bytes.end());
  return bytes.size();
}

std::optional<std::string> QueuePrinter::end_job() {
  if (job_.empty()) return std::nullopt;
  std::vector<std::uint8_t> job;
  job.swap(job_);
  const SendResult sent = send_job(queue_, title_, job, plain_format_);
  if (sent.error == 0) {
    ++jobs_sent_;
    bytes_taken_ += job.size();
    last_error_ = 0;
    return std::nullopt;
  }
  last_error_ = sent.error;
  std::string message = sent.reason + " (error " + std::to_string(sent.error) + "); ";
  std::string save_error;
  // The format goes into the advice: CUPS's own typing knows a chart
  // print by its first bytes, but not a report that begins with text,
  // which it would send raw or as plain text. A raw queue prints it as it
  // is.
  if (auto path = save_unsent(job, unsent_dir_, save_error)) {
    unsent_.push_back(*path);
    const std::string format = sent.format.empty() ? std::string(document_format(job, plain_format_)) : sent.format;
    const std::string queue = queue_.empty() ? sent.queue : queue_;
    message += "the job (" + std::to_string(job.size()) + " bytes) is kept in " + path->string() +
               "; print it later with: lp" + (queue.empty() ? "" : " -d " + queue) +
               (format == format_raw ? std::string(" -o raw") : " -o document-format=" + format) + " " +
               path->string();
  } else {
    message += "the job could not be kept either: " + save_error;
  }
  return message;
}

}  // namespace cupsprint
