#include <gtest/gtest.h>

#include "support/cli.h"

namespace {

using namespace testing_support;

TEST(Cli, KeyWaitLeavesTheKeyForInkeyAndTheTraceShowsTheCall) {
  ScratchDir dir;
  write_file(dir / "k.prg", "KEYBOARD \"x\"\nCFUNCZ(41)\n? INKEY()\n");
  CliResult r = run_surveyx(dir, "run k.prg --trace t.jsonl");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "120\n");
  EXPECT_EQ(slurp(dir / "t.jsonl"), "{\"line\":2,\"routine\":\"CFUNCZ\",\"params\":[{\"N\":41}],\"result\":null}\n");
}

TEST(Cli, TraceShowsEveryKindOfParameter) {
  ScratchDir dir;
  write_file(dir / "t.prg", "cfuncz(6, , 'A' + CHR(0), .T., -2.5)\n");
  CliResult r = run_surveyx(dir, "run --trace=t.jsonl t.prg");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(dir / "t.jsonl"),
            "{\"line\":1,\"routine\":\"CFUNCZ\",\"params\":[{\"N\":6},{\"U\":null},{\"C\":\"4100\"},{\"L\":true},"
            "{\"N\":-2.5}],\"result\":null}\n");
}

TEST(Cli, SyntaxErrorExitsTwoWithFileLineColumn) {
  ScratchDir dir;
  write_file(dir / "bad.prg", "? 1\n? \"unclosed\n");
  CliResult r = run_surveyx(dir, "run bad.prg");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "bad.prg:2:3: unterminated string\n");
  EXPECT_EQ(r.out, "") << "nothing runs before the whole script is parsed";
}

TEST(Cli, WaitForAKeyThatCannotComeExitsThree) {
  ScratchDir dir;
  write_file(dir / "w.prg", "? 'before'\nCFUNCZ(41)\n? 'after'\n");
  CliResult r = run_surveyx(dir, "run w.prg");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "before\n");
  EXPECT_NE(r.err.find("w.prg:2: waiting for a key"), std::string::npos) << r.err;
}

TEST(Cli, KeysOptionFillsTheBuffer) {
  ScratchDir dir;
  write_file(dir / "k.prg", "CFUNCZ(41)\n? INKEY(), INKEY()\n");
  CliResult r = run_surveyx(dir, "run k.prg --keys ab");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "97 98\n");
}

TEST(Cli, RunErrorExitsOneAndNamesTheLine) {
  ScratchDir dir;
  write_file(dir / "e.prg", "? 1\n? 1 / 0\n");
  CliResult r = run_surveyx(dir, "run e.prg");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(r.err, "e.prg:2: zero divisor\n");
}

TEST(Cli, UsageErrorsHelpAndVersion) {
  ScratchDir dir;
  EXPECT_EQ(run_surveyx(dir, "run").status, 2);
  EXPECT_EQ(run_surveyx(dir, "run x.prg --bogus").status, 2);
  EXPECT_EQ(run_surveyx(dir, "frobnicate").status, 2);
  CliResult no_wait = run_surveyx(dir, "run x.prg --no-wait");
  EXPECT_EQ(no_wait.status, 2);
  EXPECT_NE(no_wait.err.find("--no-wait goes with --window"), std::string::npos) << no_wait.err;
  CliResult missing = run_surveyx(dir, "run missing.prg");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot open script 'missing.prg'"), std::string::npos);
  // The printer's idle time and language, from the options and the
  // environment.
  write_file(dir / "x.prg", "? 1\n");
  struct PrinterCase {
    std::string args;
    std::string message;
  };
  for (const PrinterCase& c :
       {PrinterCase{"run x.prg --print-idle -1", "--print-idle needs a number of seconds from 0 to 86400, not '-1'"},
        PrinterCase{"run x.prg --print-idle soon", "not 'soon'"},
        PrinterCase{"run x.prg --printer-language ps", "--printer-language is escp or pcl, not 'ps'"}}) {
    CliResult r = run_surveyx(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(run_surveyx(dir, "run x.prg --print-idle 0.5 --printer-language pcl").status, 0);
  setenv("SURVEYX_PRINT_IDLE", "later", 1);
  CliResult env = run_surveyx(dir, "run x.prg");
  unsetenv("SURVEYX_PRINT_IDLE");
  EXPECT_EQ(env.status, 2);
  EXPECT_NE(env.err.find("SURVEYX_PRINT_IDLE='later' is not a number of seconds"), std::string::npos) << env.err;
  CliResult help = run_surveyx(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: surveyx"), std::string::npos);
  EXPECT_EQ(run_surveyx(dir, "run -h").status, 0);
  CliResult version = run_surveyx(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("surveyx ", 0), 0u);
}

}  // namespace
