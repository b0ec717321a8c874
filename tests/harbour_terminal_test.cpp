// GTSX in a terminal as a person meets it over SSH, in Debian's xterm
// (support/xterm.h) with no display: a Harbour program
// (harbour/tests/terminal/terminal.prg) shows its text screens through
// Harbour's GTTRM and its chart as a sixel picture with the pixels
// SX_SNAPSHOT writes; keys typed in the terminal reach INKEY() with
// Harbour's codes; a terminal without sixels shows one line of notice and
// the program goes on; SX_WINDOW() under GTTRM shows the chart in the
// terminal too; and the survey example goes from its menu through the form
// to the chart and back. A terminal that does not answer (a
// pseudo-terminal the test plays) gets the notice too.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "support/cli.h"
#include "support/harbour_build.h"
#include "support/picture.h"
#include "support/xterm.h"
#include "terminal/painter.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

class HarbourXtermTest : public XtermTest {
 protected:
  void SetUp() override {
    std::string why_not;
    if (!harbour_at_hand(why_not)) GTEST_SKIP() << why_not;
    XtermTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const auto [path, error] = built("harbour/tests/terminal/terminal.prg");
    ASSERT_FALSE(path.empty()) << error;
    program_ = path;
  }

  // Starts the program with `args` in xterm as `terminal_id`.
  void start(const std::string& terminal_id, const std::string& args) {
    start_in_xterm(terminal_id, shell_quote(program_.string()) + " " + args);
  }
  std::string log() const { return slurp(dir_ / "log.txt"); }
  bool logged(const std::string& text) const { return file_comes_to_hold("log.txt", text, 20s); }

  // The text screen, the chart, the text screen again, as `args` runs
  // them (the program's case "screens" or "sxwindow"); `before` is text of
  // the first screen, `log_start` what the program logs before its first
  // key.
  void text_chart_text(const std::string& terminal_id, const std::string& args, const std::string& before,
                       const std::string& log_start) {
    start(terminal_id, args);
    std::string text;
    ASSERT_TRUE(shows_text(before, 20s, text)) << text << log();
    ASSERT_TRUE(logged(log_start)) << log();
    type("a");
    ASSERT_TRUE(logged(log_start + "key 97\nchart\n")) << log();
    if (terminal_id == "vt340") {
      const DecodedPng expected = decode_png((dir_ / "chart.png").string());
      ASSERT_TRUE(expected.ok) << expected.error;
      EXPECT_EQ(expected.width, 640);
      EXPECT_EQ(expected.height, 480);
      EXPECT_TRUE(comes_to_show_picture(expected));
    } else {
      ASSERT_TRUE(shows_text(std::string(terminal::no_sixel_notice.substr(0, 60)), 20s, text)) << text;
      // Nothing else on the screen, no picture's bytes as characters: the
      // screen's text is the notice's, wherever the terminal wrapped it.
      EXPECT_EQ(letters_of(text), letters_of(terminal::no_sixel_notice)) << text;
    }
    type("b");
    ASSERT_TRUE(shows_text("After the chart", 20s, text)) << text;
    EXPECT_NE(text.find(before), std::string::npos) << "the text screen is not drawn whole: " << text;
    EXPECT_EQ(text.find("A chart in the terminal"), std::string::npos) << "the chart's text is on the screen";
    type("c");
    EXPECT_EQ(run_status(20s), std::optional<int>(0)) << slurp(dir_ / "xterm.err");
    EXPECT_EQ(log(), log_start + "key 97\nchart\nkey 98\ntext again\nkey 99\n");
  }

  std::filesystem::path program_;
};

// With no display GTSX takes the terminal: its text through GTTRM, the
// chart as the picture SX_SNAPSHOT wrote, pixel for pixel, the text screen
// again, whole, after it.
TEST_F(HarbourXtermTest, Vt340ShowsTheTextTheChartPixelForPixelAndTheTextAgain) {
  text_chart_text("vt340", "screens", "Before the chart \u2591\u2588",
                  "version SX surveyx: the emulated machine's screen in a terminal (GTSX over GTTRM)\n");
}

// A terminal without sixels shows the notice in place of the chart, and
// the program goes on: its keys, its waits, its text screen after.
TEST_F(HarbourXtermTest, Vt100ShowsTheNoticeAndTheProgramGoesOn) {
  text_chart_text("vt100", "screens", "Before the chart \u2591\u2588",
                  "version SX surveyx: the emulated machine's screen in a terminal (GTSX over GTTRM)\n");
  // The snapshot is the chart the notice stands for.
  const DecodedPng chart = decode_png((dir_ / "chart.png").string());
  ASSERT_TRUE(chart.ok) << chart.error;
  EXPECT_EQ(chart.width, 640);
}

// //GTSX:TERM asks for the terminal where there is a display too.
TEST_F(HarbourXtermTest, GtsxTermTakesTheTerminalWithADisplay) {
  start_in_xterm("vt340", "env DISPLAY=" + screen_->display() + " " + shell_quote(program_.string()) +
                              " screens //GTSX:TERM");
  std::string text;
  ASSERT_TRUE(shows_text("Before the chart", 20s, text)) << text << log();
  ASSERT_TRUE(logged("version SX surveyx: the emulated machine's screen in a terminal (GTSX over GTTRM)\n")) << log();
  EXPECT_FALSE(screen_->find_window("terminal", 1s)) << "a window opened";
  for (const char* key : {"a", "b", "c"}) type(key);
  EXPECT_EQ(run_status(20s), std::optional<int>(0));
}

// Under Harbour's own GTTRM, SX_WINDOW( .T. ) in a sixel terminal shows
// the chart in the terminal rather than in a window.
TEST_F(HarbourXtermTest, SxWindowUnderGttrmShowsTheChartInTheTerminal) {
  text_chart_text("vt340", "sxwindow //GTTRM", "Harbour's own terminal driver", "on .T. in TRM\n");
}

// Keys typed in the terminal reach INKEY() with the codes of inkey.ch, as
// GTTRM reads them.
TEST_F(HarbourXtermTest, KeysReachInkeyWithHarboursCodes) {
  const std::vector<std::pair<std::string, int>> keys = {
      {"x", 120},      {"A", 65},          {"Return", 13}, {"Escape", 27}, {"BackSpace", 8}, {"Tab", 9},
      {"shift+Tab", 271}, {"Up", 5},       {"Down", 24},   {"Left", 19},   {"Right", 4},     {"Home", 1},
      {"End", 6},      {"Prior", 18},      {"Next", 3},    {"Insert", 22}, {"Delete", 7},    {"F1", 28},
      {"F2", -1},      {"F10", -9},        {"F11", -40},   {"ctrl+a", 1},  {"ctrl+z", 26},
  };
  start("vt340", "keys " + std::to_string(keys.size()));
  std::string text;
  ASSERT_TRUE(shows_text("ready", 20s, text)) << text;
  std::string expected;
  for (const auto& [key, code] : keys) {
    type(key);
    expected += "key " + std::to_string(code) + "\n";
    // One key at a time, as a person types: the Esc key is told from the
    // start of a key's sequence by the pause after it.
    ASSERT_TRUE(logged(expected)) << "after " << key << ": " << log();
  }
  EXPECT_EQ(run_status(20s), std::optional<int>(0));
}

// The survey example over a terminal: its menu, the form, F10 the chart
// (the picture a batch run with the same keys writes), P prints it, a key
// back to the form, Esc twice to leave.
TEST_F(HarbourXtermTest, SurveyGoesFromItsMenuThroughTheFormToTheChartAndBack) {
  const auto [survey, error] = built("examples/harbour/survey.prg");
  ASSERT_FALSE(survey.empty()) << error;
  const ScratchDir batch;
  const std::string command = "cd " + shell_quote(batch.path().string()) + " && " + shell_quote(survey.string()) +
                              " //GTNUL SNAP 'KEYS={ENTER}Ada{ENTER}43524{F10}{SNAP}x{ESC}{ESC}'"
                              " </dev/null >out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << slurp(batch / "out.txt");
  const DecodedPng expected = decode_png((batch / "chart.png").string());
  ASSERT_TRUE(expected.ok) << expected.error;

  start_in_xterm("vt340", shell_quote(survey.string()));
  std::string text;
  ASSERT_TRUE(shows_text("Patient survey, spring 2024", 20s, text)) << text;
  type("Return");
  ASSERT_TRUE(shows_text("Answers of respondent 1", 20s, text)) << text;
  for (const char* key : {"A", "d", "a", "Return", "4", "3", "5", "2", "4"}) type(key);
  ASSERT_TRUE(shows_text("Answers of respondent 2", 20s, text)) << text;
  type("F10");
  EXPECT_TRUE(comes_to_show_picture(expected));
  type("p");
  const std::filesystem::path print = dir_ / "survey.prn";
  for (int i = 0; i < 400 && !(std::filesystem::exists(print) && std::filesystem::file_size(print) > 1000); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(std::filesystem::exists(print)) << "no print";
  EXPECT_EQ(slurp(print).substr(0, 5), std::string("\r\x1b" "3\x18\n"));
  type("x");
  ASSERT_TRUE(shows_text("Answers of respondent 2", 20s, text)) << text;
  EXPECT_NE(text.find("Nursing care"), std::string::npos) << text;
  EXPECT_EQ(text.find("Very good"), std::string::npos) << "the chart's text is on the screen: " << text;
  type("Escape");
  ASSERT_TRUE(shows_text("Patient survey, spring 2024", 20s, text)) << text;
  type("Escape");
  EXPECT_EQ(run_status(20s), std::optional<int>(0)) << slurp(dir_ / "xterm.err");
}

// A terminal that does not answer the request for its attributes (the
// test's pseudo-terminal, which answers only GTTRM's cursor position
// question) gets the notice in place of the chart, once, no picture, and
// the program goes on.
TEST(HarbourTerminal, ATerminalThatDoesNotAnswerGetsTheNotice) {
  std::string why_not;
  if (!harbour_at_hand(why_not)) GTEST_SKIP() << why_not;
  const auto [program, error] = built("harbour/tests/terminal/terminal.prg");
  ASSERT_FALSE(program.empty()) << error;
  const ScratchDir dir;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0) << "no pseudo-terminal";
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("TERM", "xterm", 1);
    execl(program.c_str(), program.c_str(), "screens", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string sent;
  // Reads what the program sends for `time`, answering the cursor
  // position question (one column moved: a UTF-8 terminal).
  auto read_for = [&](std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[65536];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) return;
      const std::size_t before = sent.size();
      sent.append(buf, static_cast<std::size_t>(n));
      if (sent.find("\x1b[6n", before > 4 ? before - 4 : 0) != std::string::npos) {
        ASSERT_EQ(::write(master, "\x1b[1;2R", 6), 6);
      }
    }
  };
  auto log = [&] { return slurp(dir / "log.txt"); };
  auto press_when_logged = [&](const std::string& logged, const char* key) {
    for (int i = 0; i < 100 && log().find(logged) == std::string::npos; ++i) read_for(100ms);
    ASSERT_NE(log().find(logged), std::string::npos) << log();
    read_for(300ms);
    ASSERT_EQ(::write(master, key, 1), 1);
  };
  press_when_logged("version", "a");
  press_when_logged("chart", "b");
  press_when_logged("text again", "c");
  // The terminal closes as the program exits, a moment before the
  // program can be reaped: from then on read_for returns at once, so the
  // wait is counted in time, not in reads.
  int status = -1;
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    read_for(100ms);
    std::this_thread::sleep_for(10ms);
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << sent;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(log(), "version SX surveyx: the emulated machine's screen in a terminal (GTSX over GTTRM)\n"
                   "key 97\nchart\nkey 98\ntext again\nkey 99\n");
  const std::size_t notice = sent.find(terminal::no_sixel_notice);
  EXPECT_NE(notice, std::string::npos);
  EXPECT_EQ(sent.find(terminal::no_sixel_notice, notice + 1), std::string::npos) << "the notice came twice";
  EXPECT_EQ(sent.find("\x1bP"), std::string::npos) << "a picture was sent";
  EXPECT_NE(sent.find("After the chart"), std::string::npos);
}

}  // namespace
