// A program as a person meets it in Debian's xterm, on a virtual X server
// of the test's own, the program started inside the terminal with no
// display of its own: what the terminal shows as text (xterm's print()
// action, bound to F12, writes its screen into a file of the test's own),
// its screenshot compared with a PNG, keys typed into it through XTEST.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/cli.h"
#include "support/desktop.h"
#include "support/picture.h"
#include "support/xwd.h"

namespace testing_support {

// Whether the screenshot's top-left corner shows the PNG's pixels. Sixel
// colours are whole percents: a channel may come back up to 1.3 steps off
// (terminal/sixel.h), so each pixel must be its own colour within 2 steps
// and nearer to it than to any other colour of the palette.
::testing::AssertionResult shows_picture(const RgbPicture& shot, const DecodedPng& png);

// The characters of a screen's text without its blanks and line ends: the
// same for a line however the terminal wrapped it.
std::string letters_of(std::string_view text);

class XtermTest : public ::testing::Test {
 protected:
  // Skips, with the reason, where Xvfb or xterm is missing or Xvfb does not
  // start.
  void SetUp() override;

  // Starts xterm as `terminal_id` (vt340, vt100) running the shell command
  // line `command` in the scratch folder without DISPLAY, at the top-left
  // corner of the screen with no border, so that the terminal's first
  // pixel is the screen's. The command's exit status goes to the file
  // `status` of the folder.
  void start_in_xterm(const std::string& terminal_id, const std::string& command);

  void type(const std::string& key) const;
  // Whether the terminal comes to show `text` within `timeout`; `last` is
  // the text it showed last.
  bool shows_text(const std::string& text, std::chrono::milliseconds timeout, std::string& last) const;
  // Whether the terminal comes to show the PNG's pixels within 20 seconds.
  ::testing::AssertionResult comes_to_show_picture(const DecodedPng& expected) const;
  // The command's exit status, once it has ended within `timeout`.
  std::optional<int> run_status(std::chrono::milliseconds timeout) const;
  // Whether the file `name` of the scratch folder comes to hold `text`.
  bool file_comes_to_hold(const std::string& name, const std::string& text, std::chrono::milliseconds timeout) const;

  ScratchDir dir_;
  std::optional<VirtualScreen> screen_;
  std::optional<ChildProcess> xterm_;  // goes before the screen it runs on
  std::optional<unsigned long> window_;
};

}  // namespace testing_support
