// The character sets printers of the time printed their text in, as
// Unicode, so that the preview can draw the characters with an outline
// font and the PDF can hold them as text.
#pragma once

#include <cstdint>

namespace preview {

// IBM PC code page 437: the set of DOS, with its box-drawing and block
// characters in 0xB0-0xDF. 0x00-0x1F and 0x7F give their printable forms
// (the graphics of the PC's screen).
char32_t cp437(std::uint8_t byte);

// HP Roman-8, the LaserJet's default symbol set (8U).
char32_t roman8(std::uint8_t byte);

// HP Math-8 (8M), the LaserJet's mathematical symbol set; control codes
// and the pieces of its composite characters are blanks.
char32_t math8(std::uint8_t byte);

// An Epson international character set (ESC R n): the twelve codes
// 0x23 0x24 0x40 0x5B-0x5E 0x60 0x7B-0x7E that differ between countries
// (0 USA, 1 France, 2 Germany, 3 UK, 4 Denmark I, 5 Sweden, 6 Italy,
// 7 Spain I, 8 Japan, 9 Norway, 10 Denmark II, 11 Spain II, 12 Latin
// America). Other bytes, and unknown sets, give ASCII.
char32_t epson_national(int set, std::uint8_t byte);
inline constexpr int epson_national_sets = 13;

}  // namespace preview
