// The colours the adapters' monitors show: the 16 colours of the text
// attributes and of the EGA/VGA default palette, and the shades of a
// monochrome monitor's phosphor.
#pragma once

#include <array>
#include <cstdint>

namespace gfx {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The IBM colour set: each of red, green and blue at 0, 2/3 or full
// strength, with the intensity bit adding 1/3 to all three; brown (6) is
// dark yellow with its green halved, as the colour monitors wire it.
inline constexpr std::array<Rgb, 16> sixteen_colours{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// A monochrome monitor's phosphor: dark, normal and intensified video.
inline constexpr Rgb mono_dark{0x00, 0x00, 0x00};
inline constexpr Rgb mono_video{0xAA, 0xAA, 0xAA};
inline constexpr Rgb mono_bright{0xFF, 0xFF, 0xFF};

// The palette of text mode 7 as drawn: black, normal and intense video.
inline constexpr uint8_t mono_black = 0, mono_normal = 1, mono_intense = 2;
inline constexpr std::array<Rgb, 3> mono_text_palette{{mono_dark, mono_video, mono_bright}};

}  // namespace gfx
