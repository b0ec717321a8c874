// Gathering 8 pixels of one byte each into the 8 bits of one PNG byte,
// 8 at a time in a 64-bit word.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace pngwrite {

// 8 bytes as a word, the first in the low byte.
inline std::uint64_t little_endian_word(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Bit 0 of each byte of the word, byte 0's in bit 128 of the result:
// multiplying moves bit 0 of byte k to bit 63 - k, and no two of the
// products meet in a bit.
inline std::uint8_t gather_low_bits(std::uint64_t word) {
  return static_cast<std::uint8_t>(((word & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
}

}  // namespace pngwrite
