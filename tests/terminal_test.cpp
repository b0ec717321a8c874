// `surveyx run --terminal` as a person meets it in Debian's xterm
// (support/xterm.h): in VT340 mode the chart is a sixel picture with the
// pixels --png gives, text screens show their text before and after it,
// keys typed into the terminal reach the script; in VT100 mode the chart is
// one line of notice and the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/cli.h"
#include "support/desktop.h"
#include "support/picture.h"
#include "support/window_checks.h"
#include "support/xterm.h"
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

// `surveyx run t.prg --terminal` (or `surveyx ARGS`) in xterm.
class XtermTest : public testing_support::XtermTest {
 protected:
  void start(const std::string& terminal_id, const std::string& script) {
    write_file(dir_ / "t.prg", script);
    start_command(terminal_id, "run t.prg --terminal");
  }
  void start_command(const std::string& terminal_id, const std::string& args) {
    start_in_xterm(terminal_id, shell_quote(binary()) + " " + args);
  }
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
  EXPECT_EQ(letters_of(text), letters_of(terminal::no_sixel_notice)) << text;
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
