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
// What is sent and when is terminal::Painter's (terminal/painter.h), with
// the frame interval of the options. One Terminal at a time: a process has
// one terminal mode to give back.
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
#include "terminal/painter.h"

namespace terminal {

struct Options {
  int input = 0;   // the terminal's keys and replies
  int output = 1;  // where the screen goes
  std::chrono::milliseconds reply_timeout{1000};
  std::chrono::milliseconds frame_interval{100};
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
  void set_source(ScreenSource* source) { painter_->set_source(source); }
  // Sends the source's frame when it changed and its time has come.
  void update() { painter_->update(); }
  // Sends the source's frame when it changed, whatever the time.
  void flush() { painter_->flush(); }
  // Waits up to `timeout_ms` for key presses, sending a frame held back
  // when its time comes meanwhile, and appends their INKEY() codes.
  void poll_keys(std::vector<int>& codes, int timeout_ms);

  const Sent& sent() const { return painter_->sent(); }

 private:
  explicit Terminal(const Options& options);
  void write_all(std::string_view bytes);

  Options options_;
  std::optional<DeviceAttributes> attributes_;
  std::optional<Painter> painter_;  // made once the terminal has answered
  KeyDecoder keys_;
  std::vector<int> pending_keys_;  // typed while the terminal answered
  std::chrono::steady_clock::time_point key_held_since_{};
};

}  // namespace terminal
