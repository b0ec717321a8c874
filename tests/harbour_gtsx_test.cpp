// The Harbour terminal driver GTSX as a person meets it: a Harbour program
// (harbour/tests/window/gtsx.prg) built with -gtsx runs on a virtual X
// server of the test's own; its window shows what SX_SNAPSHOT writes, keys
// sent to it reach INKEY() with Harbour's codes, closing it quits or gives
// HB_K_CLOSE.
#ifdef SURVEYX_HAVE_WINDOW

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "support/cli.h"
#include "support/desktop.h"
#include "support/harbour_build.h"
#include "support/picture.h"
#include "support/window_checks.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

constexpr int screen_width = 1600, screen_height = 1200;

class GtsxTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef SURVEYX_HBMK2
    GTEST_SKIP() << SURVEYX_HARBOUR_SKIP;
#else
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    for (const char* tool : {"xdotool", "xwd"}) ASSERT_TRUE(on_path(tool)) << tool << " is not installed";
    const auto [path, error] = built("harbour/tests/window/gtsx.prg");
    ASSERT_FALSE(path.empty()) << error;
    program_ = path;
    screen_.emplace(screen_width, screen_height);
    ASSERT_TRUE(screen_->ok()) << screen_->error();
#endif
  }

  // Starts the program's case `name` (with `arg`) in the scratch folder.
  ChildProcess& start(const std::string& name, const std::string& arg = "",
                      std::vector<std::string> environment = {}) {
    environment.push_back("WAYLAND_DISPLAY");
    environment.push_back("SDL_VIDEODRIVER");
    if (std::find(environment.begin(), environment.end(), "DISPLAY") == environment.end()) {
      environment.push_back("DISPLAY=" + screen_->display());
    }
    const std::string shell = "cd '" + dir_.path().string() + "' && exec '" + program_.string() + "' " + name + " " + arg;
    run_.emplace(std::vector<std::string>{"/bin/sh", "-c", shell}, environment, dir_ / "out.txt", dir_ / "err.txt");
    return *run_;
  }
  std::string out() const { return slurp(dir_ / "out.txt"); }
  std::string err() const { return slurp(dir_ / "err.txt"); }
  bool ready(const std::string& text) { return wait_for_text(dir_ / "out.txt", text, 30s); }

  std::filesystem::path program_;
  ScratchDir dir_;
  std::optional<VirtualScreen> screen_;
  std::optional<ChildProcess> run_;  // goes before the screen it runs on
};

struct ScreenCase {
  const char* name;
  const char* adapter;
  int window_width, window_height;  // 4:3 at twice the screen's width
};

class GtsxScreenTest : public GtsxTest, public ::testing::WithParamInterface<ScreenCase> {};

// The window shows, at the wait, the picture SX_SNAPSHOT wrote at the same
// moment (Harbour's text screen with the cursor, or the chart screen),
// scaled as the window scales; the title is the program's name.
TEST_P(GtsxScreenTest, WindowShowsWhatSnapshotWrites) {
  const ScreenCase& c = GetParam();
  ChildProcess& run = start(c.name, c.adapter);
  ASSERT_TRUE(ready("waiting")) << err();
  EXPECT_NE(out().find("waiting gtsx"), std::string::npos) << out();
  const DecodedPng expected = decode_png((dir_ / "s.png").string());
  ASSERT_TRUE(expected.ok) << expected.error;
  const auto id = screen_->find_window("gtsx", 10s);
  ASSERT_TRUE(id) << "no window: " << err();
  Geometry g;
  const ::testing::AssertionResult same = comes_to_show_screen(*screen_, *id, expected, g);
  EXPECT_TRUE(same);
  EXPECT_EQ(g.width, c.window_width);
  EXPECT_EQ(g.height, c.window_height);
  EXPECT_EQ(screen_->window_name(*id), "gtsx");
  EXPECT_TRUE(press_key(*screen_, *id, "x"));
  EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(0)) << err();
  EXPECT_NE(out().find("key 120\nexit procedure\n"), std::string::npos) << out();
}

INSTANTIATE_TEST_SUITE_P(Screens, GtsxScreenTest,
                         ::testing::Values(ScreenCase{"text", "vga", 1440, 1080}, ScreenCase{"chart", "vga", 1280, 960},
                                           ScreenCase{"text", "mda", 1440, 1080}, ScreenCase{"text", "ega", 1280, 960},
                                           ScreenCase{"chart", "hercules", 1440, 1080}),
                         [](const ::testing::TestParamInfo<ScreenCase>& p) {
                           return std::string(p.param.adapter) + "_" + p.param.name;
                         });

// SetMode() gives VGA's 25, 43 and 50 rows (in the 8x8 font for the last
// two) and refuses a size the adapter has not, leaving the screen as it was.
TEST_F(GtsxTest, SetModeGivesTheAdaptersTextModes) {
  ChildProcess& run = start("rows");
  ASSERT_EQ(run.wait_for_exit(30s), std::optional<int>(0)) << err();
  EXPECT_EQ(out(),
            "43 .T. 42\n50 .T. 49\n30 .F. 49\n25x40 .F. 49 79\n25 .T. 24\nexit procedure\n");
  const struct {
    const char* file;
    int width, height;
  } sizes[] = {{"43.png", 720, 344}, {"50.png", 720, 400}, {"25.png", 720, 400}};
  for (const auto& s : sizes) {
    const DecodedPng png = decode_png((dir_ / s.file).string());
    ASSERT_TRUE(png.ok) << s.file << ": " << png.error;
    EXPECT_EQ(png.width, s.width) << s.file;
    EXPECT_EQ(png.height, s.height) << s.file;
  }
}

// Keys typed in the window reach INKEY() with the codes of inkey.ch,
// Shift, Ctrl and Alt included.
TEST_F(GtsxTest, KeysReachInkeyWithHarboursCodes) {
  const std::vector<std::pair<std::string, int>> keys = {
      {"x", 120},          {"A", 65},          {"Return", 13},      {"Escape", 27},      {"BackSpace", 8},
      {"Tab", 9},          {"shift+Tab", 271}, {"Up", 5},           {"Down", 24},        {"Left", 19},
      {"Right", 4},        {"Home", 1},        {"End", 6},          {"Prior", 18},       {"Next", 3},
      {"Insert", 22},      {"Delete", 7},      {"F1", 28},          {"F2", -1},          {"F10", -9},
      {"F11", -40},        {"F12", -41},       {"shift+F1", -10},   {"ctrl+F1", -20},    {"alt+F1", -30},
      {"shift+F12", -43},  {"ctrl+Left", 26},  {"ctrl+Right", 2},   {"ctrl+Home", 29},   {"alt+Up", 408},
      {"ctrl+a", 1},       {"ctrl+z", 26},     {"alt+a", 286},      {"alt+x", 301},      {"alt+1", 376},
  };
  ChildProcess& run = start("keys", std::to_string(keys.size()));
  ASSERT_TRUE(ready("ready")) << err();
  const auto id = screen_->find_window("gtsx", 10s);
  ASSERT_TRUE(id) << "no window: " << err();
  std::string expected = "ready\n";
  for (const auto& [key, code] : keys) {
    ASSERT_TRUE(press_key(*screen_, *id, key)) << key;
    expected += "key " + std::to_string(code) + "\n";
    ASSERT_TRUE(wait_for_text(dir_ / "out.txt", expected, 10s)) << key << ": " << out();
  }
  EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(0)) << err();
}

// GET/READ takes the characters typed and ends at Enter.
TEST_F(GtsxTest, GetReadIsFilledByTypedKeys) {
  ChildProcess& run = start("get");
  ASSERT_TRUE(ready("ready")) << err();
  const auto id = screen_->find_window("gtsx", 10s);
  ASSERT_TRUE(id);
  for (const char* key : {"S", "m", "i", "t", "h", "BackSpace", "h", "Return"}) ASSERT_TRUE(press_key(*screen_, *id, key));
  EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(0)) << err();
  EXPECT_NE(out().find("got [Smith]"), std::string::npos) << out();
}

// Closing the window quits the program (its exit procedures run), unless
// it set HB_GTI_CLOSABLE to .F.: then INKEY() gets HB_K_CLOSE.
TEST_F(GtsxTest, CloseQuitsOrGivesHbKClose) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "HB_GTI_CLOSABLE .F." : "default");
    ChildProcess& run = start("close", keep ? "keep" : "");
    ASSERT_TRUE(ready("ready")) << err();
    const auto id = screen_->find_window("gtsx", 10s);
    ASSERT_TRUE(id);
    ASSERT_TRUE(screen_->ask_to_close(*id));
    EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(0)) << err();
    EXPECT_EQ(out(), keep ? "ready\nkey 1102\nexit procedure\n" : "ready\nexit procedure\n");
  }
}

// Under another driver (GTNUL, chosen with //GTNUL among the two linked),
// SX_WINDOW( .T. ) shows the chart in a window of its own while the chart
// mode is set; its keys reach Harbour's key buffer.
TEST_F(GtsxTest, SxWindowShowsTheChartUnderAnotherDriver) {
  ChildProcess& run = start("chartwindow", "//GTNUL");
  ASSERT_TRUE(ready("waiting")) << err();
  EXPECT_NE(out().find("on .T. in NUL\nwaiting .T.\n"), std::string::npos) << out();
  const DecodedPng expected = decode_png((dir_ / "s.png").string());
  ASSERT_TRUE(expected.ok) << expected.error;
  const auto id = screen_->find_window("gtsx", 10s);
  ASSERT_TRUE(id) << "no window: " << err();
  EXPECT_EQ(screen_->window_name(*id), "gtsx — chart");
  Geometry g;
  const ::testing::AssertionResult same = comes_to_show_screen(*screen_, *id, expected, g);
  EXPECT_TRUE(same);
  EXPECT_EQ(g.width, 1280);
  EXPECT_TRUE(press_key(*screen_, *id, "x"));
  EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(0)) << err();
  EXPECT_NE(out().find("key 120\noff .F.\nexit procedure\n"), std::string::npos) << out();
}

// The survey example under GTSX, as a person uses it: its menu and form in
// the VGA text mode, F10 its chart in the graphics mode in the same window
// (which takes the chart's size), P prints it, a key goes back to the form,
// Esc twice leaves.
TEST_F(GtsxTest, SurveyShowsMenuFormAndChartInOneWindow) {
  const auto [survey, error] = built("examples/harbour/survey.prg");
  ASSERT_FALSE(survey.empty()) << error;
  program_ = survey;
  ChildProcess& run = start("");
  const auto id = screen_->find_window("survey", 20s);
  ASSERT_TRUE(id) << "no window: " << err();
  // The window's width: 1440 for the 720-pixel text screen, 1280 for the
  // 640-pixel chart.
  auto wait_for_width = [&](int width) {
    for (int i = 0; i < 200; ++i) {
      if (window_geometry(*screen_, *id).width == width) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  EXPECT_TRUE(wait_for_width(1440));
  for (const char* key : {"Return", "A", "d", "a", "Return", "4", "3", "5", "2", "4", "F10"}) {
    ASSERT_TRUE(press_key(*screen_, *id, key)) << key;
  }
  EXPECT_TRUE(wait_for_width(1280)) << "no chart";
  ASSERT_TRUE(press_key(*screen_, *id, "p"));
  const std::filesystem::path print = dir_ / "survey.prn";
  for (int i = 0; i < 400 && !(std::filesystem::exists(print) && std::filesystem::file_size(print) > 1000); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(std::filesystem::exists(print)) << "no print";
  EXPECT_EQ(slurp(print).substr(0, 5), std::string("\r\x1b" "3\x18\n"));
  ASSERT_TRUE(press_key(*screen_, *id, "x"));
  EXPECT_TRUE(wait_for_width(1440)) << "no form after the chart";
  ASSERT_TRUE(press_key(*screen_, *id, "Escape"));
  ASSERT_TRUE(press_key(*screen_, *id, "Escape"));
  EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(0)) << err();
}

// A program built with GTSX loads SDL when its window opens, not before:
// it does not link it.
TEST_F(GtsxTest, TheProgramDoesNotLinkSdl) {
  const std::string command = "ldd '" + program_.string() + "' > '" + (dir_ / "ldd.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << slurp(dir_ / "ldd.txt");
  const std::string libraries = slurp(dir_ / "ldd.txt");
  EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libSDL"), std::string::npos) << libraries;
}

// Without a display, and with standard input and output not a terminal
// (the test's /dev/null and files), the driver ends the program before it
// runs, with one line on standard error and a failure status; so it does
// when asked for the terminal where there is none.
TEST_F(GtsxTest, NeitherADisplayNorATerminalFailsAtStart) {
  const struct {
    const char* arg;
    const char* error;
  } cases[] = {
      {"", "GTSX: there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set), and standard "
           "input and output are not a terminal\n"},
      {"//GTSX:TERM", "GTSX: standard input and output are not a terminal\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    ChildProcess& run = start("text", c.arg, {"DISPLAY"});
    EXPECT_EQ(run.wait_for_exit(10s), std::optional<int>(1));
    EXPECT_EQ(out(), "");
    EXPECT_EQ(err(), c.error);
  }
}

}  // namespace

#endif
