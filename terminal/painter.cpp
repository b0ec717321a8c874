#include "terminal/painter.h"

#include <string>

#include "terminal/sixel.h"

namespace terminal {

const std::string_view no_sixel_notice =
    "This terminal cannot show the chart. Terminals that can: xterm -ti vt340, mlterm, foot, WezTerm, "
    "Windows Terminal, iTerm2, Konsole.";

namespace {
// Colours reset, the cursor home, the screen (sixel pictures included)
// erased.
constexpr std::string_view clear_screen = "\x1b[0m\x1b[H\x1b[2J";
}  // namespace

Painter::Painter(std::function<void(std::string_view)> write, bool sixel, std::chrono::milliseconds frame_interval)
    : write_(std::move(write)), sixel_(sixel), frame_interval_(frame_interval) {}

Painter::Clock::time_point Painter::next_time() const {
  // Text is small and goes at once; a picture waits its interval after the
  // last picture.
  if (sent_.kind != Sent::Kind::picture) return sent_at_;
  return sent_at_ + frame_interval_;
}

std::optional<Painter::Clock::time_point> Painter::due() const {
  if (source_ == nullptr || sent_generation_ == source_->generation()) return std::nullopt;
  return next_time();
}

void Painter::update() {
  if (source_ == nullptr || sent_generation_ == source_->generation()) return;
  if (Clock::now() < next_time()) return;
  flush();
}

void Painter::flush() {
  if (source_ == nullptr) return;
  const uint64_t generation = source_->generation();
  if (sent_generation_ == generation) return;
  send(source_->frame());
  sent_generation_ = generation;
}

void Painter::invalidate() {
  sent_generation_.reset();
  sent_.kind = Sent::Kind::nothing;
}

void Painter::send(Frame frame) {
  std::string out;
  Sent::Kind kind;
  if (frame.picture) {
    out = clear_screen;
    if (sixel_) {
      kind = Sent::Kind::picture;
      append_sixel(*frame.picture, out);
    } else {
      kind = Sent::Kind::notice;
      if (sent_.kind == Sent::Kind::notice) {
        sent_.frame = std::move(frame);
        return;
      }
      // One line, wrapped where the terminal is narrower than it.
      out += "\x1b[?7h";
      out += no_sixel_notice;
      out += "\x1b[?7l";
    }
  } else {
    kind = Sent::Kind::text;
    const TextScreen* before = sent_.kind == Sent::Kind::text ? &sent_.frame.text : nullptr;
    if (before == nullptr) out = clear_screen;
    append_text_screen(frame.text, before, out);
  }
  write_(out);
  sent_.kind = kind;
  sent_.frame = std::move(frame);
  sent_.bytes = out.size();
  sent_at_ = Clock::now();
}

}  // namespace terminal
