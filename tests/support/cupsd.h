// A private CUPS server for the printing tests: its own ServerRoot, spool,
// cache, state and log directories in a temporary directory, listening
// only on a local domain socket there, with file devices allowed, the
// project's filter and MIME files in its search path, and a capture
// backend of the tests' own that copies each job it is given to a file.
// It is started by the constructor and stopped by the destructor; when it
// cannot start, skip_reason() says why. It writes only into its temporary
// directory, never through a link out of it, and takes nothing of an
// installed surveyx (filter or MIME files): the project's own come from the
// build.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// One job as the capture backend received it.
struct CapturedJob {
  std::string data;
  std::string title;
  std::string content_type;        // the format the job was given in
  std::string final_content_type;  // the format the printer was sent
};

class PrivateCupsd {
 public:
  // `project_files`: whether the server has the project's filter and MIME
  // files (a server without them stands for one surveyx was never
  // installed on).
  explicit PrivateCupsd(bool project_files = true);
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  bool running() const { return pid_ > 0; }
  // Why the server is not running; empty while it runs.
  const std::string& skip_reason() const { return reason_; }
  // What CUPS_SERVER must say to reach it: the path of its socket.
  std::string server() const { return (root_ / "cups.sock").string(); }
  const std::filesystem::path& root() const { return root_; }

  // Runs a shell command with CUPS_SERVER pointing at this server; gives
  // its exit status, and its output (standard output and error) in `output`.
  int run(const std::string& command, std::string* output = nullptr) const;

  // A queue whose jobs the capture backend keeps: raw (no driver) when
  // `ppd` is empty, else with that PPD's driver. Gives an error or "".
  std::string add_queue(const std::string& name, const std::string& ppd = "", const std::string& options = "") const;
  // Waits for the n-th job (1-based, in the order the backend finished
  // them) of a queue.
  std::optional<CapturedJob> wait_for_job(const std::string& queue, int n,
                                          std::chrono::seconds timeout = std::chrono::seconds(30)) const;
  // The number of jobs the queue's backend has finished.
  int jobs_captured(const std::string& queue) const;
  // Waits until the server holds no job of the queue that has not completed
  // (every job it was given has been through the backend, or failed), so
  // that jobs_captured() then counts every job that will ever come. Gives
  // false when jobs are still there at the deadline.
  bool wait_until_idle(const std::string& queue, std::chrono::seconds timeout = std::chrono::seconds(30)) const;

  // Stops the server now (also done by the destructor).
  void stop();

 private:
  std::string start();

  bool project_files_ = true;
  std::filesystem::path root_;
  pid_t pid_ = -1;
  std::string reason_;
};

}  // namespace testing_support
