#include "dos/printer_capture.h"

#include <algorithm>

namespace dos {

WriteResult PrinterCapture::write(std::span<const uint8_t> bytes) {
  ++writes_;
  std::size_t take = bytes.size();
  if (write_limit_ != 0) take = std::min(take, write_limit_);
  if (capacity_) take = std::min(take, *capacity_ - std::min(*capacity_, bytes_.size()));
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
  if (take == 0 && !bytes.empty()) return {0, refusal_error_};
  return {take, 0};
}

std::optional<std::string> PrinterCapture::end_job() {
  job_ends_.push_back(bytes_.size());
  return std::nullopt;
}

}  // namespace dos
