#include "support/desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/stop_child.h"

#ifdef SURVEYX_HAVE_WINDOW
#include <X11/Xlib.h>
#endif

extern char** environ;

namespace testing_support {
namespace {

#ifdef SURVEYX_HAVE_WINDOW
// Xlib's own handler of an error reply ends the process; a request about a
// window that has just gone is an answer here, not a reason to stop.
int x_error_code = 0;
int note_x_error(Display*, XErrorEvent* e) {
  x_error_code = e->error_code;
  return 0;
}
class XErrorTrap {
 public:
  XErrorTrap() : previous_(XSetErrorHandler(note_x_error)) { x_error_code = 0; }
  ~XErrorTrap() { XSetErrorHandler(previous_); }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  bool caught() const { return x_error_code != 0; }

 private:
  XErrorHandler previous_;
};
#endif

int decode_status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string dirs = path;
  std::size_t at = 0;
  while (at <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, end - at)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::filesystem::path& out, const std::filesystem::path& err) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environment_with(environment);
  std::vector<char*> c_args = c_strings(args), c_env = c_strings(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawnp(&pid_, c_args[0], &actions, nullptr, c_args.data(), c_env.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0 || status_) return status_;
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      status_ = decode_status(raw);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

VirtualScreen::VirtualScreen(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "no pipe";
    return;
  }
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // The server writes its display number to this descriptor once it takes
  // connections.
  constexpr int display_fd = 9;
  // -noreset: by default an X server resets itself when its last client
  // leaves, and the reset closes every connection still in its setup
  // handshake, which does not count as a client yet. The tests look for
  // windows with a new xdotool process every few milliseconds while the
  // program under test connects; when an xdotool leaves just as the
  // program's XOpenDisplay is half done, the program is told the display
  // cannot be opened.
  std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(display_fd), "-noreset", "-screen", "0",
                                   std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"};
  std::vector<char*> c_args = c_strings(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], display_fd);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, c_args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(fds[0]);
    error_ = "cannot start Xvfb";
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number.substr(0, number.find('\n'));
}

VirtualScreen::~VirtualScreen() { stop_child(pid_, std::chrono::seconds(2)); }

VirtualScreen::ToolRun VirtualScreen::tool(const std::string& command) const {
  ToolRun run;
  const std::string line = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
  std::FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
  run.status = decode_status(pclose(pipe));
  return run;
}

std::optional<unsigned long> VirtualScreen::find_window(const std::string& name_prefix,
                                                        std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const ToolRun found = tool("xdotool search --name '^" + name_prefix + "'");
    if (found.status == 0 && !found.out.empty()) return std::stoul(found.out);
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string VirtualScreen::window_name(unsigned long id) const {
  std::string name = tool("xdotool getwindowname " + std::to_string(id)).out;
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

bool VirtualScreen::ask_to_close(unsigned long id) const {
#ifdef SURVEYX_HAVE_WINDOW
  Display* d = XOpenDisplay(display_.c_str());
  if (d == nullptr) return false;
  const XErrorTrap trap;
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, id, False, NoEventMask, &e) != 0;
  XSync(d, False);
  XCloseDisplay(d);
  return sent && !trap.caught();
#else
  (void)id;
  return false;
#endif
}

}  // namespace testing_support
