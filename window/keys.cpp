#include "window/keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "gfx/font.h"

namespace window {
namespace {

constexpr std::array<std::pair<SDL_Keycode, int>, 25> kKeyCodes{{
    {SDLK_RETURN, 13},  {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},  {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},
    {SDLK_UP, 5},       {SDLK_DOWN, 24},     {SDLK_LEFT, 19},    {SDLK_RIGHT, 4},     {SDLK_HOME, 1},
    {SDLK_END, 6},      {SDLK_PAGEUP, 18},   {SDLK_PAGEDOWN, 3}, {SDLK_DELETE, 7},    {SDLK_INSERT, 22},
    {SDLK_F1, 28},      {SDLK_F2, -1},       {SDLK_F3, -2},      {SDLK_F4, -3},       {SDLK_F5, -4},
    {SDLK_F6, -5},      {SDLK_F7, -6},       {SDLK_F8, -7},      {SDLK_F9, -8},       {SDLK_F10, -9},
}};

// The next code point of `s` from `at`, moving `at` past it; a malformed or
// cut-short sequence gives nothing and moves one byte.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  int length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07;
  } else {
    ++at;
    return std::nullopt;
  }
  if (s.size() - at < static_cast<std::size_t>(length)) {
    ++at;
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return std::nullopt;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  at += static_cast<std::size_t>(length);
  return cp;
}

}  // namespace

std::optional<int> inkey_code(SDL_Keycode key) {
  for (const auto& [k, code] : kKeyCodes) {
    if (k == key) return code;
  }
  return std::nullopt;
}

void append_text_keys(std::string_view utf8, std::deque<int>& keys) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::optional<char32_t> cp = next_code_point(utf8, at);
    if (!cp || *cp < 0x20 || *cp == 0x7F) continue;
    // Bytes 0x01-0x1F of the code page stand for the control keys when
    // typed, so only 0x20 and up are looked up.
    const auto begin = gfx::cp437_unicode.begin() + 0x20;
    const auto found = std::find(begin, gfx::cp437_unicode.end(), *cp);
    if (found != gfx::cp437_unicode.end()) keys.push_back(static_cast<int>(found - gfx::cp437_unicode.begin()));
  }
}

}  // namespace window
