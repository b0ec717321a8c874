#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "base/staged_file.h"
#include "support/cli.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDir;

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(StagedFile, ReplacesTheTargetWholeAndLeavesNothingElse) {
  ScratchDir dir;
  testing_support::write_file(dir / "out.png", "old");
  EXPECT_EQ(base::replace_file(dir / "out.png", bytes_of("new contents")), std::nullopt);
  EXPECT_EQ(testing_support::slurp(dir / "out.png"), "new contents");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.png"});
}

TEST(StagedFile, TwoWritersOfOneTargetHaveTheirOwnTemporaryFiles) {
  ScratchDir dir;
  base::StagedFile a(dir / "out.png");
  base::StagedFile b(dir / "out.png");
  ASSERT_EQ(a.error(), "");
  ASSERT_EQ(b.error(), "");
  EXPECT_EQ(a.write(bytes_of("first")), std::nullopt);
  EXPECT_EQ(b.write(bytes_of("second")), std::nullopt);
  EXPECT_EQ(names_in(dir.path()).size(), 2u) << "two temporary files, no target yet";
  EXPECT_EQ(b.commit(), std::nullopt);
  EXPECT_EQ(a.commit(), std::nullopt);
  EXPECT_EQ(testing_support::slurp(dir / "out.png"), "first") << "each renamed whole";
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.png"});
}

TEST(StagedFile, OneNotCommittedLeavesTheOldFileAndNoTemporaryFile) {
  ScratchDir dir;
  testing_support::write_file(dir / "out.png", "old");
  {
    base::StagedFile f(dir / "out.png");
    EXPECT_EQ(f.write(bytes_of("half")), std::nullopt);
  }
  EXPECT_EQ(testing_support::slurp(dir / "out.png"), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.png"});

  const auto missing = base::replace_file(dir / "no-such-dir" / "out.png", bytes_of("x"));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(*missing, "No such file or directory");
}

// A device cannot be replaced by a file: it is written as it is, and keeps
// being the device; a directory is no file to write.
TEST(StagedFile, ADeviceIsWrittenInPlaceAndADirectoryRefused) {
  struct Case {
    const char* target;
    std::optional<std::string> problem;
  };
  for (const Case& c : {Case{"/dev/null", std::nullopt}, Case{"/dev/full", "No space left on device"}}) {
    EXPECT_EQ(base::replace_file(c.target, bytes_of("x")), c.problem) << c.target;
    EXPECT_TRUE(fs::is_character_file(c.target)) << c.target << " is still the device";
  }
  ScratchDir dir;
  fs::create_directory(dir / "folder");
  EXPECT_EQ(base::replace_file(dir / "folder", bytes_of("x")), std::optional<std::string>("Is a directory"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"folder"});
}

TEST(AsciiCase, FoldsTheAsciiLettersOnly) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      {"cfuncz", "CFUNCZ", true}, {"X_Screen", "x_sCREEN", true}, {"abc", "abd", false},
      {"abc", "ab", false},       {"\xE4", "\xC4", false},        {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(base::same_ignoring_case(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(base::upper("sx_snapshot.png\xE4"), "SX_SNAPSHOT.PNG\xE4");
  EXPECT_EQ(base::lower("CHART.PNG"), "chart.png");
}

}  // namespace
