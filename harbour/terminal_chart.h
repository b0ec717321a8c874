// The chart screen in the text terminal a Harbour program runs in, for a
// terminal driver that owns the terminal (GTSX in a terminal over GTTRM, or
// GTTRM itself under SX_WINDOW): while a chart mode is set, the package's
// chart screen as a DEC sixel picture at its own pixels (terminal::Painter),
// or, where the terminal draws no sixels, the one line of
// terminal::no_sixel_notice. The text screens stay the driver's to draw.
//
// The terminal is asked once, when this opens, for its primary device
// attributes (CSI c); the driver has it in raw mode by then. Keys typed
// while it answers are handed to Harbour's key buffer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "gfx/render.h"
#include "terminal/painter.h"

namespace harbour {

class TerminalChart final : public terminal::ScreenSource {
 public:
  // Asks the terminal on `in` and `out` (file descriptors) for its
  // attributes, waiting up to `reply_timeout` for the answer.
  TerminalChart(int in, int out, std::chrono::milliseconds reply_timeout);
  TerminalChart(const TerminalChart&) = delete;
  TerminalChart& operator=(const TerminalChart&) = delete;

  bool sixel() const { return painter_->sixel(); }
  // Whether the terminal shows the chart (or the notice) now, not the text.
  bool showing() const { return showing_; }

  // Shows the chart screen: its picture when it changed and its time has
  // come (`now`: whatever the time). The first one after the text goes at
  // once, on a cleared screen with the cursor hidden.
  void show(bool now = false);
  // The text screen is to come back: clears the terminal, which the driver
  // then draws whole.
  void leave();
  // Waits up to `ms` for a byte from the terminal (a key), sending a
  // picture held back when its time comes meanwhile.
  void wait(int ms);
  // What the terminal was sent for the chart screen: the picture, or the
  // one the notice stands for; nothing before the first.
  std::optional<gfx::Image> sent_picture() const;

  void write(std::string_view bytes) const;

  // terminal::ScreenSource, over the package's adapter.
  uint64_t generation() const override;
  terminal::Frame frame() override;

 private:
  int in_, out_;
  std::optional<terminal::Painter> painter_;
  bool showing_ = false;
  mutable const gfx::Adapter* seen_adapter_ = nullptr;
  mutable uint64_t seen_adapter_generation_ = 0;
  mutable uint64_t generation_ = 1;
};

}  // namespace harbour
