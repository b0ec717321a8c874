#include "support/xterm.h"

#include <algorithm>
#include <sstream>
#include <thread>
#include <vector>

#include "support/window_checks.h"

namespace testing_support {

using namespace std::chrono_literals;

::testing::AssertionResult shows_picture(const RgbPicture& shot, const DecodedPng& png) {
  if (shot.width < png.width || shot.height < png.height) return ::testing::AssertionFailure() << "screenshot too small";
  auto distance = [](gfx::Rgb a, gfx::Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
  };
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const gfx::Rgb want = png.palette[png.pixels[static_cast<std::size_t>(y) * png.width + x]];
      const gfx::Rgb got = shot.at(x, y);
      bool ok = distance(want, got) <= 2;
      for (const gfx::Rgb& other : png.palette) {
        if (!(other == want) && distance(other, got) <= distance(want, got)) ok = false;
      }
      if (!ok && wrong++ == 0) {
        first << "pixel " << x << "," << y << " is " << int(got.r) << "," << int(got.g) << "," << int(got.b)
              << ", not " << int(want.r) << "," << int(want.g) << "," << int(want.b);
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ; first: " << first.str();
}

void XtermTest::SetUp() {
  if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  if (!on_path("xterm")) GTEST_SKIP() << "xterm is not installed (Debian package xterm)";
  for (const char* tool : {"xdotool", "xwd"}) ASSERT_TRUE(on_path(tool)) << tool << " is not installed";
  screen_.emplace(1024, 768);
  if (!screen_->ok()) GTEST_SKIP() << "cannot start Xvfb: " << screen_->error();
}

void XtermTest::start_in_xterm(const std::string& terminal_id, const std::string& command) {
  const std::string line = "cd " + shell_quote(dir_.path().string()) + " && env -u DISPLAY " + command +
                           "; echo $? > status; exec sleep 600";
  const std::vector<std::string> argv = {
      "xterm", "-ti", terminal_id, "-b", "0", "-bw", "0", "-geometry", "110x40+0+0",
      "-xrm", "XTerm*decTerminalID: " + terminal_id, "-xrm", "XTerm*numColorRegisters: 256",
      "-xrm", "XTerm*printerCommand: cat > " + shell_quote((dir_ / "screen.txt").string()),
      "-xrm", "XTerm*printAttributes: 0", "-xrm", "XTerm.VT100.translations: #override <Key>F12: print()",
      "-e", "sh", "-c", line};
  // In UTF-8, as terminals are set up today.
  xterm_.emplace(argv, std::vector<std::string>{"DISPLAY=" + screen_->display(), "WAYLAND_DISPLAY", "LC_ALL=C.UTF-8"},
                 dir_ / "xterm.out", dir_ / "xterm.err");
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!window_ && std::chrono::steady_clock::now() < until) {
    const VirtualScreen::ToolRun found = screen_->tool("xdotool search --class xterm");
    if (found.status == 0 && !found.out.empty()) window_ = std::stoul(found.out);
    else std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(window_) << "xterm did not start: " << slurp(dir_ / "xterm.err");
  // The keyboard's input goes to the terminal (there is no window manager
  // to give it the focus), and xdotool's keys come through XTEST, as a
  // keyboard's do: xterm ignores key events sent to it by other clients.
  screen_->tool("xdotool windowfocus --sync " + std::to_string(*window_));
}

void XtermTest::type(const std::string& key) const { screen_->tool("xdotool key " + key); }

bool XtermTest::shows_text(const std::string& text, std::chrono::milliseconds timeout, std::string& last) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::filesystem::remove(dir_ / "screen.txt");
    type("F12");
    const auto printed = std::chrono::steady_clock::now() + 2s;
    while (!std::filesystem::exists(dir_ / "screen.txt") && std::chrono::steady_clock::now() < printed) {
      std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(100ms);  // the print's command writes it whole
    last = slurp(dir_ / "screen.txt");
    if (last.find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(100ms);
  }
}

::testing::AssertionResult XtermTest::comes_to_show_picture(const DecodedPng& expected) const {
  const auto until = std::chrono::steady_clock::now() + 20s;
  ::testing::AssertionResult same = ::testing::AssertionFailure() << "no screenshot";
  while (!same && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(100ms);
    const XwdDecode shot = screenshot(*screen_);
    if (!shot.error.empty()) return ::testing::AssertionFailure() << shot.error;
    same = shows_picture(shot.picture, expected);
  }
  return same;
}

std::optional<int> XtermTest::run_status(std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (slurp(dir_ / "status").empty()) {
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
  return std::atoi(slurp(dir_ / "status").c_str());
}

bool XtermTest::file_comes_to_hold(const std::string& name, const std::string& text,
                                   std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (slurp(dir_ / name) != text) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::string letters_of(std::string_view text) {
  std::string letters;
  for (char c : text) {
    if (c != ' ' && c != '\n') letters += c;
  }
  return letters;
}

}  // namespace testing_support
