// Key presses in the window as the host language's INKEY() codes.
//
// Characters arrive as text (SDL_TEXTINPUT, UTF-8) and become their code
// page 437 bytes, as a DOS keyboard driver delivers them; a character the
// code page lacks is dropped. The keys that type no character come as key
// presses (SDL_KEYDOWN) and get the codes the host language gives them:
// Enter 13, Esc 27, Backspace 8, Tab 9; up 5, down 24, left 19, right 4,
// Home 1, End 6, PgUp 18, PgDn 3, Del 7, Ins 22; F1 28, F2 to F10 -1 to -9.
#pragma once

#include <SDL_keycode.h>

#include <deque>
#include <optional>
#include <string_view>

namespace window {

// The INKEY() code of a key that types no character, or nothing for a key
// that types one (it comes as text) or has no code.
std::optional<int> inkey_code(SDL_Keycode key);

// Appends the code page 437 byte of each character of `utf8` to `keys`.
// Control characters are not text: they come as key presses. Malformed
// UTF-8 is skipped byte by byte.
void append_text_keys(std::string_view utf8, std::deque<int>& keys);

}  // namespace window
