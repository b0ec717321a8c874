// DEC sixel pictures of palette images, as the VT340 and the terminals
// that followed it draw them.
//
// A picture is a DCS string: ESC P 0;1;0 q (aspect 1:1 by the raster
// attributes, pixels of value 0 in the data left as they are: every pixel of
// the image is painted by its own colour, so nothing depends on the
// terminal's background), the raster attributes " 1;1;W;H, one colour
// register a palette entry (# n;2;R;G;B in percent), then the pixels in
// bands of six rows: for each colour used in the band, # n and one sixel
// character a column (63 + the bits of the six rows, the top row the lowest
// bit), runs of four or more as ! count char, $ back to the band's start
// for the next colour, - to the next band; ESC \ ends it.
#pragma once

#include <string>

#include "gfx/render.h"

namespace terminal {

// Appends the image as a sixel picture to `out`. Images of more than 256
// colours or no pixels append nothing.
void append_sixel(const gfx::Image& image, std::string& out);

// The percent (0-100) a colour channel is sent as, and the channel a
// terminal makes of it again (rounded): sixel colours carry whole percents,
// so a channel can come back up to 1.3 steps away from what it was.
constexpr int channel_percent(uint8_t value) { return (value * 100 + 127) / 255; }
constexpr uint8_t percent_channel(int percent) { return static_cast<uint8_t>((percent * 255 + 50) / 100); }

}  // namespace terminal
