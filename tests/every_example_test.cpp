// Every example runs with the command its own header gives, so that the
// commands shown to users keep working.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/cli.h"

namespace {

using namespace testing_support;

// The command of an example's "* Run:" line, without the remark in
// parentheses that may follow it.
std::string run_line(const std::filesystem::path& example) {
  std::ifstream in(example);
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find("Run: ");
    if (line.rfind("*", 0) == 0 && at != std::string::npos) {
      std::string cmd = line.substr(at + 5);
      if (const auto remark = cmd.find("   ("); remark != std::string::npos) cmd.resize(remark);
      return cmd;
    }
  }
  return "";
}

TEST(EveryExample, RunsWithTheCommandItsHeaderGives) {
  const std::filesystem::path examples = std::filesystem::path(SURVEYX_SOURCE_DIR) / "examples";
  const char* bin = std::getenv("SURVEYX_BINARY");
  const std::filesystem::path binary = bin ? bin : SURVEYX_BINARY;
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() != ".prg") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string cmd = run_line(entry.path());
    ASSERT_NE(cmd.find("surveyx "), std::string::npos) << "no '* Run: surveyx ...' line";
    ScratchDir dir;
    std::filesystem::create_directory_symlink(examples, dir / "examples");
    const std::string shell = "cd " + shell_quote(dir.path().string()) + " && PATH=" +
                              shell_quote(binary.parent_path().string()) + ":\"$PATH\" && " + cmd +
                              " </dev/null >.stdout 2>.stderr";
    const int raw = std::system(shell.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
        << cmd << "\n" << slurp(dir / ".stderr") << slurp(dir / ".stdout");
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
