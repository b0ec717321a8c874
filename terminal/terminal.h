// A screen shown in the text terminal a program runs in (a local one, or
// one at the end of an SSH connection): text screens through the terminal,
// graphics screens as sixel pictures at their own pixels where the terminal
// draws sixels, and the keys typed there.
//
// The terminal is put in raw mode (no echo, no line editing; Ctrl-C still
// interrupts) while it shows the screen, and asked once for its primary
// device attributes (terminal/input.h) to learn whether it draws sixels.
// One that does not answer in time, or answers without them, is told a
// graphics screen in one line (`no_sixel_notice`) instead of a picture.
//
// What is shown comes from a ScreenSource, asked for a frame when its
// change counter moved, and never more often than `Options::frame_interval`
// for a picture, so that a screen drawn by many small steps is sent once a
// while and a slow line is not flooded; a frame held back goes at the next
// update or key poll after its time, or at flush(). A screen that did not
// change is not sent again. A text screen after a text screen of the same
// size sends only the cells that changed; a text screen after a picture or
// a notice is drawn whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/render.h"
#include "terminal/input.h"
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

struct Options {
  int input = 0;   // the terminal's keys and replies
  int output = 1;  // where the screen goes
  std::chrono::milliseconds reply_timeout{1000};
  std::chrono::milliseconds frame_interval{100};
};

// What the terminal was sent last.
struct Sent {
  enum class Kind : uint8_t { nothing, text, picture, notice } kind = Kind::nothing;
  Frame frame;  // the frame it showed (for the notice: the picture it stands for)
  std::size_t bytes = 0;  // of the last send
};

class Terminal {
 public:
  struct Opened {
    std::unique_ptr<Terminal> terminal;
    std::string error;  // why not: the input or output is not a terminal
  };
  // Takes over the terminal and asks it for its attributes. Keys typed
  // while it answers are kept for poll_keys().
  static Opened open(const Options& options);
  // Gives the terminal back as it was: its modes, the colours and cursor
  // reset, the cursor below what was shown.
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // What the terminal answered; nothing when it did not answer in time.
  const std::optional<DeviceAttributes>& attributes() const { return attributes_; }
  bool sixel() const { return attributes_ && attributes_->sixel(); }

  // The screen shown (null: none; it must outlive its use here).
  void set_source(ScreenSource* source) { source_ = source; }
  // Sends the source's frame when it changed and its time has come.
  void update();
  // Sends the source's frame when it changed, whatever the time.
  void flush();
  // Waits up to `timeout_ms` for key presses, sending a frame held back
  // when its time comes meanwhile, and appends their INKEY() codes.
  void poll_keys(std::vector<int>& codes, int timeout_ms);

  const Sent& sent() const { return sent_; }

 private:
  explicit Terminal(const Options& options);
  void send(Frame frame);
  void write_all(std::string_view bytes);
  std::chrono::steady_clock::time_point due() const;

  Options options_;
  std::optional<DeviceAttributes> attributes_;
  ScreenSource* source_ = nullptr;
  std::optional<uint64_t> sent_generation_;
  std::chrono::steady_clock::time_point sent_at_{};
  Sent sent_;
  KeyDecoder keys_;
  std::vector<int> pending_keys_;  // typed while the terminal answered
  std::chrono::steady_clock::time_point key_held_since_{};
};

}  // namespace terminal
