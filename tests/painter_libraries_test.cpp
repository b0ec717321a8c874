// The print preview's painter (cairo, and the fontconfig it brings) is
// loaded only by what paints printed pages: a run of a chart to a PNG
// neither needs nor loads it. The dynamic loader's own record of the files
// it maps (LD_DEBUG=files) tells, libraries loaded later by dlopen
// included.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/cli.h"

namespace {

using namespace testing_support;

// The dynamic loader's record of one run of `surveyx ARGS` in `dir`: every
// file it mapped, one "file=NAME" line each.
std::string libraries_loaded_by(const ScratchDir& dir, const std::string& args) {
  const char* bin = std::getenv("SURVEYX_BINARY");
  const std::string cmd = "cd " + shell_quote(dir.path().string()) + " && LD_DEBUG=files LD_DEBUG_OUTPUT=loader " +
                          shell_quote(bin ? bin : SURVEYX_BINARY) + " " + args + " </dev/null >.stdout 2>.stderr";
  const int raw = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << slurp(dir / ".stderr");
  std::string record;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("loader.", 0) == 0) record += slurp(entry.path());
  }
  return record;
}

TEST(PainterLibraries, AChartRunToAPngLoadsNeitherCairoNorFontconfig) {
  ScratchDir dir;
  const std::string chart = std::string(SURVEYX_SOURCE_DIR) + "/examples/chart.prg";
  const std::string record = libraries_loaded_by(dir, "run " + shell_quote(chart) + " --png chart.png");
  EXPECT_TRUE(std::filesystem::exists(dir / "chart.png"));
  // The record is the loader's: it names the C library every run maps.
  EXPECT_NE(record.find("file=libc.so"), std::string::npos) << record;
  EXPECT_EQ(record.find("libcairo"), std::string::npos) << record;
  EXPECT_EQ(record.find("libfontconfig"), std::string::npos) << record;
}

// The same record of a preview, which paints: there cairo and fontconfig
// are loaded, so the record would show them in a chart run too.
TEST(PainterLibraries, APreviewOfPrinterDataLoadsCairoAndFontconfig) {
  ScratchDir dir;
  write_file(dir / "page.prn", "\x1b@Preview\r\n\x0c");
  const std::string record = libraries_loaded_by(dir, "preview page.prn -o page.png");
  EXPECT_TRUE(std::filesystem::exists(dir / "page.png"));
  EXPECT_NE(record.find("libcairo"), std::string::npos) << record;
  EXPECT_NE(record.find("libfontconfig"), std::string::npos) << record;
}

}  // namespace
