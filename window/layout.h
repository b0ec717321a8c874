// Where the emulated screen goes in a window, and what the window says of
// it.
//
// A DOS monitor shows every mode on the same 4:3 tube, so a screen of 200,
// 350, 400 or 480 lines fills the same picture: the pixels of the 640x350
// modes are taller than wide. The window shows the picture 4:3 at a whole
// multiple of the screen's width (640x480, 1280x960 for a 640-pixel-wide
// screen; 720x540, 1440x1080 for the 720-pixel-wide ones), so that every
// column of the screen becomes the same number of window columns.
#pragma once

#include <string>

#include "gfx/adapter.h"

namespace window {

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The 4:3 picture of a screen `screen_width` pixels wide, at the largest
// whole multiple of that width that fits in `area`. When not even one
// multiple fits, the largest 4:3 picture that does.
Size picture_size(int screen_width, Size area);

// The picture in a window (or drawing area) of that size: picture_size,
// centred; the rest of the window is black, as a monitor's border.
Rect picture_rect(int screen_width, Size window);

// The window's title: the adapter, the mode and how it shows, as
// "surveyx — VGA mode 18, 640x480, 16 colours" or
// "surveyx — VGA mode 3, 80x25 text, 16 colours".
std::string window_title(const gfx::Adapter& adapter);

}  // namespace window
