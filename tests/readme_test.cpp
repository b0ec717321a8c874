// The commands the README shows a user keep working: every indented line of
// the README that starts with `surveyx` and is a command (not a synopsis
// with [options]) runs successfully, in order, in a fresh directory, and
// writes the files the README says it writes. The demo writes the files of
// the README's table.
//
// SURVEYX_DOC_DIR, when set, names an installed share/doc/surveyx/: its
// README and examples are used, with the program SURVEYX_BINARY names
// (packaging/tests/install.sh runs this test so on an installed surveyx).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "support/cli.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

fs::path doc_dir() {
  const char* installed = std::getenv("SURVEYX_DOC_DIR");
  return installed != nullptr && *installed != '\0' ? fs::path(installed) : fs::path(SURVEYX_SOURCE_DIR);
}

std::vector<std::string> readme_lines() {
  std::ifstream in(doc_dir() / "README.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> readme_commands() {
  std::vector<std::string> commands;
  for (const std::string& line : readme_lines()) {
    if (line.rfind("    surveyx ", 0) != 0) continue;
    std::string cmd = line.substr(4);
    if (cmd.find('[') != std::string::npos || cmd.find('|') != std::string::npos) continue;  // a synopsis
    commands.push_back(cmd);
  }
  return commands;
}

// The files of the table after "The demo writes into `surveyx-demo/`".
std::vector<std::string> demo_files() {
  std::vector<std::string> files;
  bool in_table = false;
  const std::regex row("^\\| `([^`]+)` \\|");
  for (const std::string& line : readme_lines()) {
    if (line.find("The demo writes into `surveyx-demo/`") != std::string::npos) in_table = true;
    std::smatch m;
    if (in_table && std::regex_search(line, m, row)) files.push_back(m[1]);
    if (in_table && !files.empty() && line.rfind('|', 0) != 0) break;
  }
  return files;
}

TEST(Readme, EveryCommandItShowsRunsInOrderInAnEmptyFolderAndWritesWhatItSays) {
  const std::vector<std::string> commands = readme_commands();
  ASSERT_FALSE(commands.empty());
  // What the README says each command writes.
  const std::map<std::string, std::vector<std::string>> writes = {
      {"surveyx run examples/demo.prg -o surveyx-demo --printer surveyx-demo/printer.prn --keys \" \"",
       {"surveyx-demo/chart.png", "surveyx-demo/screen.png", "surveyx-demo/printer.prn"}},
      {"surveyx preview surveyx-demo/printer.prn -o print.pdf", {"print.pdf"}},
  };
  ScratchDir dir;
  // The example scripts, where the README says they are.
  fs::create_directory_symlink(doc_dir() / "examples", dir / "examples");
  for (const std::string& cmd : commands) {
    CliResult r = run_surveyx(dir, cmd.substr(std::string("surveyx ").size()));
    EXPECT_EQ(r.status, 0) << cmd << "\n" << r.err;
    const auto said = writes.find(cmd);
    ASSERT_NE(said, writes.end()) << "a README command this test does not know: " << cmd;
    for (const std::string& file : said->second) {
      EXPECT_TRUE(fs::exists(dir / file) && fs::file_size(dir / file) > 0) << cmd << " writes " << file;
    }
  }
}

TEST(Readme, TheDemoWritesTheFilesOfItsTable) {
  const std::vector<std::string> files = demo_files();
  ASSERT_EQ(files.size(), 4u);
  ScratchDir dir;
  CliResult r = run_surveyx(dir, "demo");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& file : files) {
    EXPECT_TRUE(fs::exists(dir / "surveyx-demo" / file) && fs::file_size(dir / "surveyx-demo" / file) > 0) << file;
    EXPECT_NE(r.out.find("surveyx-demo/" + file), std::string::npos) << "the demo lists " << file << ":\n" << r.out;
  }
}

}  // namespace
