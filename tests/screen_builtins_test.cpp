#include <gtest/gtest.h>

#include <filesystem>

#include "support/cli.h"
#include "support/harness.h"

namespace {

using namespace testing_support;

TEST(ScreenBuiltins, RestscreenPutsAnUnpackedImageAndSavescreenReadsItBack) {
  Harness h;  // VGA in text mode 3
  // A 2x3 image: "ABC" on attribute 1Fh, "def" on 4Eh, packed as two
  // literal runs for the characters and two repeat runs for the attributes.
  const std::string out = h.run(
      "packed := CHR(6) + 'ABCdef' + CHR(253) + CHR(31) + CHR(253) + CHR(78)\n"
      "image := X_SCREEN(2, 3, LEN(packed), packed)\n"
      "RESTSCREEN(10, 20, 11, 22, image)\n"
      "? SAVESCREEN(10, 20, 11, 22)\n"
      "? LEN(SAVESCREEN())\n");
  EXPECT_EQ(out, "A\x1F" "B\x1F" "C\x1F" "d\x4E" "e\x4E" "f\x4E\n4000\n");
  const auto cells = h.machine().display().text_cells();
  auto at = [&](int row, int col) { return cells[static_cast<std::size_t>(row * 80 + col)]; };
  EXPECT_EQ(at(10, 20), (gfx::TextCell{'A', 0x1F}));
  EXPECT_EQ(at(10, 22), (gfx::TextCell{'C', 0x1F}));
  EXPECT_EQ(at(11, 20), (gfx::TextCell{'d', 0x4E}));
  EXPECT_EQ(at(11, 22), (gfx::TextCell{'f', 0x4E}));
  EXPECT_EQ(at(10, 23), (gfx::TextCell{' ', 0x07})) << "nothing written outside the rectangle";
  EXPECT_EQ(at(12, 20), (gfx::TextCell{' ', 0x07}));
}

TEST(ScreenBuiltins, RoundTripCutToTheScreenAndShortImages) {
  Harness h;
  EXPECT_EQ(h.run("s := 'x' + CHR(112) + 'y' + CHR(7)\n"
                  "RESTSCREEN(24, 78, 30, 90, s + s)\n"
                  "? LEN(SAVESCREEN(24, 78, 24, 79)), LEN(SAVESCREEN(5, 5, 4, 4)), LEN(SAVESCREEN(0, 0, 0, 0))\n"
                  "RESTSCREEN(0, 0, 0, 79, 'z' + CHR(7) + 'w')\n"),
            "4 0 2\n");
  const auto cells = h.machine().display().text_cells();
  EXPECT_EQ(cells[24 * 80 + 78], (gfx::TextCell{'x', 0x70})) << "cut to the last row and column";
  EXPECT_EQ(cells[24 * 80 + 79], (gfx::TextCell{'y', 0x07}));
  EXPECT_EQ(cells[0], (gfx::TextCell{'z', 0x07}));
  EXPECT_EQ(cells[1], (gfx::TextCell{' ', 0x07})) << "an odd trailing byte is not a cell";
}

}  // namespace

namespace {

TEST(ScreenBuiltins, SnapshotWritesOnlyPlainPngNamesIntoTheOutputDirectory) {
  testing_support::ScratchDir dir;
  runner::MachineOptions options;
  options.output_dir = dir.path();
  testing_support::Harness h(options);
  EXPECT_EQ(h.run("CFUNCZ(0)\n? SX_SNAPSHOT('chart.png'), SX_SNAPSHOT('Second_1.PNG')\n"), ".T. .T.\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "chart.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "Second_1.PNG"));
  for (const char* bad : {"../up.png", "/tmp/abs.png", "sub/x.png", ".hidden.png", "chart.txt", "", "a b.png"}) {
    EXPECT_THROW(h.run(std::string("SX_SNAPSHOT('") + bad + "')\n"), runner::RunError) << bad;
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u) << "nothing else was written";
}

}  // namespace
