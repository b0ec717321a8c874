// Code page 437, the IBM PC's character set, as Unicode: what the display
// adapters' character generators draw and what DOS printers set up for the
// graphics table print (PC-8 on a page printer).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace base {

// The graphic characters the adapters draw for 0x01-0x1F and 0x7F (smileys,
// card suits, arrows, the house), and U+0000 for 0x00, which shows as a
// blank cell.
extern const std::array<char32_t, 256> cp437_unicode;

// The other way: the byte whose character is `code_point` (0x01-0x1F for
// the graphic characters of the control codes, 0x00 for U+0000), nothing
// when the code page lacks it.
std::optional<uint8_t> cp437_byte(char32_t code_point);

}  // namespace base
