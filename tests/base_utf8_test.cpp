// UTF-8 read by base::next_code_point under both policies, and code page
// 437 both ways.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/cp437.h"
#include "base/utf8.h"

namespace {

TEST(BaseUtf8, EachPolicyRefusesWhatItShould) {
  struct Case {
    std::string bytes;
    std::optional<char32_t> strict, lenient;
    std::size_t strict_length;  // where `at` ends after the first read
  };
  const Case cases[] = {
      {"A", U'A', U'A', 1},
      {"\xc3\xa9", U'\u00e9', U'\u00e9', 2},
      {"\xe2\x95\x94", U'\u2554', U'\u2554', 3},
      {"\xf0\x9f\x98\x80", U'\U0001F600', U'\U0001F600', 4},
      {"\xc1\x81", std::nullopt, U'A', 1},            // overlong
      {"\xed\xa0\x80", std::nullopt, char32_t{0xD800}, 1},  // a surrogate
      {"\xf4\x90\x80\x80", std::nullopt, char32_t{0x110000}, 1},  // past U+10FFFF
      {"\xe2\x95", std::nullopt, std::nullopt, 1},     // cut short
      {"\xc3(", std::nullopt, std::nullopt, 1},        // not a continuation byte
      {"\xff", std::nullopt, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    std::size_t at = 0;
    EXPECT_EQ(base::next_code_point(c.bytes, at, base::Utf8Policy::strict), c.strict) << c.bytes;
    EXPECT_EQ(at, c.strict ? c.bytes.size() : c.strict_length) << c.bytes;
    at = 0;
    EXPECT_EQ(base::next_code_point(c.bytes, at, base::Utf8Policy::lenient), c.lenient) << c.bytes;
    EXPECT_EQ(at, c.lenient ? c.bytes.size() : 1u) << c.bytes;
  }
}

TEST(BaseCp437, EachByteComesBackFromItsCharacter) {
  for (std::size_t b = 0; b < 256; ++b) {
    EXPECT_EQ(base::cp437_byte(base::cp437_unicode[b]), std::optional<uint8_t>(static_cast<uint8_t>(b))) << b;
  }
  EXPECT_EQ(base::cp437_byte(U'\u20ac'), std::nullopt) << "the euro sign is not in the code page";
  EXPECT_EQ(base::cp437_byte(char32_t{0x7F}), std::nullopt) << "0x7F is the house, U+2302";
}

}  // namespace
