// Text printed by scripts: the bytes `?`, `??` and EJECT send to the
// printer (DOS handle 4), SET PRINTER and SET CONSOLE, SET PRINTER TO a
// file, PROW() and PCOL().
#include <gtest/gtest.h>

#include <string>

#include "support/cli.h"
#include "support/harness.h"

namespace {

using namespace testing_support;

std::string printed(const Harness& h) {
  const auto& b = const_cast<Harness&>(h).printer().bytes();
  return std::string(b.begin(), b.end());
}

TEST(ScriptPrinter, BytesOfTheTextCommands) {
  struct Case {
    const char* script;
    std::string console;
    std::string printer;
  };
  const Case cases[] = {
      {"? 'a'\n", "a\n", ""},
      {"SET PRINTER ON\n? 'a', 1, .T.\n", "a 1 .T.\n", "\r\na 1 .T."},
      {"SET PRINTER ON\n?? 'a', 'b'\n?? 'c'\n", "a bc\n", "a bc"},
      {"SET PRINTER ON\n?\n?\n", "\n\n", "\r\n\r\n"},
      {"SET PRINTER ON\nSET CONSOLE OFF\n? 'x'\nSET CONSOLE ON\n? 'y'\n", "y\n", "\r\nx\r\ny"},
      {"set printer on\n?? 'x'\nset printer off\n? 'y'\n", "x\ny\n", "x"},
      {"EJECT\n", "", "\f"},
      // Standard output gets each `?` line whole at once: `??` goes on only a
      // line `??` began.
      {"SET PRINTER ON\n? 'a'\n?? 'b'\n?? 'c'\n? 'd'\n", "a\nbc\nd\n", "\r\nabc\r\nd"},
      {"SET PRINTER ON\n?? CHR(27) + 'E' + CHR(201) + CHR(0) + CHR(205)\nEJECT\n", std::string("\x1b" "E\xc9\0\xcd\n", 6),
       std::string("\x1b" "E\xc9\0\xcd\f", 6)},
      {"SET PRINTER ON\nSET CONSOLE OFF\n? 'ab'\n?? 'c'\n? PROW(), PCOL()\nEJECT\n? PROW(), PCOL()\n", "",
       "\r\nabc\r\n1 3\f\r\n0 0"},
      {"? PROW(), PCOL()\n? 'not printed'\n? PROW(), PCOL()\n", "0 0\nnot printed\n0 0\n", ""},
  };
  for (const Case& c : cases) {
    Harness h;
    EXPECT_EQ(h.run(c.script), c.console) << c.script;
    EXPECT_EQ(printed(h), c.printer) << c.script;
  }
}

TEST(ScriptPrinter, TextAndChartPrintsShareTheDeviceInOrder) {
  Harness h;
  h.run(
      "CFUNCZ(0)\nSET PRINTER ON\nSET CONSOLE OFF\n?? 'before'\nEJECT\n"
      "r := CFUNCZ(31, 1, 0, ' ')\n? 'after'\n");
  EXPECT_EQ(printed(h), "before\f\n\f\r\nafter") << "the chart print of mode 1 is LF FF alone";
}

TEST(ScriptPrinter, TextAndChartsAreOneJobUpToSetPrinterToOrTheEndOfTheRun) {
  Harness h;
  h.run(
      "SET PRINTER ON\nSET CONSOLE OFF\n?? 'a'\nx := X_REWORD('b')\n?? 'c'\nEJECT\n?? 'd'\nCFUNCZ(0)\n"
      "r := CFUNCZ(31, 1, 0, ' ')\n?? 'e'\n");
  EXPECT_EQ(printed(h), "ac\fd\n\fe");
  // EJECT ends a page, a chart print is part of the report around it: the
  // end of the run ends the one job.
  EXPECT_EQ(h.printer().job_ends(), (std::vector<std::size_t>{7}));

  // SET PRINTER TO ends the job of the printer it leaves.
  ScratchDir dir;
  runner::MachineOptions options;
  options.output_dir = dir.path();
  Harness other(options);
  other.run("SET PRINTER ON\nSET CONSOLE OFF\n?? 'x'\nSET PRINTER TO f.prn\n?? 'y'\nSET PRINTER TO\n?? 'z'\n");
  EXPECT_EQ(printed(other), "xz");
  EXPECT_EQ(other.printer().job_ends(), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(slurp(dir / "f.prn"), "y");
}

TEST(ScriptPrinter, SetPrinterToWritesAPlainFileInTheOutputDirectory) {
  ScratchDir dir;
  runner::MachineOptions options;
  options.output_dir = dir.path();
  Harness h(options);
  write_file(dir / "old.txt", "old;");
  h.run(
      "SET PRINTER ON\n?? 'to device'\nSET PRINTER TO report\n?? 'one'\nr := CFUNCZ(31, 1, 0, ' ')\n"
      "SET PRINTER TO old.txt ADDITIVE\n?? 'two'\nSET PRINTER TO (\"new\" + \".txt\")\n?? 'three'\n"
      "SET PRINTER TO\n? 'back'\nSET PRINTER TO new.txt ADDITIVE\nSET PRINTER TO LPT1\n?? ' lpt1'\nSET PRINTER TO new.txt ADDITIVE\n"
      "SET PRINTER TO prn:\n?? ' prn'\n");
  EXPECT_EQ(slurp(dir / "report.prn"), "one\n\f") << "no extension gives .prn; the chart print follows the file";
  EXPECT_EQ(slurp(dir / "old.txt"), "old;two");
  EXPECT_EQ(slurp(dir / "new.txt"), "three");
  EXPECT_EQ(printed(h), "to device\r\nback lpt1 prn") << "LPT1 and PRN: the printer port itself";
  EXPECT_FALSE(std::filesystem::exists(dir / "LPT1.prn"));

  // Without ADDITIVE the file starts empty; the run's end gives handle 4
  // back to the device it started with.
  h.run("SET PRINTER TO old.txt\nSET PRINTER ON\n?? 'new'\n");
  EXPECT_EQ(slurp(dir / "old.txt"), "new");
  h.run("SET PRINTER ON\n?? '!'\n");
  EXPECT_EQ(printed(h), "to device\r\nback lpt1 prn!") << "a new run starts with the printer off and on the device";

  // A symbolic link in the directory is not followed: it could lead the
  // script's print (and the emptying of the file) out of the directory.
  ScratchDir outside;
  write_file(outside / "precious.txt", "precious");
  std::filesystem::create_symlink(outside / "precious.txt", dir / "link.prn");
  try {
    h.run("SET PRINTER TO link\nSET PRINTER ON\n? 'x'\n");
    ADD_FAILURE() << "a link was followed";
  } catch (const runner::RunError& e) {
    EXPECT_EQ(e.line(), 1);
    EXPECT_NE(std::string(e.what()).find("is a symbolic link"), std::string::npos) << e.what();
  }
  EXPECT_EQ(slurp(outside / "precious.txt"), "precious");
}

TEST(ScriptPrinter, ErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"SET PRINTER TO ../x.prn\n", "not a plain file name"},
      {"SET PRINTER TO /tmp/x.prn\n", "not a plain file name"},
      {"SET PRINTER TO (\"sub/x.prn\")\n", "not a plain file name"},
      {"SET PRINTER TO .hidden\n", "not a plain file name"},
      {"SET PRINTER TO (12)\n", "needs a file name, got numeric"},
  };
  for (const Case& c : cases) {
    Harness h;
    try {
      h.run(c.script);
      ADD_FAILURE() << c.script << " ran";
    } catch (const runner::RunError& e) {
      EXPECT_EQ(e.line(), 1) << c.script;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }

  Harness full;
  full.printer().set_capacity(2);
  try {
    full.run("SET PRINTER ON\n?? 'a'\n? 'bcd'\n");
    ADD_FAILURE() << "a printer that takes nothing more is an error";
  } catch (const runner::RunError& e) {
    EXPECT_EQ(e.line(), 3);
    EXPECT_NE(std::string(e.what()).find("the printer takes no more"), std::string::npos) << e.what();
  }
}

TEST(ScriptPrinter, ParseErrors) {
  struct Case {
    const char* source;
    const char* where;
    const char* message;
  };
  const Case cases[] = {
      {"SET PRINTER\n", "1:12", "expected ON or OFF"},
      {"SET CONSOLE TO x\n", "1:13", "expected ON or OFF"},
      {"SET COLOR TO 'W/B'\n", "1:5", "not a setting"},
      {"SET PRINTER TO x.prn y\n", "1:22", "unexpected 'Y'"},
      {"SET PRINTER ON OFF\n", "1:16", "unexpected 'OFF'"},
      {"EJECT 1\n", "1:1", "expected a call"},
      {"?? 1 2\n", "1:6", "unexpected number 2"},
  };
  for (const Case& c : cases) {
    auto parsed = runner::parse_script(c.source, "t.prg");
    ASSERT_TRUE(parsed.error.has_value()) << c.source;
    EXPECT_EQ(std::to_string(parsed.error->pos.line) + ":" + std::to_string(parsed.error->pos.column), c.where)
        << c.source << " -> " << parsed.error->message;
    EXPECT_NE(parsed.error->message.find(c.message), std::string::npos) << parsed.error->message;
  }
}

TEST(ScriptPrinter, CommandLinePrinterAndSetPrinterToInTheOutputDirectory) {
  ScratchDir dir;
  write_file(dir / "t.prg", "SET PRINTER ON\n?? 'x'\nSET PRINTER TO list.txt\n? 'y'\nEJECT\n");
  std::filesystem::create_directory(dir / "out");
  CliResult r = run_surveyx(dir, "run t.prg -o out --printer dev.prn");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(dir / "dev.prn"), "x");
  EXPECT_EQ(slurp(dir / "out/list.txt"), "\r\ny\f");
  EXPECT_EQ(r.out, "x\ny\n");
}

}  // namespace
