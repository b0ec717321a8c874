// Print jobs on a CUPS queue, through libcups: the server is the one libcups
// is pointed at (CUPS_SERVER, client.conf), the queue one of its
// destinations or its default one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cupsprint {

// The document formats of printer data. PCL has its registered type; ESC/P
// has none, so it gets one of its own, which the surveyxtopdf filter's
// MIME files make known to CUPS.
inline constexpr std::string_view format_pcl = "application/vnd.hp-PCL";
inline constexpr std::string_view format_escp = "application/vnd.surveyx-escp";

// CUPS's type of data sent to the printer as it is, which every server
// knows (no filter, no MIME file of ours needed).
inline constexpr std::string_view format_raw = "application/vnd.cups-raw";

// The format of a job's data, by the language the print preview reads in
// it: ESC/P or PCL as detected, and `plain_format` (format_escp or
// format_pcl, the application's printer language) for data that holds no
// printer command at all (no ESC), which either printer prints as text.
std::string_view document_format(std::span<const std::uint8_t> data, std::string_view plain_format = format_escp);

// Whether the server libcups is pointed at can be reached and has a
// default destination; when not, `why` says so, in words.
bool default_destination_reachable(std::string& why);

// How sending a job went: 0 and the job's id, or the errno number of the
// failure (111 when the server refuses the connection, 2 for a queue that
// does not exist, 13 for a queue that refuses jobs) and why, in words.
struct SendResult {
  int error = 0;
  std::string reason;
  int job_id = 0;
  // The queue the job went to, or was meant for, and the format it was
  // given in (format_raw for a raw queue).
  std::string queue;
  std::string format;
};

// Sends `data` as one job to `queue` (empty: the server's default
// destination) with its title: cupsCreateJob, cupsStartDocument,
// cupsWriteRequestData, cupsFinishDocument. A job that fails after it was
// created is cancelled, so that no half job prints. A raw queue (one with
// no driver, a printer that takes the data as it is) gets it as
// format_raw, or in the detected format when its document-format-supported
// lacks that; any other queue in the detected format, which surveyx's
// filter prints.
SendResult send_job(std::string_view queue, std::string_view title, std::span<const std::uint8_t> data,
                    std::string_view plain_format = format_escp);

// Writes a job that could not be sent to `dir`/surveyx-unsent-N.prn, with the
// lowest N from 1 whose file does not exist yet (an existing one is never
// overwritten). Gives its path, or nothing when it cannot be written, with
// the reason in `error`.
std::optional<std::filesystem::path> save_unsent(std::span<const std::uint8_t> data, const std::filesystem::path& dir,
                                                 std::string& error);

// A printer that is a CUPS queue: it keeps the bytes of a job until the job
// ends and then sends them as one job. A job that cannot be sent is saved
// as an unsent file in the working directory.
class QueuePrinter {
 public:
  // `queue`: the name after "cups:", empty for the default destination;
  // `title`: the title of its jobs; `plain_format`: the format of a job
  // with no printer command in it (document_format).
  QueuePrinter(std::string queue, std::string title, std::filesystem::path unsent_dir = ".",
               std::string_view plain_format = format_escp);

  // The format of jobs with no printer command from now on.
  void set_plain_format(std::string_view plain_format) { plain_format_ = plain_format; }

  // Takes all the bytes: they are sent at the job's end.
  std::size_t write(std::span<const std::uint8_t> bytes);

  // Sends the job; nothing when it went, or the message of the failure
  // (the reason, the errno number, the unsent file). last_error() then
  // gives the errno number.
  std::optional<std::string> end_job();

  const std::string& queue() const { return queue_; }
  int last_error() const { return last_error_; }
  // Bytes of the jobs the queue took.
  std::uint64_t bytes_taken() const { return bytes_taken_; }
  int jobs_sent() const { return jobs_sent_; }
  const std::vector<std::filesystem::path>& unsent() const { return unsent_; }

 private:
  std::string queue_;
  std::string title_;
  std::filesystem::path unsent_dir_;
  std::string plain_format_;
  std::vector<std::uint8_t> job_;
  int last_error_ = 0;
  std::uint64_t bytes_taken_ = 0;
  int jobs_sent_ = 0;
  std::vector<std::filesystem::path> unsent_;
};

}  // namespace cupsprint
