// Case folding of names and keywords: the host language, the adapter and
// monitor names and file extensions fold the 26 ASCII letters only, whatever
// the locale, so a byte past 127 is never changed.
#pragma once

#include <string>
#include <string_view>

namespace base {

constexpr char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upper(std::string_view text);
std::string lower(std::string_view text);

// True when the two are the same text with letters of either case.
bool same_ignoring_case(std::string_view a, std::string_view b);

}  // namespace base
