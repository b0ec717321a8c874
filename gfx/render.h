// The screen of an adapter as its monitor shows it, as an image of palette
// indexes with the colours they stand for: for snapshots and windows.
//
// Graphics modes give exactly the mode's pixels, whose values are the colour
// indexes the chart code drew, with the adapter's palette for the mode.
//
// Text modes are drawn cell by cell from the character and attribute bytes
// (render_text, for the adapter's own cells or any other text screen, such
// as a host runtime's screen buffer), in the cells of the adapter's
// character generator: VGA 9x16 (720x400),
// MCGA 8x16, EGA 8x14 on an enhanced colour monitor and 8x8 on a colour
// one, CGA 8x8, and 9x14 for mode 7 on MDA, Hercules and EGA (VGA shows mode
// 7 in 9x16 cells). In 9-pixel cells the 9th column follows
// gfx::repeats_8th_column. The
// 40-column mode 1 is shown with every pixel doubled in width, as the
// adapters do with their halved dot clock, so it fills the same screen.
//
// Colour attributes: foreground the low nibble, background bits 4-6 (the 16
// colours of the EGA/VGA default palette). Bit 7 is the blink bit, which the
// adapters have on at start: a still picture shows the text steadily in its
// visible phase and does not turn bit 7 into a bright background.
//
// Monochrome attributes (mode 7): 0x00 (and 0x08, 0x80, 0x88) invisible,
// 0x70 (and 0x78, 0xF0, 0xF8) reverse video, black on normal; every other
// value is normal or, with bit 3, intense foreground on black, underlined
// when attribute & 7 is 1. Blink is shown steady as above.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/adapter.h"

namespace gfx {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height palette indexes, row by row
  std::vector<Rgb> palette;     // every pixel value is below its size
  Rgb at(int x, int y) const { return palette[pixels[static_cast<std::size_t>(y) * width + x]]; }
};

// How a text mode's cells are shown on an adapter and monitor.
struct TextLook {
  int cell_width = 8;
  int cell_height = 8;
  int x_repeat = 1;         // 2 for the 40-column mode
  bool monochrome = false;  // monochrome attributes rather than colours
};
TextLook text_look(AdapterKind kind, Monitor monitor, int16_t mode);
// The look of an 80-column text mode of `rows` rows: 25 as text_look
// gives it; 43 (EGA on an enhanced colour monitor, VGA) and 50 (VGA) in the
// 8x8 font the BIOS loads for them, in the adapter's cell width (9 on
// VGA). Nothing for a size the adapter cannot show.
std::optional<TextLook> text_look_for_rows(AdapterKind kind, Monitor monitor, int16_t mode, int rows);

// The colours a text mode's attributes are drawn with: mono_text_palette
// for monochrome attributes, else the 16 attribute colours.
std::span<const Rgb> text_palette(const TextLook& look);

// The cursor of a text mode: the scan lines `top` to `bottom` (0-based,
// inclusive) of the cell at `row`, `column` (0-based) drawn in the cell's
// foreground colour, as the CRT controller does in its visible phase.
struct TextCursor {
  int row = 0, column = 0;
  int top = 0, bottom = 0;
};

// A text screen of `columns` x `rows` cells (row by row; `cells` must hold
// that many) drawn in `look` with `glyphs` (of look.cell_height rows; null:
// blank cells) and `palette` (text_palette(look), or colours of the
// caller's own with an entry for every value the attributes select).
Image render_text(std::span<const TextCell> cells, int columns, int rows, const TextLook& look,
                  const GlyphTable* glyphs, std::span<const Rgb> palette,
                  std::optional<TextCursor> cursor = std::nullopt);

// The adapter's screen as its monitor shows it (no cursor is drawn).
Image render_screen(const Adapter& adapter);

// The image as 3 bytes (red, green, blue) a pixel, row by row.
std::vector<uint8_t> rgb_bytes(const Image& image);

}  // namespace gfx
