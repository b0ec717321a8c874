// Checks on a window of a virtual screen (support/desktop.h): its place,
// its picture against a PNG of the screen it shows, keys typed into it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "support/cli.h"
#include "support/desktop.h"
#include "support/picture.h"
#include "support/xwd.h"

namespace testing_support {

// Waits until the file holds `text`.
inline bool wait_for_text(const std::filesystem::path& file, const std::string& text, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (slurp(file).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

inline Geometry window_geometry(const VirtualScreen& screen, unsigned long id) {
  std::istringstream lines(screen.tool("xdotool getwindowgeometry --shell " + std::to_string(id)).out);
  Geometry g;
  std::string line;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.width = value;
    if (key == "HEIGHT") g.height = value;
  }
  return g;
}

// Presses and releases a key in the window. Only the press is checked: the
// release finds no window when the press ended the program. xdotool types
// into the window that has the focus through the XTEST extension, as a
// keyboard would, so the press holds the key down in the server; the
// release goes the same way without naming the window, since a release
// sent to a window that has gone is never made, and the key held down
// would reach the next program's window as a press the moment it gets the
// focus. (A release of a key that is not down is dropped by the server.)
inline bool press_key(const VirtualScreen& screen, unsigned long id, const std::string& key) {
  const bool pressed = screen.tool("xdotool keydown --window " + std::to_string(id) + " " + key).status == 0;
  screen.tool("xdotool keyup " + key);
  return pressed;
}

inline XwdDecode screenshot(const VirtualScreen& screen) {
  const VirtualScreen::ToolRun shot = screen.tool("xwd -root -silent");
  if (shot.status != 0) return {{}, "xwd failed"};
  return decode_xwd(std::span(reinterpret_cast<const uint8_t*>(shot.out.data()), shot.out.size()));
}

// Whether the window at `g` in the screenshot shows the PNG's screen filling
// it. Each window pixel must have the colour of a screen pixel under it:
// nearest-neighbour scalers differ in where they put the edges of the
// blocks, so a pixel may come from the source column or row that either
// usual rule gives (floor(X * w / W) or floor((X + 0.5) * w / W)).
inline ::testing::AssertionResult shows_screen(const RgbPicture& shot, Geometry g, const DecodedPng& png) {
  if (g.x < 0 || g.y < 0 || g.x + g.width > shot.width || g.y + g.height > shot.height) {
    return ::testing::AssertionFailure() << "the window is not wholly on the screen";
  }
  auto colour = [&](int x, int y) { return png.palette[png.pixels[static_cast<std::size_t>(y) * png.width + x]]; };
  auto sources = [](int at, int window, int screen) {
    const int a = static_cast<int>(static_cast<long long>(at) * screen / window);
    const int b = static_cast<int>((2LL * at + 1) * screen / (2LL * window));
    return std::pair{a, std::min(b, screen - 1)};
  };
  long differ = 0;
  std::string first;
  for (int y = 0; y < g.height; ++y) {
    const auto [sy1, sy2] = sources(y, g.height, png.height);
    for (int x = 0; x < g.width; ++x) {
      const auto [sx1, sx2] = sources(x, g.width, png.width);
      const gfx::Rgb got = shot.at(g.x + x, g.y + y);
      if (got == colour(sx1, sy1) || got == colour(sx2, sy1) || got == colour(sx1, sy2) || got == colour(sx2, sy2)) {
        continue;
      }
      if (differ++ == 0) {
        std::ostringstream s;
        s << "window pixel (" << x << ", " << y << ") is " << int(got.r) << "," << int(got.g) << "," << int(got.b)
          << ", screen pixel (" << sx1 << ", " << sy1 << ") " << int(colour(sx1, sy1).r) << ","
          << int(colour(sx1, sy1).g) << "," << int(colour(sx1, sy1).b);
        first = s.str();
      }
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differ << " window pixels differ; " << first;
}

// Waits (up to 5 s) until the window shows the PNG's screen, and gives the
// window's place at the last look in `g`. A window shows a change within a
// refresh or so; the X server may refuse a screenshot taken while a window
// changes its size, and another is taken.
inline ::testing::AssertionResult comes_to_show_screen(const VirtualScreen& screen, unsigned long id,
                                                        const DecodedPng& png, Geometry& g) {
  using namespace std::chrono_literals;
  ::testing::AssertionResult same = ::testing::AssertionFailure() << "no screenshot";
  for (int attempt = 0; attempt < 100 && !same; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(50ms);
    g = window_geometry(screen, id);
    const XwdDecode shot = screenshot(screen);
    same = shot.error.empty() ? shows_screen(shot.picture, g, png) : ::testing::AssertionFailure() << shot.error;
  }
  return same;
}

}  // namespace testing_support
