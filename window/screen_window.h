// A desktop window (SDL2) that shows a screen source's picture as it
// changes and hands it the keys typed there.
//
// The picture follows window/layout.h: 4:3 at a whole multiple of the
// screen's width, centred, black around it, each screen pixel a block of
// window pixels in the picture's palette colours. The window starts at the
// largest such size the desktop holds and takes the size that fits a new
// screen width whenever it changes (unless it is maximised); the person may
// resize it freely.
//
// The picture is redrawn when the source's change counter moved, at most
// once a refresh of the desktop's display (60 times a second when the
// display does not say): from tick(), which the program calls between its
// steps, and from every poll, so a wait for a key always shows the screen
// as it is. Events are read at the same pace. Typed keys and a request to
// close go to the source as they are read (window/screen_source.h).
//
// SDL is loaded and started only by open() (window/sdl_api.h), so a program
// without a window never touches it nor the display; SDL's own SIGINT and
// SIGTERM handlers are left out, so Ctrl-C in the terminal still ends the
// program.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "window/layout.h"
#include "window/screen_source.h"

namespace window {

class ScreenWindow {
 public:
  struct Opened {
    std::unique_ptr<ScreenWindow> window;
    std::string error;  // what went wrong when there is no window
  };

  // A window on `source`, which must outlive it; shown at once. Fails when
  // SDL cannot be loaded or there is no display to open it on: neither
  // DISPLAY nor WAYLAND_DISPLAY is set (unless SDL_VIDEODRIVER names a
  // driver), or SDL cannot reach the display.
  static Opened open(ScreenSource& source);

  ~ScreenWindow();
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  // Reads the events that wait and, when `timeout_ms` is above 0 and no key
  // came with them, waits up to that long for a key or a request to close
  // (asleep, in the window system's event wait), showing a changed picture
  // meanwhile. A zero timeout (a key read that does not wait) reads events
  // only once a refresh. Gives whether a key or a close went to the source.
  bool poll(int timeout_ms);

  // Between steps: reads events and shows a changed picture, each at most
  // once a refresh.
  void tick();

  // Shows the picture as it is now.
  void show();

  // After the run: shows the last picture, says so in the title and waits
  // for a key press (modifier keys alone do not count) or for the window to
  // be closed. Keys typed before the call do not count.
  void wait_for_dismissal();

 private:
  struct Sdl;  // the SDL objects, in screen_window.cpp
  using Clock = std::chrono::steady_clock;

  ScreenWindow(ScreenSource& source, std::unique_ptr<Sdl> sdl);
  // Reads every event that waits, first waiting up to `timeout_ms` for one;
  // gives how many keys and close requests went to the source.
  int pump(int timeout_ms);
  void show_if_due();
  void fit_window_to(int screen_width);

  ScreenSource& source_;
  std::unique_ptr<Sdl> sdl_;
  Clock::duration refresh_;
  Clock::time_point last_pump_{};
  Clock::time_point last_show_{};
  uint64_t shown_generation_ = 0;
  bool redraw_ = true;  // the window lost its picture (exposed, resized)
  uint8_t swallow_text_ = 0;  // a letter just read with Ctrl or Alt, whose text may follow
  Size screen_size_;    // the screen the texture holds
  std::string title_suffix_;
  std::string title_;
};

}  // namespace window
