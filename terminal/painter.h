// What a terminal is sent for a screen, and when: the part of showing a
// screen in a terminal that does no input or output of its own, so that a
// host with its own terminal layer (its own key reading, its own writes)
// can use it as well as terminal::Terminal does.
//
// What is shown comes from a ScreenSource, asked for a frame when its
// change counter moved. A picture (a graphics mode) goes as a sixel picture
// from the top-left corner of a cleared screen, or, to a terminal without
// sixels, as the one line of `no_sixel_notice`, once however often the
// picture changes. A text screen after a text screen of the same size sends
// only the cells that changed; after anything else it is drawn whole on a
// cleared screen. A picture goes no more often than the frame interval, so
// that a screen drawn by many small steps is sent once a while and a slow
// line is not flooded; a frame held back goes at the next update() after
// its time (due() says when), or at flush(). A screen that did not change
// is not sent again.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "gfx/render.h"
#include "terminal/text_screen.h"

namespace terminal {

// What the terminal is to show: a picture (a graphics mode), or else text.
struct Frame {
  std::optional<gfx::Image> picture;
  TextScreen text;
};

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  // Changes whenever the frame would change.
  virtual uint64_t generation() const = 0;
  virtual Frame frame() = 0;
};

// The line a terminal without sixels shows in place of a graphics screen.
extern const std::string_view no_sixel_notice;

// What the terminal was sent last.
struct Sent {
  enum class Kind : uint8_t { nothing, text, picture, notice } kind = Kind::nothing;
  Frame frame;            // the frame it showed (for the notice: the picture it stands for)
  std::size_t bytes = 0;  // of the last send
};

class Painter {
 public:
  using Clock = std::chrono::steady_clock;
  // `write` takes each frame's bytes, whole.
  Painter(std::function<void(std::string_view)> write, bool sixel, std::chrono::milliseconds frame_interval);

  bool sixel() const { return sixel_; }
  // The screen shown (null: none; it must outlive its use here).
  void set_source(ScreenSource* source) { source_ = source; }
  // Sends the source's frame when it changed and its time has come.
  void update();
  // Sends the source's frame when it changed, whatever the time.
  void flush();
  // When a frame held back is to go; nothing when none is held back.
  std::optional<Clock::time_point> due() const;
  // The terminal's screen was changed by someone else: the next frame goes
  // whole, even when the source did not change.
  void invalidate();

  const Sent& sent() const { return sent_; }

 private:
  void send(Frame frame);
  Clock::time_point next_time() const;

  std::function<void(std::string_view)> write_;
  bool sixel_;
  std::chrono::milliseconds frame_interval_;
  ScreenSource* source_ = nullptr;
  std::optional<uint64_t> sent_generation_;
  Clock::time_point sent_at_{};
  Sent sent_;
};

}  // namespace terminal
