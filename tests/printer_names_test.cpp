// The names that mean the printer (tests/data/printer_names.txt, which the
// Harbour package's harbour/tests/printernames.prg reads too): the shared
// rule itself, and a script's SET PRINTER TO through the runner.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/printer_names.h"
#include "support/cli.h"
#include "support/harness.h"

namespace {

using namespace testing_support;

struct Row {
  std::string name, runner, harbour;
};

std::vector<Row> table() {
  std::ifstream in(SURVEYX_SOURCE_DIR "/tests/data/printer_names.txt");
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Row r;
    fields >> r.name >> r.runner >> r.harbour;
    rows.push_back(r);
  }
  return rows;
}

TEST(PrinterNames, TheTableIsTheSharedRule) {
  const std::vector<Row> rows = table();
  ASSERT_GE(rows.size(), 10u);
  for (const Row& r : rows) {
    EXPECT_EQ(machine::dos_printer_name(r.name), r.runner == "printer") << r.name;
    EXPECT_EQ(machine::harbour_default_printer(r.name), r.harbour == "printer") << r.name;
  }
}

TEST(PrinterNames, SetPrinterToInAScript) {
  for (const Row& r : table()) {
    ScratchDir dir;
    runner::MachineOptions options;
    options.output_dir = dir.path();
    Harness h(options);
    const std::string script = "SET PRINTER ON\nSET CONSOLE OFF\nSET PRINTER TO " + r.name + "\n?? 'x'\n";
    if (r.runner == "refused") {
      EXPECT_THROW(h.run(script), std::exception) << r.name;
      continue;
    }
    h.run(script);
    const auto& bytes = h.printer().bytes();
    const std::string printed(bytes.begin(), bytes.end());
    if (r.runner == "printer") {
      EXPECT_EQ(printed, "x") << r.name << ": the run's printer";
      EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << r.name << ": no file of that name";
    } else {
      EXPECT_EQ(printed, "") << r.name;
      const std::string file = r.name.find('.') == std::string::npos ? r.name + ".prn" : r.name;
      EXPECT_EQ(slurp(dir / file), "x") << r.name << ": a file of that name";
    }
  }
}

}  // namespace
