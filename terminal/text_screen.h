// Text screens as a terminal shows them: each cell's character in UTF-8
// (code page 437 as the adapters draw it) at its place, in the colours of
// its attribute byte.
//
// Colour attributes: the foreground the low nibble, the background bits 4-6,
// in the 16 colours of the text modes (gfx/palette.h), as the terminal's 16
// ANSI colours: the IBM order has blue in bit 0 and red in bit 2, ANSI the
// other way round; the intensity bit selects the bright eight (SGR 90-97).
// Bit 7 (blink) is shown steadily, as a still picture of the adapter shows
// it. Monochrome attributes (mode 7) as gfx/render.h describes them: normal,
// intense (bold), underlined, reverse video, invisible.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gfx/adapter.h"

namespace terminal {

struct TextScreen {
  int columns = 0, rows = 0;
  std::vector<gfx::TextCell> cells;  // columns * rows, row by row
  bool monochrome = false;
  bool operator==(const TextScreen&) const = default;
};

// The SGR sequence (CSI 0;... m) that sets a cell's colours.
std::string attribute_sgr(uint8_t attribute, bool monochrome);

// Appends what draws `screen` on a terminal whose top-left cells it fills:
// every cell when `before` is null or of another size or kind, else only
// the cells that differ from `before`. Leaves the colours as the last cell
// drawn set them.
void append_text_screen(const TextScreen& screen, const TextScreen* before, std::string& out);

}  // namespace terminal
