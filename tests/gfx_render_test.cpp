#include <gtest/gtest.h>

#include <vector>

#include "gfx/adapter.h"
#include "gfx/render.h"
#include "support/picture.h"

namespace {

using gfx::AdapterKind;
using gfx::Monitor;
using testing_support::Picture;
using testing_support::same_picture;

TEST(GfxRender, TextCellsOfEachAdapterAndMonitor) {
  struct Row {
    AdapterKind kind;
    Monitor monitor;
    int16_t mode;
    int width, height, repeat;
    bool mono;
  };
  const Row rows[] = {
      {AdapterKind::vga, Monitor::analog, 3, 9, 16, 1, false},     {AdapterKind::vga, Monitor::analog, 7, 9, 16, 1, true},
      {AdapterKind::vga, Monitor::analog, 1, 9, 16, 2, false},     {AdapterKind::mcga, Monitor::analog, 2, 8, 16, 1, false},
      {AdapterKind::ega, Monitor::enhanced, 3, 8, 14, 1, false},   {AdapterKind::ega, Monitor::colour, 3, 8, 8, 1, false},
      {AdapterKind::ega, Monitor::mono, 7, 9, 14, 1, true},        {AdapterKind::cga, Monitor::colour, 1, 8, 8, 2, false},
      {AdapterKind::hercules, Monitor::mono, 7, 9, 14, 1, true},   {AdapterKind::mda, Monitor::mono, 7, 9, 14, 1, true},
  };
  for (const Row& r : rows) {
    const gfx::TextLook look = gfx::text_look(r.kind, r.monitor, r.mode);
    const std::string what = std::string(gfx::adapter_name(r.kind)) + " mode " + std::to_string(r.mode);
    EXPECT_EQ(look.cell_width, r.width) << what;
    EXPECT_EQ(look.cell_height, r.height) << what;
    EXPECT_EQ(look.x_repeat, r.repeat) << what;
    EXPECT_EQ(look.monochrome, r.mono) << what;
    gfx::Adapter a(r.kind, r.monitor, r.mode);
    const gfx::Image image = gfx::render_screen(a);
    EXPECT_EQ(image.width, a.info().columns * r.width * r.repeat) << what;
    EXPECT_EQ(image.height, a.info().rows * r.height) << what;
  }
}

// Glyphs with an asymmetric "F" and, for 0xB3 and 0xC4, glyphs whose 8th
// column is lit.
gfx::GlyphTable glyphs(int height) {
  gfx::GlyphTable t;
  t.height = height;
  t.rows.assign(256 * static_cast<std::size_t>(height), 0);
  for (int r = 0; r < height; ++r) {
    const auto row = static_cast<std::size_t>(r);
    t.rows['F' * static_cast<std::size_t>(height) + row] = r == 1 ? 0xFE : (r == 5 ? 0xF0 : (r > 1 && r < 10 ? 0xC0 : 0));
    t.rows[0xB3 * static_cast<std::size_t>(height) + row] = r % 2 ? 0x01 : 0x18;
    t.rows[0xC4 * static_cast<std::size_t>(height) + row] = r % 2 ? 0x01 : 0x18;
  }
  return t;
}

// The expected cell: glyph in the foreground, the rest background; the
// 9th column repeats the 8th for the line drawing bytes only.
void draw_cell(Picture& p, int x0, int y0, int cw, const gfx::GlyphTable& t, uint8_t c, uint8_t fg, uint8_t bg,
               int underline = -1) {
  p.glyph(x0, y0, cw, t.glyph(c), fg, bg);
  for (int r = 0; r < t.height; ++r) {
    const bool col8 = t.glyph(c)[static_cast<std::size_t>(r)] & 1;
    if (cw == 9) p.at(x0 + 8, y0 + r) = (c >= 0xC0 && c <= 0xDF && col8) ? fg : bg;
    if (r == underline)
      for (int x = 0; x < cw; ++x) p.at(x0 + x, y0 + r) = fg;
  }
}

TEST(GfxRender, VgaTextShowsAttributeColoursAndTheNinthColumnRule) {
  gfx::Adapter a(AdapterKind::vga, Monitor::analog, 3);
  const gfx::GlyphTable t = glyphs(16);
  a.set_glyphs(t);
  auto cells = a.text_cells();
  cells[0] = {'F', 0x1E};        // yellow on blue
  cells[1] = {0xC4, 0x9C};       // blink bit: shown steady, light red on blue
  cells[2] = {0xB3, 0x4F};       // white on red, no 9th column
  cells[80 * 24 + 79] = {'F', 0x70};
  const gfx::Image image = gfx::render_screen(a);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  ASSERT_EQ(image.palette.size(), 16u);
  EXPECT_EQ(image.palette[14], (gfx::Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(image.palette[6], (gfx::Rgb{0xAA, 0x55, 0x00})) << "brown, not dark yellow";
  Picture want(720, 400, 0);
  draw_cell(want, 0, 0, 9, t, 'F', 14, 1);
  draw_cell(want, 9, 0, 9, t, 0xC4, 12, 1);
  draw_cell(want, 18, 0, 9, t, 0xB3, 15, 4);
  draw_cell(want, 711, 384, 9, t, 'F', 0, 7);
  EXPECT_TRUE(same_picture(image.pixels, want));
}

TEST(GfxRender, MonochromeAttributes) {
  gfx::Adapter a(AdapterKind::mda, Monitor::mono, 7);
  const gfx::GlyphTable t = glyphs(14);
  a.set_glyphs(t);
  struct Row {
    uint8_t attribute, fg, bg;
    bool underline;
  };
  using namespace gfx;
  const Row rows[] = {
      {0x07, mono_normal, mono_black, false},  {0x0F, mono_intense, mono_black, false},
      {0x01, mono_normal, mono_black, true},   {0x09, mono_intense, mono_black, true},
      {0x70, mono_black, mono_normal, false},  {0x78, mono_black, mono_normal, false},
      {0xF0, mono_black, mono_normal, false},  {0x00, mono_black, mono_black, false},
      {0x88, mono_black, mono_black, false},   {0x87, mono_normal, mono_black, false},
      {0x17, mono_normal, mono_black, false},  {0x81, mono_normal, mono_black, true},
  };
  auto cells = a.text_cells();
  for (std::size_t i = 0; i < std::size(rows); ++i) cells[i] = {'F', rows[i].attribute};
  const gfx::Image image = gfx::render_screen(a);
  ASSERT_EQ(image.palette.size(), 3u);
  EXPECT_EQ(image.palette[mono_black], (gfx::Rgb{0, 0, 0}));
  Picture want(720, 350, 0);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    draw_cell(want, static_cast<int>(i) * 9, 0, 9, t, 'F', rows[i].fg, rows[i].bg, rows[i].underline ? 12 : -1);
  }
  EXPECT_TRUE(same_picture(image.pixels, want));
}

TEST(GfxRender, FortyColumnTextIsDoubledInWidth) {
  gfx::Adapter a(AdapterKind::cga, Monitor::colour, 1);
  const gfx::GlyphTable t = glyphs(8);
  a.set_glyphs(t);
  a.text_cells()[39] = {'F', 0x0A};
  const gfx::Image image = gfx::render_screen(a);
  ASSERT_EQ(image.width, 640);
  Picture want(640, 200, 0);
  for (int r = 0; r < 8; ++r)
    for (int x = 0; x < 16; ++x) want.at(624 + x, r) = (t.glyph('F')[static_cast<std::size_t>(r)] & (0x80u >> (x / 2))) ? 10 : 0;
  EXPECT_TRUE(same_picture(image.pixels, want));
}

TEST(GfxRender, GraphicsModesGiveTheirPixelsAndPalette) {
  struct Row {
    AdapterKind kind;
    Monitor monitor;
    int16_t start, mode;
    std::size_t colours;
    gfx::Rgb highest;
  };
  const Row rows[] = {
      {AdapterKind::cga, Monitor::colour, 3, 6, 2, {0xFF, 0xFF, 0xFF}},
      {AdapterKind::hercules, Monitor::mono, 7, 8, 2, {0xFF, 0xFF, 0xFF}},
      {AdapterKind::ega, Monitor::mono, 7, 15, 4, {0xFF, 0xFF, 0xFF}},
      {AdapterKind::ega, Monitor::enhanced, 3, 16, 16, {0xFF, 0xFF, 0xFF}},
      {AdapterKind::vga, Monitor::analog, 3, 17, 2, {0xFF, 0xFF, 0xFF}},
      {AdapterKind::vga, Monitor::analog, 3, 18, 16, {0xFF, 0xFF, 0xFF}},
  };
  for (const Row& r : rows) {
    gfx::Adapter a(r.kind, r.monitor, r.start);
    ASSERT_NE(a.set_mode(r.mode), 0);
    a.set_colour(99);
    a.move_to(1, 2);
    a.line_to(300, 2);
    const gfx::Image image = gfx::render_screen(a);
    EXPECT_EQ(image.width, a.info().width);
    EXPECT_EQ(image.height, a.info().height);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), a.pixels().begin(), a.pixels().end()));
    ASSERT_EQ(image.palette.size(), r.colours) << "mode " << r.mode;
    EXPECT_EQ(image.palette.back(), r.highest) << "mode " << r.mode;
    EXPECT_EQ(image.at(1, 2), r.highest);
    EXPECT_EQ(image.at(0, 2), (gfx::Rgb{0, 0, 0}));
    const std::vector<uint8_t> rgb = gfx::rgb_bytes(image);
    ASSERT_EQ(rgb.size(), image.pixels.size() * 3);
    const std::size_t at = (2 * static_cast<std::size_t>(image.width) + 1) * 3;
    EXPECT_EQ((gfx::Rgb{rgb[at], rgb[at + 1], rgb[at + 2]}), r.highest);
  }
}

// render_text over cells of the caller's own: the cursor's scan lines in
// the cell's foreground, every other pixel as without it.
TEST(GfxRender, TextOfCallersCellsWithTheCursor) {
  const gfx::GlyphTable table = glyphs(16);
  const gfx::TextLook look = gfx::text_look(AdapterKind::vga, Monitor::analog, 3);
  std::vector<gfx::TextCell> cells(4 * 2, gfx::TextCell{' ', 0x1E});
  cells[5] = gfx::TextCell{'F', 0x4A};
  const gfx::Image plain = gfx::render_text(cells, 4, 2, look, &table, gfx::text_palette(look));
  const gfx::Image with = gfx::render_text(cells, 4, 2, look, &table, gfx::text_palette(look), gfx::TextCursor{1, 1, 13, 14});
  ASSERT_EQ(plain.width, 36);
  ASSERT_EQ(plain.height, 32);
  EXPECT_EQ(plain.palette.size(), 16u);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 36; ++x) {
      const bool cursor = x >= 9 && x < 18 && (y == 16 + 13 || y == 16 + 14);
      const auto at = static_cast<std::size_t>(y) * 36 + static_cast<std::size_t>(x);
      EXPECT_EQ(with.pixels[at], cursor ? 0x0A : plain.pixels[at]) << x << "," << y;
    }
  }
  // The glyph's top bar in cell (1, 1): row 1 of the "F", 0xFE.
  EXPECT_EQ(plain.pixels[static_cast<std::size_t>(17) * 36 + 9], 0x0A);
  EXPECT_EQ(plain.pixels[static_cast<std::size_t>(17) * 36 + 16], 0x04);
  EXPECT_EQ(plain.pixels[0], 0x01);
}

// The text sizes an adapter shows in 80 columns: 25 rows everywhere, 43 on
// EGA (enhanced colour) and VGA, 50 on VGA, in 8-line cells.
TEST(GfxRender, TextLookForRows) {
  struct Case {
    AdapterKind kind;
    Monitor monitor;
    int16_t mode;
    int rows;
    int cell_height;  // 0: not shown
  };
  const Case cases[] = {
      {AdapterKind::vga, Monitor::analog, 3, 25, 16}, {AdapterKind::vga, Monitor::analog, 3, 43, 8},
      {AdapterKind::vga, Monitor::analog, 3, 50, 8},  {AdapterKind::vga, Monitor::analog, 3, 30, 0},
      {AdapterKind::ega, Monitor::enhanced, 3, 43, 8}, {AdapterKind::ega, Monitor::enhanced, 3, 50, 0},
      {AdapterKind::ega, Monitor::colour, 3, 43, 0},  {AdapterKind::cga, Monitor::colour, 3, 43, 0},
      {AdapterKind::mcga, Monitor::analog, 3, 50, 0}, {AdapterKind::mda, Monitor::mono, 7, 25, 14},
      {AdapterKind::hercules, Monitor::mono, 7, 43, 0},
  };
  for (const Case& c : cases) {
    const auto look = gfx::text_look_for_rows(c.kind, c.monitor, c.mode, c.rows);
    const std::string what = std::string(gfx::adapter_name(c.kind)) + " " + std::to_string(c.rows) + " rows";
    EXPECT_EQ(look.has_value(), c.cell_height != 0) << what;
    if (look) {
      EXPECT_EQ(look->cell_height, c.cell_height) << what;
      EXPECT_EQ(look->cell_width, gfx::text_look(c.kind, c.monitor, c.mode).cell_width) << what;
    }
  }
}

}  // namespace
