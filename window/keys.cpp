#include "window/keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/cp437.h"
#include "base/utf8.h"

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
    const std::optional<char32_t> cp = base::next_code_point(utf8, at, base::Utf8Policy::lenient);
    if (!cp || *cp < 0x20 || *cp == 0x7F) continue;
    // Bytes 0x01-0x1F of the code page stand for the control keys when
    // typed, so only 0x20 and up are typed.
    const std::optional<uint8_t> byte = base::cp437_byte(*cp);
    if (byte && *byte >= 0x20) keys.push_back(*byte);
  }
}

}  // namespace window
