// The window of `surveyx run --window`, as a person meets it: on a virtual
// X server of the test's own, its screenshot shows the pixels --png gives,
// keys sent to it reach the script, closing it ends the run.
#ifdef SURVEYX_HAVE_WINDOW

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/cli.h"
#include "support/desktop.h"
#include "support/picture.h"
#include "support/window_checks.h"
#include "support/xwd.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

constexpr int screen_width = 1600, screen_height = 1200;

std::string binary() {
  const char* bin = std::getenv("SURVEYX_BINARY");
  return bin ? bin : SURVEYX_BINARY;
}

std::string example(const std::string& name) { return slurp(std::filesystem::path(SURVEYX_SOURCE_DIR) / "examples" / name); }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    for (const char* tool : {"xdotool", "xwd"}) ASSERT_TRUE(on_path(tool)) << tool << " is not installed";
    screen_.emplace(screen_width, screen_height);
    ASSERT_TRUE(screen_->ok()) << screen_->error();
  }

  // Starts `surveyx run t.prg ARGS` on the virtual screen.
  ChildProcess& start(const std::string& script, const std::vector<std::string>& args) {
    write_file(dir_ / "t.prg", script);
    std::vector<std::string> argv = {binary(), "run", (dir_ / "t.prg").string(), "--window"};
    argv.insert(argv.end(), args.begin(), args.end());
    run_.emplace(argv, std::vector<std::string>{"DISPLAY=" + screen_->display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                 dir_ / "out.txt", dir_ / "err.txt");
    return *run_;
  }
  std::string out() const { return slurp(dir_ / "out.txt"); }
  std::string err() const { return slurp(dir_ / "err.txt"); }

  ScratchDir dir_;
  std::optional<VirtualScreen> screen_;
  std::optional<ChildProcess> run_;  // goes before the screen it runs on
};

struct ScreenCase {
  const char* adapter;
  const char* script;  // examples/NAME, or the text below when not a .prg
  const char* title;   // what the title says of the mode
  int window_width, window_height;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.title; }

constexpr const char* text_screen =
    "CFUNCZ(21, 1, 2, 15, 'Text mode: ' + CHR(201) + REPLICATE(CHR(205), 10) + CHR(187))\n"
    "CFUNCZ(21, 3, 2, 14, 'in yellow')\n"
    "CFUNCZ(21, 24, 60, 9, 'the last row')\n";

class WindowScreenTest : public WindowTest, public ::testing::WithParamInterface<ScreenCase> {};

// The picture at the key wait is the one --png writes at the end of the
// same script (which draws nothing after the wait), at 4:3 and the largest
// whole multiple of the screen's width that the 1600x1200 desktop holds;
// the key sent to the window lets the script go on and INKEY() reads it.
TEST_P(WindowScreenTest, ShowsThePngsPictureAtTheKeyWaitAndTakesTheKey) {
  const ScreenCase& c = GetParam();
  const std::string name = c.script;
  const std::string script = (name.ends_with(".prg") ? example(name) : name) +
                             "? 'waiting'\nCFUNCZ(41)\n? 'key', INKEY()\n";
  write_file(dir_ / "t.prg", script);
  const CliResult png = run_surveyx(dir_, "run t.prg --adapter " + std::string(c.adapter) + " --keys x --png s.png");
  ASSERT_EQ(png.status, 0) << png.err;
  const DecodedPng expected = decode_png((dir_ / "s.png").string());
  ASSERT_TRUE(expected.ok) << expected.error;

  ChildProcess& run = start(script, {"--adapter", c.adapter, "--no-wait"});
  ASSERT_TRUE(wait_for_text(dir_ / "out.txt", "waiting", 20s)) << err();
  const auto id = screen_->find_window("surveyx", 10s);
  ASSERT_TRUE(id) << "no window";
  // The window takes the chart mode's size and shows the screen at the
  // wait, within a refresh or so of its start.
  Geometry g;
  const ::testing::AssertionResult same = comes_to_show_screen(*screen_, *id, expected, g);
  EXPECT_TRUE(same);
  EXPECT_EQ(g.width, c.window_width);
  EXPECT_EQ(g.height, c.window_height);
  EXPECT_NE(screen_->window_name(*id).find(c.title), std::string::npos) << screen_->window_name(*id);

  EXPECT_TRUE(press_key(*screen_, *id, "x"));
  EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(0)) << err();
  EXPECT_NE(out().find("key 120\n"), std::string::npos) << out();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowScreenTest,
    ::testing::Values(ScreenCase{"vga", "chart.prg", "VGA mode 18, 640x480, 16 colours", 1280, 960},
                      ScreenCase{"ega", "chart.prg", "EGA mode 16, 640x350, 16 colours", 1280, 960},
                      ScreenCase{"cga", "chart.prg", "CGA mode 6, 640x200, 2 colours", 1280, 960},
                      ScreenCase{"hercules", "chart.prg", "Hercules mode 8, 720x348, monochrome", 1440, 1080},
                      ScreenCase{"vga", text_screen, "VGA mode 3, 80x25 text, 16 colours", 1440, 1080},
                      ScreenCase{"mda", text_screen, "MDA mode 7, 80x25 text, monochrome", 1440, 1080}),
    [](const ::testing::TestParamInfo<ScreenCase>& p) {
      return std::string(p.param.adapter) + (std::string(p.param.script).ends_with(".prg") ? "_chart" : "_text");
    });

// Characters come as their code page 437 bytes, the other keys with the
// host language's INKEY() codes.
TEST_F(WindowTest, KeysTypedInTheWindowReachInkeyWithTheirCodes) {
  const std::vector<std::pair<std::string, int>> keys = {
      // Only keys of the server's own keymap: for a keysym it lacks, xdotool
      // maps a spare keycode for a moment, and a window slow to read the event
      // (a sanitizer build under load) then finds the mapping gone. Characters
      // beyond ASCII are checked where text input becomes code page 437.
      {"x", 120},   {"A", 65},      {"semicolon", 59},   {"Return", 13}, {"Escape", 27}, {"BackSpace", 8},
      {"Tab", 9},   {"Up", 5},      {"Down", 24},        {"Left", 19},   {"Right", 4},   {"Home", 1},
      {"End", 6},   {"Prior", 18},  {"Next", 3},         {"Delete", 7},  {"Insert", 22}, {"F1", 28},
      {"F2", -1},   {"F10", -9},
  };
  std::string script = "? 'ready'\n";
  for (std::size_t i = 0; i < keys.size(); ++i) script += "CFUNCZ(41)\n? 'key', INKEY()\n";
  ChildProcess& run = start(script, {"--no-wait"});
  // The window is ready for keys once the script runs.
  ASSERT_TRUE(wait_for_text(dir_ / "out.txt", "ready", 20s)) << err();
  const auto id = screen_->find_window("surveyx", 10s);
  ASSERT_TRUE(id) << "no window: " << err();
  std::string expected = "ready\n";
  for (const auto& [key, code] : keys) {
    ASSERT_TRUE(press_key(*screen_, *id, key)) << key;
    expected += "key " + std::to_string(code) + "\n";
    // One key a wait, so that each goes to its own INKEY().
    ASSERT_TRUE(wait_for_text(dir_ / "out.txt", expected, 10s)) << key << ": " << out();
  }
  EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(0)) << err();
  EXPECT_EQ(out(), expected);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunAtOnceWithStatusFour) {
  ChildProcess& run = start("? 'waiting'\nCFUNCZ(41)\n? 'after the wait'\n", {});
  ASSERT_TRUE(wait_for_text(dir_ / "out.txt", "waiting", 20s)) << err();
  const auto id = screen_->find_window("surveyx", 10s);
  ASSERT_TRUE(id);
  ASSERT_TRUE(screen_->ask_to_close(*id));
  EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(4));
  EXPECT_EQ(out(), "waiting\n");
  EXPECT_EQ(err(), (dir_ / "t.prg").string() + ":2: the window was closed; the run was ended there\n");
}

// Without --no-wait the window stays after the script, saying so in its
// title, until a key is pressed or it is closed; either is a normal end.
TEST_F(WindowTest, StaysOpenAfterTheScriptUntilAKeyOrClose) {
  for (const bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "key" : "close");
    ChildProcess& run = start("? 'done'\n", {});
    ASSERT_TRUE(wait_for_text(dir_ / "out.txt", "done", 20s)) << err();
    const auto id = screen_->find_window("surveyx", 10s);
    ASSERT_TRUE(id);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (screen_->window_name(*id).find("ended, press a key") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(screen_->window_name(*id), "surveyx — VGA mode 3, 80x25 text, 16 colours — ended, press a key to close");
    EXPECT_EQ(run.wait_for_exit(200ms), std::nullopt) << "ended without a key";
    if (by_key) {
      EXPECT_TRUE(press_key(*screen_, *id, "space"));
    } else {
      EXPECT_TRUE(screen_->ask_to_close(*id));
    }
    EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(0)) << err();
    run_.reset();
  }
}

// With no display to open the window on, the run does not start: no
// output, no trace, no snapshot.
// The window loads SDL when it opens: the command does not link it, so a
// run without a window neither needs nor loads it.
TEST(WindowLibraries, TheCommandDoesNotLinkSdl) {
  if (!on_path("ldd")) GTEST_SKIP() << "ldd is not installed";
  ScratchDir dir;
  const std::string command = "ldd '" + binary() + "' > '" + (dir / "ldd.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << slurp(dir / "ldd.txt");
  const std::string libraries = slurp(dir / "ldd.txt");
  EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libSDL"), std::string::npos) << libraries;
}

TEST(WindowWithoutDisplay, FailsBeforeAnythingRuns) {
  struct Case {
    const char* environment;
    const char* message;
  };
  const Case cases[] = {
      {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
       "surveyx run: --window: there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
      // A display whose server is not there.
      {"env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=/nonexistent/x11-socket:0",
       "surveyx run: --window: cannot open a window on display '/nonexistent/x11-socket:0': "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    ScratchDir dir;
    write_file(dir / "t.prg", "? 'ran'\nCFUNCZ(0)\n");
    const std::string cmd = "cd " + shell_quote(dir.path().string()) + " && timeout 60 " + c.environment + " " +
                            shell_quote(binary()) +
                            " run t.prg --window --trace trace.json --png s.png </dev/null >.stdout 2>.stderr";
    const int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_EQ(slurp(dir / ".stdout"), "");
    EXPECT_EQ(slurp(dir / ".stderr").rfind(c.message, 0), 0u) << slurp(dir / ".stderr");
    EXPECT_FALSE(std::filesystem::exists(dir / "trace.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "s.png"));
  }
}

}  // namespace

#endif

namespace {

// The demo in a window: at its first key wait the window shows the chart
// the demo writes as chart.png just before it waits, and a key sent to the
// window lets it go on to print and finish.
TEST_F(WindowTest, DemoShowsItsChartAtTheKeyWaitAndGoesOnWithAKey) {
  const std::vector<std::string> argv = {binary(), "demo", "--window", "--no-wait", "-o", (dir_ / "d").string()};
  run_.emplace(argv, std::vector<std::string>{"DISPLAY=" + screen_->display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
               dir_ / "out.txt", dir_ / "err.txt");
  const auto id = screen_->find_window("surveyx", 20s);
  ASSERT_TRUE(id) << "no window; " << err();
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!std::filesystem::exists(dir_ / "d/chart.png") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(std::filesystem::exists(dir_ / "d/chart.png")) << err();
  const DecodedPng expected = decode_png((dir_ / "d/chart.png").string());
  ASSERT_TRUE(expected.ok) << expected.error;

  Geometry g;
  EXPECT_TRUE(comes_to_show_screen(*screen_, *id, expected, g));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "d/printer.prn")) << "nothing is printed before the key";

  EXPECT_TRUE(press_key(*screen_, *id, "space"));
  EXPECT_EQ(run_->wait_for_exit(30s), std::optional<int>(0)) << err();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "d/print-preview.png"));
}

}  // namespace
