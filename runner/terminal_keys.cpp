#include "runner/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace runner {
namespace {

class TerminalKeys final : public dos::KeySource {
 public:
  void poll(std::deque<int>& buffer, int timeout_ms) override {
    termios saved{};
    const bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (raw) {
      termios t = saved;
      t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl-C still ends the run
      t.c_cc[VMIN] = 0;
      t.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) > 0 && (fd.revents & POLLIN)) {
      unsigned char bytes[64];
      const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
      for (ssize_t i = 0; i < n; ++i) buffer.push_back(bytes[i]);
    }
    if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
};

}  // namespace

std::unique_ptr<dos::KeySource> make_terminal_keys() {
  if (!isatty(STDIN_FILENO)) return nullptr;
  return std::make_unique<TerminalKeys>();
}

}  // namespace runner
