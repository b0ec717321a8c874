// Scripts that are huge, binary, deeply nested or never end: each gives a
// clear error with its line, never a crash, a hang or a run out of memory;
// and a run writes nothing but the files its options name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "runner/interpreter.h"
#include "runner/script.h"
#include "support/cli.h"
#include "support/harness.h"

namespace {

using namespace testing_support;

std::string repeat(const std::string& s, std::size_t times) {
  std::string out;
  out.reserve(s.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += s;
  return out;
}

TEST(ScriptLimits, HostileTextIsRefusedWithItsLineAndColumn) {
  struct Case {
    std::string name, source, where, message;
  };
  const std::string big_string = "? '" + std::string(65536, 'x') + "'\n";
  const Case cases[] = {
      {"larger than 8 MiB", repeat("? 1\n", (runner::max_script_bytes >> 2) + 1), "1:1", "larger than 8 MiB"},
      {"a zero byte", std::string("? 1\n? 2\n?\0 3\n", 13), "3:2", "zero byte"},
      {"a byte above 0x7F outside a string", "? 1\n? \xC3\xA9\n", "2:3", "unexpected byte 0xC3 outside a string"},
      {"a control byte", "? 1 \x07\n", "1:5", "unexpected byte 0x07"},
      {"a line too long", "? 1\n? " + repeat("1+", 140000) + "1\n", "2:262145", "line longer than 262144 bytes"},
      {"a string past the host's limit", big_string, "1:3", "string longer than 65535 bytes"},
      {"a chain of a thousand operators", "x := " + repeat("1+", 1000) + "1\n", "1:", "nested too deeply"},
      {"a thousand signs", "? " + repeat("-", 1000) + "1\n", "1:", "nested too deeply"},
      {"nested calls", "? " + repeat("LEN(", 70) + "'a'" + std::string(70, ')') + "\n", "1:", "nested too deeply"},
      {"65 nested loops", repeat("FOR i := 1 TO 1\n", 65) + repeat("NEXT\n", 65), "65:1", "nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const runner::ParseResult parsed = runner::parse_script(c.source, "t.prg");
    ASSERT_TRUE(parsed.error.has_value());
    const std::string where = std::to_string(parsed.error->pos.line) + ":" + std::to_string(parsed.error->pos.column);
    EXPECT_EQ(where.substr(0, c.where.size()), c.where) << parsed.error->message;
    EXPECT_NE(parsed.error->message.find(c.message), std::string::npos) << parsed.error->message;
  }
}

TEST(ScriptLimits, WhatStaysInsideTheLimitsParsesAndRuns) {
  Harness h;
  // Bytes above 0x7F and invalid UTF-8 inside a string are the string's
  // bytes, as the host language's code page has them.
  EXPECT_EQ(h.run("? LEN('\xFF\xC3(\x80')\n"), "4\n");
  EXPECT_EQ(h.run("* comment \xFF\xFE\n? 1 // \xC3\n"), "1\n");
  // The deepest expression allowed is also evaluated: a chain of 999
  // additions is 1,000 levels.
  EXPECT_EQ(h.run("? " + repeat("1+", 999) + "1\n"), "1000\n");
  EXPECT_EQ(h.run("x := '" + std::string(65535, 'y') + "'\n? LEN(x)\n"), "65535\n");
  EXPECT_EQ(h.run(repeat("FOR i := 1 TO 1\n", 64) + "? i\n" + repeat("NEXT\n", 64)), "1\n");
}

TEST(ScriptLimits, LoopsThatCouldNeverEndOrFillMemoryStopWithTheirLine) {
  struct Case {
    std::string source;
    int line;
    std::string message;
  };
  const std::string big = "1" + std::string(308, '0');  // 1e308
  const Case cases[] = {
      // 1e16 + 1 is 1e16: the variable would never move.
      {"? 1\nFOR i := 10000000000000000 TO 20000000000000000\nNEXT\n", 2, "no longer changes the loop variable"},
      {"big := " + big + "\nFOR i := big * 10 - big * 10 TO 1\nNEXT\n", 2, "FOR start must be a finite number"},
      {"big := " + big + "\nFOR i := 1 TO big * 10 - big * 10\nNEXT\n", 2, "FOR limit must be a number"},
      {"big := " + big + "\nFOR i := 1 TO 5\n  i := big * 10 - big * 10\nNEXT\n", 2, "not a number"},
      // Keys typed ahead and never read.
      {"FOR i := 1 TO 1000000\n  KEYBOARD SPACE(10000)\nNEXT\n", 2, "would hold more than 65535 keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 60));
    Harness h;
    try {
      h.run(c.source);
      ADD_FAILURE() << "ran to its end";
    } catch (const runner::RunError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A loop whose body moves the variable on is not stopped.
  Harness h;
  EXPECT_EQ(h.run("FOR i := 10000000000000000 TO 10000000000010000\n  i := i + 2000\nNEXT\n? i\n"),
            "10000000000012000\n");
}

TEST(ScriptLimits, AStepBudgetStopsARunOnTheLineItReached) {
  Harness h;
  const auto parsed = runner::parse_script("? 'a'\nFOR i := 1 TO 1000\n  x := i\nNEXT\n", "t.prg");
  ASSERT_TRUE(parsed.script.has_value());
  std::ostringstream out;
  runner::RunOutput budget{out};
  budget.max_steps = 20;
  try {
    runner::run_script(*parsed.script, h.machine(), budget);
    ADD_FAILURE() << "ran to its end";
  } catch (const runner::StepLimitError& e) {
    EXPECT_TRUE(e.line() == 2 || e.line() == 3) << e.line();
    EXPECT_NE(std::string(e.what()).find("limit of 20 steps"), std::string::npos) << e.what();
  }
  EXPECT_EQ(out.str(), "a\n");
  std::ostringstream all;
  runner::run_script(*parsed.script, h.machine(), runner::RunOutput{all});  // no limit
  EXPECT_EQ(all.str(), "a\n");
}

TEST(ScriptLimits, ScriptsThatAreNoFilesOrNeverEndAreRefused) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "folder");
  const CliResult folder = run_surveyx(dir, "run folder");
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.err, "surveyx run: cannot read script 'folder': it is a directory\n");
  // An endless device is read only as far as the size limit.
  const CliResult zeros = run_surveyx(dir, "run /dev/zero");
  EXPECT_EQ(zeros.status, 2);
  EXPECT_EQ(zeros.err, "/dev/zero:1:1: script is larger than 8 MiB\n");
}

// Every built-in and routine that does not print, in a run without --png,
// --trace or --printer: the directory holds only the script afterwards.
TEST(ScriptLimits, ARunWritesNothingItWasNotAskedTo) {
  ScratchDir dir;
  write_file(dir / "all.prg",
             "KEYBOARD 'ab'\n"
             "CFUNCZ(0)\nCFUNCZ(1, 3)\nCFUNCZ(2, 3)\nCFUNCZ(4, 'x', 1)\nCFUNCZ(5, 1, 1, 9, 9, 3)\n"
             "CFUNCZ(11, 1, 300, 200, 100, 0, 0, 0, 1, 1, 1, 1, .F.)\nCFUNCZ(21, 1, 1, 2, 'text')\n"
             "CFUNCZ(22, 1, 1, 2)\nCFUNCZ(23, 2, 14)\nCFUNCZ(24, 1, 0, 'a', 'b', 1, 2)\nCFUNCZ(25, 0, 'label')\n"
             "CFUNCZ(41)\nCFUNCZ(51)\nCFUNCZ(3)\nCFUNCZ(61)\n"
             "s := SAVESCREEN(0, 0, 1, 1)\nRESTSCREEN(2, 2, 3, 3, s)\n"
             "? X_SCREEN(1, 1, 2, CHR(1) + 'a'), X_REWORD(' me '), LEN(REPLICATE('a', 3) + SPACE(2)), CHR(65)\n"
             "? INKEY(), INKEY(), INKEY()\n");
  const CliResult r = run_surveyx(dir, "run all.prg");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".stderr", ".stdout", "all.prg"}));
}

}  // namespace
