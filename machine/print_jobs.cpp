#include "machine/print_jobs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace machine {

std::optional<std::chrono::milliseconds> parse_print_idle(std::string_view seconds) {
  double value = 0;
  const auto [end, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
  if (seconds.empty() || ec != std::errc() || end != seconds.data() + seconds.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0 || value > 86400) return std::nullopt;
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(value * 1000)));
}

std::chrono::milliseconds print_idle_from_environment(std::string& error) {
  error.clear();
  const char* text = std::getenv("SURVEYX_PRINT_IDLE");
  if (text == nullptr || *text == '\0') return default_print_idle;
  if (auto idle = parse_print_idle(text)) return *idle;
  error = "SURVEYX_PRINT_IDLE='" + std::string(text) + "' is not a number of seconds from 0 to 86400";
  return default_print_idle;
}

PrintSpooler::PrintSpooler(dos::PrinterDevice& printer, std::chrono::milliseconds idle)
    : printer_(printer), idle_(idle) {}

PrintSpooler::~PrintSpooler() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

dos::WriteResult PrintSpooler::write(std::span<const uint8_t> bytes) {
  std::unique_lock lock(mutex_);
  const dos::WriteResult result = printer_.write(bytes);
  if (result.written > 0) {
    pending_ = true;
    last_write_ = std::chrono::steady_clock::now();
    if (idle_.count() > 0 && !thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  lock.unlock();
  wake_.notify_all();
  return result;
}

std::optional<std::string> PrintSpooler::end_job() {
  const std::lock_guard lock(mutex_);
  pending_ = false;
  return printer_.end_job();
}

void PrintSpooler::set_idle(std::chrono::milliseconds idle) {
  {
    const std::lock_guard lock(mutex_);
    idle_ = idle;
    if (idle_.count() > 0 && pending_ && !thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_all();
}

void PrintSpooler::while_still(const std::function<void()>& change) {
  const std::lock_guard lock(mutex_);
  change();
}

std::chrono::milliseconds PrintSpooler::idle() const {
  const std::lock_guard lock(mutex_);
  return idle_;
}

void PrintSpooler::set_idle_report(std::function<void(const std::string&)> report) {
  const std::lock_guard lock(mutex_);
  report_ = std::move(report);
}

std::vector<std::string> PrintSpooler::take_idle_failures() {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> taken;
  taken.swap(failures_);
  return taken;
}

void PrintSpooler::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!pending_ || idle_.count() <= 0) {
      wake_.wait(lock);
      continue;
    }
    const auto due = last_write_ + idle_;
    if (std::chrono::steady_clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    pending_ = false;
    // Under the lock: a write that comes meanwhile waits for the job to
    // be handed on, and belongs to the next one.
    if (auto error = printer_.end_job()) {
      if (report_) {
        report_(*error);
      } else {
        failures_.push_back(*error);
      }
    }
  }
}

}  // namespace machine
