#include "harbour/terminal_chart.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "harbour/package.h"
#include "hbapigt.h"
#include "terminal/input.h"

namespace harbour {
namespace {

using Clock = std::chrono::steady_clock;

// Ten pictures a second at most: a chart drawn by many small commands goes
// as a few pictures, and a slow line is not flooded (the writes block while
// it does not take more).
constexpr std::chrono::milliseconds frame_interval{100};

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;  // the terminal is gone; the program goes on without it
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The reply to CSI c, read from `in`; what else came meanwhile (keys typed)
// is left in `other`.
std::optional<terminal::DeviceAttributes> ask_attributes(int in, int out, std::chrono::milliseconds timeout,
                                                         std::string& other) {
  write_all(out, "\x1b[c");
  const auto until = Clock::now() + timeout;
  for (;;) {
    const terminal::ReplyScan scan = terminal::find_device_attributes(other);
    if (scan.found == terminal::ReplyScan::Found::whole) {
      other.erase(scan.begin, scan.end - scan.begin);
      return scan.attributes;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{in, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n > 0) {
      other.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      return std::nullopt;
    }
  }
}

}  // namespace

TerminalChart::TerminalChart(int in, int out, std::chrono::milliseconds reply_timeout) : in_(in), out_(out) {
  std::string typed;
  const std::optional<terminal::DeviceAttributes> attributes = ask_attributes(in, out, reply_timeout, typed);
  painter_.emplace([this](std::string_view bytes) { write(bytes); }, attributes && attributes->sixel(), frame_interval);
  painter_->set_source(this);
  if (!typed.empty()) {
    terminal::KeyDecoder decoder;
    std::vector<int> codes;
    decoder.feed(typed, codes);
    decoder.flush(codes);
    for (const int code : codes) hb_inkeyPut(code);
  }
}

void TerminalChart::write(std::string_view bytes) const { write_all(out_, bytes); }

void TerminalChart::show(bool now) {
  if (!showing_) {
    showing_ = true;
    // The cursor would blink below the picture.
    write("\x1b[?25l");
    painter_->invalidate();
    now = true;
  }
  if (now) {
    painter_->flush();
  } else {
    painter_->update();
  }
}

void TerminalChart::leave() {
  if (!showing_) return;
  showing_ = false;
  painter_->invalidate();
  // Sixel pictures go with the erase.
  write("\x1b[0m\x1b[H\x1b[2J");
}

void TerminalChart::wait(int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  if (showing_) {
    if (const auto due = painter_->due(); due && *due < until) until = *due;
  }
  const auto left =
      std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
  pollfd p{in_, POLLIN, 0};
  ::poll(&p, 1, static_cast<int>(left));
  if (showing_) painter_->update();
}

std::optional<gfx::Image> TerminalChart::sent_picture() const {
  const terminal::Sent& sent = painter_->sent();
  if (sent.kind != terminal::Sent::Kind::picture && sent.kind != terminal::Sent::Kind::notice) return std::nullopt;
  return sent.frame.picture;
}

uint64_t TerminalChart::generation() const {
  // The package's adapter may be replaced (SX_MACHINE) between routine
  // calls: a new one is a change too.
  const gfx::Adapter& a = package_instance().adapter();
  if (&a != seen_adapter_ || a.generation() != seen_adapter_generation_) {
    seen_adapter_ = &a;
    seen_adapter_generation_ = a.generation();
    ++generation_;
  }
  return generation_;
}

terminal::Frame TerminalChart::frame() {
  terminal::Frame f;
  const gfx::Adapter& a = package_instance().adapter();
  // Only asked while a chart mode is set; a text mode shows as its look in
  // a picture all the same, never as text: that is the driver's to draw.
  f.picture = gfx::render_screen(a);
  return f;
}

}  // namespace harbour
