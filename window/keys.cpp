#include "window/keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "gfx/font.h"

namespace window {
namespace {

constexpr std::array<std::pair<KeyName, int>, 24> kKeyCodes{{
    {KeyName::enter, 13},     {KeyName::escape, 27}, {KeyName::backspace, 8}, {KeyName::tab, 9},
    {KeyName::up, 5},         {KeyName::down, 24},   {KeyName::left, 19},     {KeyName::right, 4},
    {KeyName::home, 1},       {KeyName::end, 6},     {KeyName::page_up, 18},  {KeyName::page_down, 3},
    {KeyName::del, 7},        {KeyName::insert, 22}, {KeyName::f1, 28},       {KeyName::f2, -1},
    {KeyName::f3, -2},        {KeyName::f4, -3},     {KeyName::f5, -4},       {KeyName::f6, -5},
    {KeyName::f7, -6},        {KeyName::f8, -7},     {KeyName::f9, -8},       {KeyName::f10, -9},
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

std::optional<int> inkey_code(const Key& key) {
  if (key.name == KeyName::character) {
    // A letter or digit held with Alt types itself, as its text did before
    // the key press was told apart; with Ctrl it types nothing.
    if (key.ctrl) return std::nullopt;
    return key.character;
  }
  for (const auto& [name, code] : kKeyCodes) {
    if (name == key.name) return code;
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
