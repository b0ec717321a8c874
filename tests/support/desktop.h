// A desktop for the window tests: a virtual X server (Xvfb) of its own,
// programs started on it in the background, and the X tools a person's
// desktop would stand in for (xdotool to find windows and type, xwd to take
// a screenshot).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Whether `program` is found on PATH.
bool on_path(const std::string& program);

// A program running in the background with standard input from /dev/null
// and its output in files; killed when it is still running at the end.
class ChildProcess {
 public:
  // `environment`: NAME=VALUE entries that replace or add to the test's
  // own, and bare NAMEs that are removed from it.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::filesystem::path& out, const std::filesystem::path& err);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The exit status once the program has ended (-1 for a signal), waiting
  // up to `timeout`; nothing while it still runs.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

class VirtualScreen {
 public:
  // Starts Xvfb with one screen of that size, 24-bit colour, on a display
  // number the server picks itself among the free ones (-displayfd), and
  // waits until it takes connections. The server does not reset when its
  // last client leaves (-noreset), so a client connecting then is not cut off.
  VirtualScreen(int width, int height);
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }  // ":N"

  struct ToolRun {
    int status = -1;
    std::string out;
  };
  // Runs a shell command line with DISPLAY set to this screen; gives its
  // exit status and standard output.
  ToolRun tool(const std::string& command) const;

  // The id of the first window whose name starts with `name_prefix`, as
  // soon as there is one within `timeout`.
  std::optional<unsigned long> find_window(const std::string& name_prefix, std::chrono::milliseconds timeout) const;
  std::string window_name(unsigned long id) const;

  // Asks the window to close, as a window manager does when the close
  // button of its frame is pressed: the WM_DELETE_WINDOW message of the
  // window manager protocols. (There is no window manager on this screen,
  // and `xdotool windowclose` destroys the window instead of asking it.)
  // False also when there is no such window (any more).
  bool ask_to_close(unsigned long id) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace testing_support
