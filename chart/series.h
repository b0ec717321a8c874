// The three series of a bar group and of the legend. A series fixes the
// colour number and the fill pattern of its bars and swatch, so that the
// series stay apart on a monochrome screen, where the colour mapping turns
// all three colours into one.
#pragma once

#include <cstdint>

struct chart_series_style {
  int16_t colour;
  // One 8 x 8 tile: byte 0 is the tile's top row, bit 7 its leftmost pixel.
  uint8_t pattern[8];
};

inline constexpr int16_t chart_series_count = 3;

// Series 1, 2 and 3, in that order: left, middle and right bar of a group.
inline constexpr chart_series_style chart_series[chart_series_count] = {
    // checkerboard of 2 x 2 squares, shifted by one pixel
    {13, {0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99}},
    // solid
    {15, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    // one-pixel diagonal lines rising to the right, 8 pixels apart
    {12, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
};
