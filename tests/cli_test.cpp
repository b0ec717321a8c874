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
  CliResult help = run_surveyx(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: surveyx"), std::string::npos);
  EXPECT_EQ(run_surveyx(dir, "run -h").status, 0);
  CliResult version = run_surveyx(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("surveyx ", 0), 0u);
}

}  // namespace
