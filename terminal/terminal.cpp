#include "terminal/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace terminal {

namespace {

using Clock = std::chrono::steady_clock;

// Cursor hidden, lines not wrapped at the right margin (a screen wider than
// the terminal is cut rather than scrolled).
constexpr std::string_view take_over = "\x1b[?25l\x1b[?7l";
constexpr std::string_view give_back = "\x1b[0m\x1b[?7h\x1b[?25h";

// The terminal's mode before it was taken over, for the signal handler
// that gives it back when the program is interrupted in raw mode.
termios saved_mode{};
int saved_fd = -1;
struct sigaction previous_int{}, previous_term{}, previous_hup{};

void restore_terminal() {
  if (saved_fd < 0) return;
  tcsetattr(saved_fd, TCSAFLUSH, &saved_mode);
  [[maybe_unused]] const ssize_t n = ::write(saved_fd, give_back.data(), give_back.size());
}

extern "C" void on_fatal_signal(int signal_number) {
  restore_terminal();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

Terminal::Opened Terminal::open(const Options& options) {
  if (!isatty(options.input) || !isatty(options.output)) {
    return {nullptr, "standard input and output are not a terminal"};
  }
  if (saved_fd >= 0) return {nullptr, "the terminal is already in use"};
  termios mode{};
  if (tcgetattr(options.input, &mode) != 0) return {nullptr, "cannot read the terminal's mode"};
  saved_mode = mode;
  saved_fd = options.input;
  // Raw but for ISIG: Ctrl-C still interrupts. Enter comes as CR (no ICRNL).
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  mode.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  tcsetattr(options.input, TCSANOW, &mode);
  struct sigaction on_signal{};
  on_signal.sa_handler = on_fatal_signal;
  sigemptyset(&on_signal.sa_mask);
  sigaction(SIGINT, &on_signal, &previous_int);
  sigaction(SIGTERM, &on_signal, &previous_term);
  sigaction(SIGHUP, &on_signal, &previous_hup);
  return {std::unique_ptr<Terminal>(new Terminal(options)), {}};
}

Terminal::Terminal(const Options& options) : options_(options) {
  write_all(take_over);
  write_all("\x1b[c");
  // The reply, with whatever keys were typed around it.
  std::string got;
  const auto until = Clock::now() + options_.reply_timeout;
  for (;;) {
    const ReplyScan scan = find_device_attributes(got);
    if (scan.found == ReplyScan::Found::whole) {
      attributes_ = scan.attributes;
      got.erase(scan.begin, scan.end - scan.begin);
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{options_.input, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(options_.input, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) break;
  }
  painter_.emplace([this](std::string_view bytes) { write_all(bytes); }, sixel(), options_.frame_interval);
  if (!got.empty()) keys_.feed(got, pending_keys_);
  if (keys_.holding()) key_held_since_ = Clock::now();
}

Terminal::~Terminal() {
  // Below the last text row shown; a picture leaves the cursor under it.
  std::string end(give_back);
  if (sent().kind == Sent::Kind::text) end += "\x1b[" + std::to_string(sent().frame.text.rows) + ";1H";
  end += "\r\n";
  write_all(end);
  tcsetattr(options_.input, TCSADRAIN, &saved_mode);
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
  sigaction(SIGHUP, &previous_hup, nullptr);
  saved_fd = -1;
}

void Terminal::write_all(std::string_view bytes) {
  // The write blocks while the terminal (or the connection to it) does not
  // take more: that is how a slow line slows the frames down.
  while (!bytes.empty()) {
    const ssize_t n = ::write(options_.output, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{options_.output, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;  // the terminal is gone; the run goes on without it
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Terminal::poll_keys(std::vector<int>& codes, int timeout_ms) {
  codes.insert(codes.end(), pending_keys_.begin(), pending_keys_.end());
  pending_keys_.clear();
  update();
  if (!codes.empty()) return;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    auto wait = until;
    if (const auto due = painter_->due(); due && *due < wait) wait = *due;
    // An Esc alone is the Esc key once no sequence follows it for 50 ms.
    if (keys_.holding() && key_held_since_ + std::chrono::milliseconds(50) < wait) {
      wait = key_held_since_ + std::chrono::milliseconds(50);
    }
    const auto left = std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(wait - Clock::now()).count());
    pollfd p{options_.input, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) > 0 && (p.revents & POLLIN)) {
      char buf[256];
      const ssize_t n = ::read(options_.input, buf, sizeof buf);
      if (n > 0) {
        const bool was_holding = keys_.holding();
        keys_.feed(std::string_view(buf, static_cast<std::size_t>(n)), codes);
        if (keys_.holding() && !was_holding) key_held_since_ = Clock::now();
      }
    }
    if (keys_.holding() && Clock::now() >= key_held_since_ + std::chrono::milliseconds(50)) keys_.flush(codes);
    update();
    if (!codes.empty() || Clock::now() >= until) return;
  }
}

}  // namespace terminal
