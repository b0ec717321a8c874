#include "machine/print_jobs.h"

#include "entry/cfuncz.h"

namespace machine {

bool is_chart_print(entry::RoutineFn routine, std::optional<int16_t> code) {
  static const entry::Routine* const cfuncz = entry::find_routine("CFUNCZ");
  return cfuncz != nullptr && routine == cfuncz->fn && code == int16_t{CHART_PRINT};
}

RoutineJob::RoutineJob(dos::FileTable& files, bool chart_print)
    : files_(files), chart_print_(chart_print), pending_before_(files.printed_since_job_end()) {}

std::optional<std::string> RoutineJob::begin() {
  if (!chart_print_) return std::nullopt;
  return files_.end_printer_job();
}

std::optional<std::string> RoutineJob::end() {
  if (chart_print_ || (!pending_before_ && files_.printed_since_job_end())) return files_.end_printer_job();
  return std::nullopt;
}

}  // namespace machine
