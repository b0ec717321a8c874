// `surveyx run --terminal` as a person meets it in Debian's xterm on a
// virtual X server of the test's own, the program started inside the
// terminal with no display of its own: in VT340 mode the chart is a sixel
// picture with the pixels --png gives, text screens show their text before
// and after it, keys typed into the terminal reach the script; in VT100
// mode the chart is one line of notice and the run goes on.
//
// xterm prints its screen as text (its print() action, bound to F12 here,
// into a file of the test's own), which is how the tests read what the
// terminal shows as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/cli.h"
#include "support/desktop.h"
#include "support/picture.h"
#include "support/window_checks.h"
#include "support/xwd.h"
#include "terminal/input.h"
#include "terminal/sixel.h"
#include "terminal/terminal.h"
#include "terminal/text_screen.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

std::string binary() {
  const char* bin = std::getenv("SURVEYX_BINARY");
  return bin ? bin : SURVEYX_BINARY;
}

std::string example(const std::string& name) { return slurp(std::filesystem::path(SURVEYX_SOURCE_DIR) / "examples" / name); }

// The script's INKEY() results go to a file of its own through the printer,
// since the terminal is the run's standard output.
constexpr const char* keys_to_file = "SET PRINTER TO keys\nSET PRINTER ON\nSET CONSOLE OFF\n";

// Whether the screenshot's top-left corner shows the PNG's pixels. Sixel
// colours are whole percents: a channel may come back up to 1.3 steps off
// (terminal/sixel.h), so each pixel must be its own colour within 2 steps
// and nearer to it than to any other colour of the palette.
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

class XtermTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (!on_path("xterm")) GTEST_SKIP() << "xterm is not installed (Debian package xterm)";
    for (const char* tool : {"xdotool", "xwd"}) ASSERT_TRUE(on_path(tool)) << tool << " is not installed";
    screen_.emplace(1024, 768);
    if (!screen_->ok()) GTEST_SKIP() << "cannot start Xvfb: " << screen_->error();
  }

  // Starts xterm as `terminal_id` (vt340, vt100) running
  // `surveyx run t.prg --terminal` without DISPLAY, at the top-left
  // corner of the screen with no border, so that the terminal's first pixel
  // is the screen's.
  void start(const std::string& terminal_id, const std::string& script) {
    write_file(dir_ / "t.prg", script);
    start_command(terminal_id, "run t.prg --terminal");
  }
  // The same for `surveyx ARGS`.
  void start_command(const std::string& terminal_id, const std::string& args) {
    const std::string command = "cd " + shell_quote(dir_.path().string()) + " && env -u DISPLAY " +
                                shell_quote(binary()) + " " + args + "; echo $? > status; exec sleep 600";
    const std::vector<std::string> argv = {
        "xterm", "-ti", terminal_id, "-b", "0", "-bw", "0", "-geometry", "110x40+0+0",
        "-xrm", "XTerm*decTerminalID: " + terminal_id, "-xrm", "XTerm*numColorRegisters: 256",
        "-xrm", "XTerm*printerCommand: cat > " + shell_quote((dir_ / "screen.txt").string()),
        "-xrm", "XTerm*printAttributes: 0", "-xrm", "XTerm.VT100.translations: #override <Key>F12: print()",
        "-e", "sh", "-c", command};
    xterm_.emplace(argv, std::vector<std::string>{"DISPLAY=" + screen_->display(), "WAYLAND_DISPLAY"},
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

  void type(const std::string& key) const { screen_->tool("xdotool key " + key); }

  // Whether the terminal comes to show `text` within `timeout`.
  bool shows_text(const std::string& text, std::chrono::milliseconds timeout, std::string& last) const {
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

  ::testing::AssertionResult comes_to_show_picture(const DecodedPng& expected) const {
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

  std::optional<int> run_status(std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (slurp(dir_ / "status").empty()) {
      if (std::chrono::steady_clock::now() >= until) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
    return std::atoi(slurp(dir_ / "status").c_str());
  }

  ScratchDir dir_;
  std::optional<VirtualScreen> screen_;
  std::optional<ChildProcess> xterm_;  // goes before the screen it runs on
  std::optional<unsigned long> window_;
};

// The text screen before the chart, the chart as the PNG of the same
// script, the text screen after it, and the keys that ended each wait.
TEST_F(XtermTest, Vt340ShowsTheTextTheChartPixelForPixelAndTheTextAgain) {
  const std::string chart = example("chart.prg");
  write_file(dir_ / "t.prg", chart);
  const CliResult png = run_surveyx(dir_, "run t.prg --png chart.png");
  ASSERT_EQ(png.status, 0) << png.err;
  const DecodedPng expected = decode_png((dir_ / "chart.png").string());
  ASSERT_TRUE(expected.ok) << expected.error;

  const std::string script = std::string(keys_to_file) +
                             "CFUNCZ(21, 1, 2, 15, 'Before the chart ' + CHR(201) + CHR(205) + CHR(187))\n"
                             "CFUNCZ(41)\n? INKEY()\n" + chart + "CFUNCZ(41)\n? INKEY()\n"
                             "CFUNCZ(61)\nCFUNCZ(21, 3, 4, 14, 'After the chart')\nCFUNCZ(41)\n? INKEY()\n";
  start("vt340", script);
  std::string text;
  ASSERT_TRUE(shows_text("  Before the chart \u2554\u2550\u2557", 20s, text)) << text;
  type("a");

  EXPECT_TRUE(comes_to_show_picture(expected));
  type("b");

  ASSERT_TRUE(shows_text("\n    After the chart", 20s, text)) << text;
  EXPECT_EQ(text.find("Very good"), std::string::npos) << "the chart's text is still on the screen";
  type("c");
  EXPECT_EQ(run_status(20s), std::optional<int>(0)) << slurp(dir_ / "xterm.err");
  EXPECT_EQ(slurp(dir_ / "keys.prn"), "\r\n97\r\n98\r\n99");
}

// The demo in the terminal: its chart as the chart.png it writes, a key
// typed there lets it print and end as it does in a window.
TEST_F(XtermTest, TheDemoShowsItsChartAndGoesOnWithAKey) {
  start_command("vt340", "demo --terminal");
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!std::filesystem::exists(dir_ / "surveyx-demo" / "chart.png") && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(200ms);  // written whole: it is renamed into place
  const DecodedPng chart = decode_png((dir_ / "surveyx-demo" / "chart.png").string());
  ASSERT_TRUE(chart.ok) << chart.error;
  EXPECT_TRUE(comes_to_show_picture(chart));
  type("space");
  EXPECT_EQ(run_status(30s), std::optional<int>(0));
  for (const char* name : {"screen.png", "printer.prn", "print-preview.png"}) {
    EXPECT_TRUE(std::filesystem::exists(dir_ / "surveyx-demo" / name)) << name;
  }
}

// Characters come as their code page 437 bytes, the other keys with the
// host language's INKEY() codes.
TEST_F(XtermTest, KeysTypedInTheTerminalReachInkeyWithTheirCodes) {
  const std::vector<std::pair<std::string, int>> keys = {
      {"x", 120},    {"A", 65},    {"Return", 13}, {"Escape", 27}, {"BackSpace", 8}, {"Tab", 9},
      {"Up", 5},     {"Down", 24}, {"Left", 19},   {"Right", 4},   {"Home", 1},      {"End", 6},
      {"Prior", 18}, {"Next", 3},  {"Delete", 7},  {"Insert", 22}, {"F1", 28},       {"F2", -1},
      {"F5", -4},    {"F10", -9},
  };
  std::string script = std::string(keys_to_file) + "CFUNCZ(21, 0, 0, 7, 'ready')\n";
  for (std::size_t i = 0; i < keys.size(); ++i) script += "CFUNCZ(41)\n? INKEY()\n";
  start("vt340", script);
  std::string text;
  ASSERT_TRUE(shows_text("ready", 20s, text)) << text;
  std::string expected;
  for (const auto& [key, code] : keys) {
    type(key);
    expected += "\r\n" + std::to_string(code);
    // One key at a time, as a person types: the Esc key is told from the
    // start of a key's sequence by the pause after it.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (slurp(dir_ / "keys.prn") != expected && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(slurp(dir_ / "keys.prn"), expected) << "after " << key;
  }
  EXPECT_EQ(run_status(20s), std::optional<int>(0));
}

// A terminal without sixels says so in one line while the chart is shown,
// and the run goes on: the key ends the wait, the text screen comes back.
TEST_F(XtermTest, Vt100ShowsTheNoticeAndTheRunGoesOn) {
  const std::string script = std::string(keys_to_file) + example("chart.prg") + "CFUNCZ(41)\n? INKEY()\n" +
                             "CFUNCZ(61)\nCFUNCZ(21, 0, 0, 7, 'text again')\nCFUNCZ(41)\n";
  start("vt100", script);
  std::string text;
  ASSERT_TRUE(shows_text(std::string(terminal::no_sixel_notice.substr(0, 60)), 20s, text)) << text;
  // Nothing else on the screen, no picture's bytes as characters: the
  // screen's text is the notice's, wherever the terminal wrapped it.
  auto letters = [](std::string_view s) {
    std::string l;
    for (char c : s) {
      if (c != ' ' && c != '\n') l += c;
    }
    return l;
  };
  EXPECT_EQ(letters(text), letters(terminal::no_sixel_notice)) << text;
  type("z");
  ASSERT_TRUE(shows_text("text again", 20s, text)) << text;
  type("z");
  EXPECT_EQ(run_status(20s), std::optional<int>(0));
  EXPECT_EQ(slurp(dir_ / "keys.prn"), "\r\n122");
}

// Standard input and output not a terminal (the test's /dev/null and
// files) and no display for a window.
TEST(TerminalCli, NeitherATerminalNorADisplayIsAOneLineErrorWithStatus1) {
  ScratchDir dir;
  write_file(dir / "t.prg", "? 1\n");
  for (const char* command : {"run t.prg --terminal", "demo --terminal"}) {
    const std::string line = "cd " + shell_quote(dir.path().string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY " +
                             shell_quote(binary()) + " " + command + " </dev/null >out.txt 2>err.txt";
    const int raw = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << command;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << command;
    const std::string err = slurp(dir / "err.txt");
    EXPECT_NE(err.find("--terminal: standard input and output are not a terminal, and there is no display"),
              std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(slurp(dir / "out.txt"), "") << command;
  }
}

// Standard input and output not a terminal, but a display: the screen is
// shown in a window, as with --window, which a key there ends at the end.
TEST(TerminalCli, WithoutATerminalButWithADisplayTheScreenIsInAWindow) {
#ifndef SURVEYX_HAVE_WINDOW
  GTEST_SKIP() << "this build has no window";
#else
  if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  VirtualScreen screen(1600, 1200);
  if (!screen.ok()) GTEST_SKIP() << "cannot start Xvfb: " << screen.error();
  ScratchDir dir;
  write_file(dir / "t.prg", "CFUNCZ(21, 0, 0, 7, 'in a window')\n");
  const CliResult png = run_surveyx(dir, "run t.prg --png s.png");
  ASSERT_EQ(png.status, 0) << png.err;
  const DecodedPng expected = decode_png((dir / "s.png").string());
  ASSERT_TRUE(expected.ok) << expected.error;
  ChildProcess run({binary(), "run", (dir / "t.prg").string(), "--terminal"},
                   {"DISPLAY=" + screen.display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, dir / "out.txt", dir / "err.txt");
  const auto id = screen.find_window("surveyx", 20s);
  ASSERT_TRUE(id) << "no window: " << slurp(dir / "err.txt");
  EXPECT_NE(screen.window_name(*id).find("mode 3"), std::string::npos) << screen.window_name(*id);
  Geometry g;
  ASSERT_TRUE(comes_to_show_screen(screen, *id, expected, g));
  EXPECT_TRUE(press_key(screen, *id, "x"));
  EXPECT_EQ(run.wait_for_exit(20s), std::optional<int>(0)) << slurp(dir / "err.txt");
#endif
}

}  // namespace
