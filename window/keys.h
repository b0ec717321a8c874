// Key presses in the window, as the project's own key type, and their
// codes for the script runner's INKEY().
//
// Characters arrive as text (UTF-8) and become their code page 437 bytes,
// as a DOS keyboard driver delivers them; a character the code page lacks
// is dropped. The keys that type no character come as named keys with the
// Shift, Ctrl and Alt keys held; a letter or digit held with Ctrl or Alt
// types nothing either and comes as that character with its modifiers.
//
// The runner's INKEY() codes of the named keys: Enter 13, Esc 27,
// Backspace 8, Tab 9; up 5, down 24, left 19, right 4, Home 1, End 6, PgUp
// 18, PgDn 3, Del 7, Ins 22; F1 28, F2 to F10 -1 to -9.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace window {

enum class KeyName : uint8_t {
  character,  // a character: Key::character
  enter, escape, backspace, tab,
  up, down, left, right, home, end, page_up, page_down, insert, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

struct Key {
  KeyName name = KeyName::character;
  // KeyName::character: the code page 437 byte typed, or, with Ctrl or Alt
  // held, the lower-case letter or the digit of the key.
  uint8_t character = 0;
  bool shift = false, ctrl = false, alt = false;
  bool operator==(const Key&) const = default;
};

// The runner's INKEY() code of a key: the byte of a character (a letter or
// digit held with Alt gives its own byte, held with Ctrl nothing), the code
// of a named key (held modifiers do not change it), nothing for a named key
// without a code (F11, F12).
std::optional<int> inkey_code(const Key& key);

// Appends the code page 437 byte of each character of `utf8` to `keys`.
// Control characters are not text: they come as key presses. Malformed
// UTF-8 is skipped byte by byte.
void append_text_keys(std::string_view utf8, std::deque<int>& keys);

}  // namespace window
