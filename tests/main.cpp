#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "window/leak_suppressions.h"

int main(int argc, char** argv) {
#ifdef SURVEYX_LEAK_CHECKED
  // The programs the tests build whose main is not ours (Harbour programs
  // with the GTSX window) get the same suppressions as a file, through the
  // environment they inherit, in a folder of the test run's own.
  std::filesystem::path folder;
  if (std::getenv("LSAN_OPTIONS") == nullptr) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "surveyx-lsan-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) != nullptr) {
      folder = tmpl;
      std::ofstream(folder / "lsan.supp") << surveyx_leak_suppressions;
      const std::string options = "suppressions=" + (folder / "lsan.supp").string() + ":print_suppressions=0";
      ::setenv("LSAN_OPTIONS", options.c_str(), 1);
    }
  }
#endif
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
#ifdef SURVEYX_LEAK_CHECKED
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
#endif
  return status;
}
