#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfx/snapshot.h"
#include "support/cli.h"
#include "support/picture.h"

namespace {

using namespace testing_support;

TEST(GfxSnapshot, PixelAspectOfA43Monitor) {
  struct Row {
    int w, h;
    uint32_t x, y;
  };
  const Row rows[] = {{640, 350, 48, 35}, {640, 480, 1, 1}, {640, 200, 12, 5},
                      {720, 348, 45, 29}, {720, 400, 27, 20}, {720, 350, 54, 35}};
  for (const Row& r : rows) {
    EXPECT_EQ(gfx::pixels_per_unit_4_3(r.w, r.h), std::make_pair(r.x, r.y)) << r.w << "x" << r.h;
  }
}

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GfxSnapshot, WritesPaletteIndexesPaletteAndAspectAndReplacesAFileWhole) {
  ScratchDir dir;
  gfx::Image image;
  image.width = 5;
  image.height = 3;
  image.pixels = {0, 1, 2, 3, 0,  //
                  3, 3, 0, 1, 1,  //
                  2, 0, 0, 0, 1};
  image.palette = {{0, 0, 0}, {0x10, 0x20, 0x30}, {0xAA, 0x55, 0x00}, {0xFF, 0xFF, 0xFF}};
  write_file(dir / "out.png", "an older file");
  ASSERT_EQ(gfx::write_png(image, dir / "out.png"), std::nullopt);
  const DecodedPng d = decode_png((dir / "out.png").string());
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.width, 5);
  EXPECT_EQ(d.height, 3);
  EXPECT_EQ(d.bit_depth, 2) << "four colours take 2 bits a pixel";
  EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(d.pixels, image.pixels);
  EXPECT_EQ(d.palette, image.palette);
  EXPECT_TRUE(d.has_phys);
  EXPECT_EQ(d.ppu_x, 5u);  // 3 * 5 : 4 * 3
  EXPECT_EQ(d.ppu_y, 4u);
  EXPECT_EQ(d.phys_unit, PNG_RESOLUTION_UNKNOWN);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.png"}) << "no temporary file is left";
  EXPECT_EQ(std::filesystem::status(dir / "out.png").permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::others_read);
}

// The fewest bits a pixel that hold every index, and the indexes read back
// whatever the depth: an asymmetric picture 11 pixels wide, so that each
// depth ends a row inside a byte, holding the palette's highest index.
TEST(GfxSnapshot, BitDepthIsTheFewestThatHoldThePalette) {
  struct Row {
    std::size_t colours;
    int bit_depth;
  };
  const Row rows[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}};
  ScratchDir dir;
  for (const Row& r : rows) {
    EXPECT_EQ(gfx::png_bit_depth(r.colours), r.bit_depth) << r.colours << " colours";
    gfx::Image image;
    image.width = 11;
    image.height = 3;
    for (int i = 0; i < image.width * image.height; ++i) {
      const std::size_t v = (static_cast<std::size_t>(i) * 7 + static_cast<std::size_t>(i) / 11) % r.colours;
      image.pixels.push_back(static_cast<uint8_t>(i == 4 ? r.colours - 1 : v));
    }
    for (std::size_t c = 0; c < r.colours; ++c) {
      image.palette.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c), static_cast<uint8_t>(c / 2)});
    }
    const std::string name = "d" + std::to_string(r.colours) + ".png";
    ASSERT_EQ(gfx::write_png(image, dir / name), std::nullopt) << r.colours;
    const DecodedPng d = decode_png((dir / name).string());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.bit_depth, r.bit_depth) << r.colours << " colours";
    EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(d.pixels, image.pixels) << r.colours << " colours";
    EXPECT_EQ(d.palette, image.palette) << r.colours << " colours";
  }
}

TEST(GfxSnapshot, FailuresLeaveNothingBehind) {
  ScratchDir dir;
  gfx::Image image;
  image.width = 2;
  image.height = 1;
  image.pixels = {0, 2};
  image.palette = {{0, 0, 0}, {1, 1, 1}};
  write_file(dir / "old.png", "kept");
  auto error = gfx::write_png(image, dir / "old.png");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("beyond the palette"), std::string::npos) << *error;
  EXPECT_EQ(slurp(dir / "old.png"), "kept");
  image.pixels = {0, 1};
  error = gfx::write_png(image, dir / "missing" / "x.png");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("missing/x.png"), std::string::npos) << *error;
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old.png"});
}

TEST(GfxSnapshot, ChartScreenOnEgaHoldsTheGlyphsAtTheirCells) {
  ScratchDir dir;
  write_file(dir / "chart.prg",
             "? CFUNCZ(0)\n"
             "CFUNCZ(21, 2, 5, 14, \"Survey\")\n"
             "CFUNCZ(21, 10, 40, 12, CHR(201) + CHR(205) + CHR(187))\n"
             "CFUNCZ(21, 24, 77, 10, \"end\")\n");
  const CliResult r = run_surveyx(dir, "run chart.prg --adapter ega --png out.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "16\n");
  const DecodedPng d = decode_png((dir / "out.png").string());
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.width, 640);
  ASSERT_EQ(d.height, 350);
  EXPECT_EQ(d.ppu_x, 48u);
  EXPECT_EQ(d.ppu_y, 35u);
  ASSERT_EQ(d.palette.size(), 16u);
  EXPECT_EQ(d.palette[12], (gfx::Rgb{0xFF, 0x55, 0x55}));
  const gfx::GlyphTable& g14 = gfx::standard_glyphs()[1];
  Picture want(640, 350, 0);
  auto text = [&](int row, int column, const std::string& s, uint8_t colour) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      want.glyph((column + static_cast<int>(i)) * 8, row * 14, 8, g14.glyph(static_cast<uint8_t>(s[i])), colour);
    }
  };
  text(2, 5, "Survey", 14);
  text(10, 40, "\xC9\xCD\xBB", 12);
  text(24, 77, "end", 10);
  EXPECT_TRUE(same_picture(d.pixels, want));
}

TEST(GfxSnapshot, ChartOpenGivesEachAdaptersChartModeAndTheSnapshotItsSize) {
  struct Row {
    const char* adapter;
    const char* out;
    int width, height;
    int bit_depth;  // 16 colours in 4 bits, 2 in 1; the MDA text screen shows 3 greys, in 2
  };
  const Row rows[] = {{"ega", "16\n", 640, 350, 4}, {"cga", "6\n", 640, 200, 1},  {"hercules", "8\n", 720, 348, 1},
                      {"mda", "7\n", 720, 350, 2},  {"vga", "18\n", 640, 480, 4}, {"mcga", "17\n", 640, 480, 1}};
  ScratchDir dir;
  write_file(dir / "open.prg", "? CFUNCZ(0)\n");
  for (const Row& r : rows) {
    const CliResult c = run_surveyx(dir, std::string("run open.prg --png s.png --adapter ") + r.adapter);
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, r.out) << r.adapter;
    const DecodedPng d = decode_png((dir / "s.png").string());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, r.width) << r.adapter;
    EXPECT_EQ(d.height, r.height) << r.adapter;
    EXPECT_EQ(d.bit_depth, r.bit_depth) << r.adapter;
  }
}

TEST(GfxSnapshot, TextScreenIsRenderedAsTheAdapterShowsIt) {
  ScratchDir dir;
  // Through the chart screen and back, so the text keeps its colour.
  write_file(dir / "text.prg", "CFUNCZ(0)\nCFUNCZ(3)\nCFUNCZ(21, 1, 2, 30, \"Hi\")\n");
  const CliResult r = run_surveyx(dir, "run text.prg --png t.png");
  ASSERT_EQ(r.status, 0) << r.err;
  const DecodedPng d = decode_png((dir / "t.png").string());
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.width, 720);
  ASSERT_EQ(d.height, 400);
  EXPECT_EQ(d.ppu_x, 27u);
  EXPECT_EQ(d.ppu_y, 20u);
  const gfx::GlyphTable& g16 = gfx::standard_glyphs()[2];
  Picture want(720, 400, 0);
  want.glyph(18, 16, 9, g16.glyph('H'), 14);
  want.glyph(27, 16, 9, g16.glyph('i'), 14);
  EXPECT_TRUE(same_picture(d.pixels, want)) << "colour 30 blinks: shown steady as yellow";
}

TEST(GfxSnapshot, NoSnapshotAfterARunErrorAndAnUnwritableOneFailsTheRun) {
  ScratchDir dir;
  write_file(dir / "old.png", "kept");
  write_file(dir / "bad.prg", "CFUNCZ(0)\n? LEN(5)\n");
  CliResult r = run_surveyx(dir, "run bad.prg --png old.png");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(slurp(dir / "old.png"), "kept");
  write_file(dir / "ok.prg", "CFUNCZ(0)\n");
  r = run_surveyx(dir, "run ok.prg --png no/such/dir/s.png");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no/such/dir/s.png"), std::string::npos) << r.err;
  for (const char* missing : {"--png", "--png="}) {
    r = run_surveyx(dir, std::string("run ok.prg ") + missing);
    EXPECT_EQ(r.status, 2) << missing;
  }
}

}  // namespace
