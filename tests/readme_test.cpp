// The commands the README shows a user keep working: every indented line of
// the README that starts with `surveyx` and is a command (not a synopsis
// with [options]) runs successfully, in order, in a fresh directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/cli.h"

namespace {

using namespace testing_support;

std::vector<std::string> readme_commands() {
  std::ifstream in(std::filesystem::path(SURVEYX_SOURCE_DIR) / "README.md");
  std::vector<std::string> commands;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("    surveyx ", 0) != 0) continue;
    std::string cmd = line.substr(4);
    if (cmd.find('[') != std::string::npos || cmd.find('|') != std::string::npos) continue;  // a synopsis
    commands.push_back(cmd);
  }
  return commands;
}

TEST(Readme, EveryCommandItShowsRuns) {
  const std::vector<std::string> commands = readme_commands();
  ASSERT_FALSE(commands.empty());
  ScratchDir dir;
  std::filesystem::create_directory_symlink(std::filesystem::path(SURVEYX_SOURCE_DIR) / "examples",
                                            dir / "examples");
  // The README's commands start from the demo's files, as a user's would.
  ASSERT_EQ(run_surveyx(dir, "demo").status, 0);
  for (const std::string& cmd : commands) {
    CliResult r = run_surveyx(dir, cmd.substr(std::string("surveyx ").size()));
    EXPECT_EQ(r.status, 0) << cmd << "\n" << r.err;
  }
}

}  // namespace
