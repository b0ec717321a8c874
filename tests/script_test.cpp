#include <gtest/gtest.h>

#include <sstream>

#include "runner/interpreter.h"
#include "runner/script.h"
#include "support/harness.h"

namespace {

using namespace testing_support;

// Parses and runs a script on a fresh machine, giving what `?` printed.
std::string run(const std::string& source, runner::Machine* machine = nullptr) {
  auto parsed = runner::parse_script(source, "t.prg");
  if (parsed.error) {
    throw std::runtime_error(std::to_string(parsed.error->pos.line) + ":" +
                             std::to_string(parsed.error->pos.column) + ": " + parsed.error->message);
  }
  std::ostringstream out;
  Harness h;
  runner::run_script(*parsed.script, machine ? *machine : h.machine(), {out});
  return out.str();
}

TEST(Script, ExpressionsAndPrinting) {
  EXPECT_EQ(run("? 1 + 2 * 3, (1 + 2) * 3, 7 / 2, -5, 3.75\n"), "7 9 3.5 -5 3.75\n");
  EXPECT_EQ(run("? 'ab' + \"cd\", .T., .f., NIL\n"), "abcd .T. .F. NIL\n");
  EXPECT_EQ(run("?\n"), "\n");
  EXPECT_EQ(run("x := 2\nX := x * 10 // comment\n? x && another\n* whole-line comment\n"), "20\n");
  EXPECT_EQ(run("? LEN(REPLICATE('ab', 3) + SPACE(2)), CHR(65) + CHR(321)\n"), "8 AA\n");
}

TEST(Script, ForLoops) {
  EXPECT_EQ(run("s := 0\nFOR i := 1 TO 4\n  s := s + i\nNEXT\n? s, i\n"), "10 5\n");
  EXPECT_EQ(run("for i := 10 to 1 step -3\n? i\nnext i\n"), "10\n7\n4\n1\n");
  EXPECT_EQ(run("FOR i := 1 TO 0\n? i\nNEXT\n"), "");
  EXPECT_EQ(run("FOR i := 1 TO 2\nFOR j := 1 TO 2\n? i * 10 + j\nNEXT\nNEXT\n"), "11\n12\n21\n22\n");
}

TEST(Script, KeyboardAndInkey) {
  EXPECT_EQ(run("KEYBOARD 'ab'\n? INKEY(), INKEY(), INKEY()\n"), "97 98 0\n");
}

TEST(Script, ParseErrorsCarryLineAndColumn) {
  struct Case {
    const char* source;
    const char* where;
    const char* message;
  };
  const Case cases[] = {
      {"? 1\n? \"open\n", "2:3", "unterminated string"},
      {"? nosuch(1)\n", "1:3", "unknown function NOSUCH"},
      {"? y\n", "1:3", "used before it is assigned"},
      {"x := x + 1\n", "1:6", "used before it is assigned"},
      {"FOR i := 1 TO 3\n? i\n", "1:1", "FOR without NEXT"},
      {"NEXT\n", "1:1", "NEXT without FOR"},
      {"? 1 +\n", "1:6", "expected a value"},
      {"? (1\n", "1:5", "expected ')'"},
      {"? CHR(1, 2)\n", "1:3", "at most 1"},
      {"? 1 2\n", "1:5", "unexpected number 2"},
      {"12\n", "1:1", "cannot start"},
      {"? 'a' @\n", "1:7", "unexpected '@'"},
      {"? 1\0\n", "1:4", "zero byte"},
      {"FOR i := 1 TO 2\nNEXT j\n", "2:6", "does not close"},
  };
  for (const Case& c : cases) {
    std::string source(c.source, std::char_traits<char>::length(c.source));
    if (std::string(c.message) == "zero byte") source = std::string("? 1\0\n", 5);
    auto parsed = runner::parse_script(source, "t.prg");
    ASSERT_TRUE(parsed.error.has_value()) << c.source;
    EXPECT_EQ(std::to_string(parsed.error->pos.line) + ":" + std::to_string(parsed.error->pos.column), c.where)
        << c.source << " -> " << parsed.error->message;
    EXPECT_NE(parsed.error->message.find(c.message), std::string::npos) << parsed.error->message;
  }
}

TEST(Script, DeepNestingIsAnErrorNotACrash) {
  const std::string deep = "? " + std::string(100000, '(') + "1" + std::string(100000, ')') + "\n";
  auto parsed = runner::parse_script(deep, "t.prg");
  ASSERT_TRUE(parsed.error.has_value());
  EXPECT_NE(parsed.error->message.find("nested too deeply"), std::string::npos);
  const std::string minus = "? " + std::string(100000, '-') + "1\n";
  EXPECT_TRUE(runner::parse_script(minus, "t.prg").error.has_value());
}

TEST(Script, RunErrorsNameTheLine) {
  struct Case {
    const char* source;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"? 1\n? 1 / 0\n", 2, "zero divisor"},
      {"? 'a' + 1\n", 1, "argument error"},
      {"? LEN(5)\n", 1, "must be a string"},
      {"? REPLICATE('ab', 40000)\n", 1, "string overflow"},
      {"FOR i := 1 TO 2 STEP 0\nNEXT\n", 1, "STEP"},
      {"KEYBOARD 5\n", 1, "needs a string"},
  };
  for (const Case& c : cases) {
    try {
      run(c.source);
      ADD_FAILURE() << c.source << " ran";
    } catch (const runner::RunError& e) {
      EXPECT_EQ(e.line(), c.line) << c.source;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The machine's tick runs after every statement and every pass of a loop
// (an empty loop too), so a window sees the screen between statements; a
// closed console raised there, or by a key source in a wait for a key, ends
// the run with the line it happened on.
TEST(Script, TickRunsBetweenStatementsAndAClosedConsoleEndsTheRun) {
  Harness h;
  int ticks = 0;
  h.machine().set_tick([&] { ++ticks; });
  EXPECT_EQ(h.run("x := 1\n? x\nFOR i := 1 TO 3\nNEXT\n"), "1\n");
  // Two statements, three passes of the loop, the loop itself.
  EXPECT_EQ(ticks, 6);

  ticks = 0;
  h.machine().set_tick([&] {
    if (++ticks == 2) throw dos::ConsoleClosed("the window was closed");
  });
  try {
    h.run("? 1\n? 2\n? 3\n");
    ADD_FAILURE() << "ran to its end";
  } catch (const runner::ConsoleClosedError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_STREQ(e.what(), "the window was closed");
  }

  struct ClosedWindow final : dos::KeySource {
    void poll(std::deque<int>&, int) override { throw dos::ConsoleClosed("the window was closed"); }
  } closed;
  h.machine().set_tick({});
  h.machine().keyboard().attach(&closed);
  try {
    h.run("? 1\nCFUNCZ(41)\n? 3\n");
    ADD_FAILURE() << "ran to its end";
  } catch (const runner::ConsoleClosedError& e) {
    EXPECT_EQ(e.line(), 2);
  }
  EXPECT_EQ(h.machine().host().blocks_alive(), 0u);
  h.machine().keyboard().attach(nullptr);
}

}  // namespace
