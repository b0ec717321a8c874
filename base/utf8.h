// UTF-8, read one code point at a time, with the policy the caller needs:
// strict for data that must be right (a font's Unicode table), lenient for
// text that comes as it comes (keys typed in a window).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace base {

enum class Utf8Policy {
  // A malformed or cut-short sequence, an overlong form, a surrogate or a
  // code point above U+10FFFF is refused.
  strict,
  // Only a malformed or cut-short sequence is refused.
  lenient,
};

// The code point at `at`, moving `at` past its bytes; nothing when the
// sequence is refused, `at` then moved one byte (a lenient reader skips the
// bad byte and reads on). `at` must be inside `bytes`.
std::optional<char32_t> next_code_point(std::span<const uint8_t> bytes, std::size_t& at, Utf8Policy policy);
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at, Utf8Policy policy);

}  // namespace base
