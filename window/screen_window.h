// A desktop window (SDL2) that shows the emulated screen as it changes and
// is the keyboard the person types on.
//
// The picture follows window/layout.h: 4:3 at a whole multiple of the
// screen's width, centred, black around it, each screen pixel a block of
// window pixels in the adapter's palette colours. The window starts at the
// largest such size the desktop holds and takes the size that fits the new
// mode whenever the mode changes (unless it is maximised); the person may
// resize it freely.
//
// The screen is redrawn when it has changed, at most once a refresh of the
// desktop's display (60 times a second when the display does not say): from
// tick(), which the script calls between statements, and from every poll
// for keys, so a wait for a key always shows the screen as it is. Events are
// read at the same pace. Typed keys collect in the window until the key
// buffer polls it (window/keys.h has their codes).
//
// Once the window has been closed, tick() and poll() raise
// dos::ConsoleClosed.
//
// SDL is started only by open(), so a run without a window never touches
// the display; SDL's own SIGINT and SIGTERM handlers are left out, so
// Ctrl-C in the terminal still ends the program.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "dos/keyboard.h"
#include "gfx/adapter.h"
#include "window/layout.h"

namespace window {

class ScreenWindow final : public dos::KeySource {
 public:
  struct Opened {
    std::unique_ptr<ScreenWindow> window;
    std::string error;  // what went wrong when there is no window
  };

  // A window on `adapter`'s screen, which must outlive it; shown at once.
  // Fails when there is no display to open it on: neither DISPLAY nor
  // WAYLAND_DISPLAY is set (unless SDL_VIDEODRIVER names a driver), or SDL
  // cannot reach the display.
  static Opened open(const gfx::Adapter& adapter);

  ~ScreenWindow() override;
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  // dos::KeySource: the keys typed since the last poll. A zero timeout (a
  // key read that does not wait) reads events only once a refresh.
  void poll(std::deque<int>& buffer, int timeout_ms) override;

  // Between statements: reads events and shows a changed screen, each at
  // most once a refresh.
  void tick();

  // Shows the screen as it is now.
  void show();

  // After the run: shows the last screen, says so in the title and waits
  // for a key press (modifier keys alone do not count) or for the window to
  // be closed. Keys typed before the call do not count.
  void wait_for_dismissal();

 private:
  struct Sdl;  // the SDL objects, in screen_window.cpp
  using Clock = std::chrono::steady_clock;

  ScreenWindow(const gfx::Adapter& adapter, std::unique_ptr<Sdl> sdl);
  // Reads every event that waits, first waiting up to `timeout_ms` for one.
  void pump(int timeout_ms);
  void show_if_due();
  void fit_window_to(int screen_width);

  const gfx::Adapter& adapter_;
  std::unique_ptr<Sdl> sdl_;
  std::deque<int> typed_;
  Clock::duration refresh_;
  Clock::time_point last_pump_{};
  Clock::time_point last_show_{};
  uint64_t shown_generation_ = 0;
  bool redraw_ = true;  // the window lost its picture (exposed, resized)
  Size screen_size_;    // the screen the texture holds
  std::string title_suffix_;
  std::string title_;
};

}  // namespace window
