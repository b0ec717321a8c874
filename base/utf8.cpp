#include "base/utf8.h"

namespace base {

std::optional<char32_t> next_code_point(std::span<const uint8_t> b, std::size_t& at, Utf8Policy policy) {
  const uint8_t lead = b[at];
  std::size_t length;
  char32_t smallest;
  char32_t cp;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, smallest = 0x80, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, smallest = 0x800, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, smallest = 0x10000, cp = lead & 0x07;
  } else {
    ++at;
    return std::nullopt;
  }
  bool good = b.size() - at >= length;
  for (std::size_t i = 1; good && i < length; ++i) {
    good = (b[at + i] & 0xC0) == 0x80;
    cp = cp << 6 | (b[at + i] & 0x3F);
  }
  if (good && policy == Utf8Policy::strict) {
    good = cp >= smallest && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  }
  if (!good) {
    ++at;
    return std::nullopt;
  }
  at += length;
  return cp;
}

std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at, Utf8Policy policy) {
  return next_code_point(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), at, policy);
}

}  // namespace base
