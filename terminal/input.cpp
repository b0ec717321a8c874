#include "terminal/input.h"

#include <algorithm>
#include <array>

#include "base/cp437.h"

namespace terminal {
namespace {

constexpr char esc = 0x1b;

// The code of an ESC [ ... or ESC O ... sequence's final byte and number,
// or nothing.
std::optional<int> sequence_code(char final, int number) {
  switch (final) {
    case 'A': return 5;
    case 'B': return 24;
    case 'C': return 4;
    case 'D': return 19;
    case 'H': return 1;
    case 'F': return 6;
    case 'P': return 28;  // SS3 P / CSI 1;m P: F1 to F4 of VT100 keyboards
    case 'Q': return -1;
    case 'R': return -2;
    case 'S': return -3;
    case '~':
      switch (number) {
        case 1: case 7: return 1;   // Home, as rxvt and the Linux console send it
        case 4: case 8: return 6;   // End
        case 2: return 22;
        case 3: return 7;
        case 5: return 18;
        case 6: return 3;
        case 11: return 28;
        case 12: return -1;
        case 13: return -2;
        case 14: return -3;
        case 15: return -4;
        case 17: return -5;
        case 18: return -6;
        case 19: return -7;
        case 20: return -8;
        case 21: return -9;
        default: return std::nullopt;
      }
    default: return std::nullopt;
  }
}

// The code page 437 byte of a Unicode character typed, or nothing.
std::optional<int> cp437_byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  const auto begin = base::cp437_unicode.begin() + 0x80;
  const auto found = std::find(begin, base::cp437_unicode.end(), c);
  if (found == base::cp437_unicode.end()) return std::nullopt;
  return static_cast<int>(found - base::cp437_unicode.begin());
}

}  // namespace

bool DeviceAttributes::sixel() const { return std::find(features.begin(), features.end(), 4) != features.end(); }

ReplyScan find_device_attributes(std::string_view bytes) {
  ReplyScan scan;
  for (std::size_t at = bytes.find(esc); at != std::string_view::npos; at = bytes.find(esc, at + 1)) {
    // ESC [ ? or the 8-bit CSI is not looked for: the request is sent in
    // 7-bit form and terminals answer in kind.
    std::size_t i = at + 1;
    if (i < bytes.size() && bytes[i] != '[') continue;
    if (i + 1 < bytes.size() && bytes[i + 1] != '?') continue;
    i += 2;
    std::vector<int> numbers;
    long number = 0;
    bool digits = false, bad = false;
    for (; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        number = std::min(number * 10 + (c - '0'), 1000000L);
        digits = true;
      } else if (c == ';' || c == 'c') {
        numbers.push_back(digits ? static_cast<int>(number) : 0);
        number = 0;
        digits = false;
        if (c == 'c') break;
      } else {
        bad = true;
        break;
      }
    }
    if (bad) continue;
    if (i >= bytes.size()) {
      scan.found = ReplyScan::Found::partial;
      scan.begin = at;
      scan.end = bytes.size();
      return scan;
    }
    scan.found = ReplyScan::Found::whole;
    scan.begin = at;
    scan.end = i + 1;
    scan.attributes.terminal_class = numbers.front();
    scan.attributes.features.assign(numbers.begin() + 1, numbers.end());
    return scan;
  }
  return scan;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<int>& codes) {
  held_.append(bytes);
  decode(codes, false);
}

void KeyDecoder::flush(std::vector<int>& codes) { decode(codes, true); }

void KeyDecoder::decode(std::vector<int>& codes, bool all) {
  std::size_t at = 0;
  const std::string_view b = held_;
  while (at < b.size()) {
    const auto c = static_cast<unsigned char>(b[at]);
    if (c == esc) {
      if (at + 1 >= b.size()) {
        if (!all) break;
        codes.push_back(27);
        ++at;
        continue;
      }
      const char kind = b[at + 1];
      if (kind != '[' && kind != 'O') {
        // Esc then a key of its own (Alt held, or Esc typed before it).
        codes.push_back(27);
        ++at;
        continue;
      }
      // ECMA-48's form: parameter bytes (0x30-0x3F), intermediate bytes
      // (0x20-0x2F), a final byte (0x40-0x7E). Keys carry digits and ;
      // only; a private parameter (< = > ?) marks a report, such as a
      // device attributes reply come too late, which is no key.
      std::size_t i = at + 2;
      int first = 0;
      bool in_first = true, report = false;
      for (; i < b.size() && b[i] >= 0x30 && b[i] <= 0x3f; ++i) {
        if (b[i] == ';') in_first = false;
        else if (b[i] > '9') report = true;
        else if (in_first) first = std::min(first * 10 + (b[i] - '0'), 10000);
      }
      while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2f) ++i;
      if (i >= b.size()) {
        if (!all) break;
        // Never completed: Esc, and the rest as characters.
        codes.push_back(27);
        ++at;
        continue;
      }
      const char final = b[i];
      if (final >= 0x40 && final <= 0x7e) {
        if (!report) {
          if (const auto code = sequence_code(final, first)) codes.push_back(*code);
        }
        at = i + 1;
      } else {
        codes.push_back(27);
        ++at;
      }
      continue;
    }
    if (c < 0x80) {
      // NUL (Ctrl-Space) is no key: INKEY() gives 0 for none.
      if (c != 0) codes.push_back(c == 0x7f ? 8 : c);
      ++at;
      continue;
    }
    // UTF-8: the length from the lead byte; a malformed byte is skipped.
    const int length = c >= 0xf8 ? 0 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
    if (length == 0) {
      ++at;
      continue;
    }
    if (at + static_cast<std::size_t>(length) > b.size()) {
      if (!all) break;
      ++at;
      continue;
    }
    char32_t cp = c & (0x7f >> length);
    bool ok = true;
    for (int k = 1; k < length; ++k) {
      const auto cont = static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
      if ((cont & 0xc0) != 0x80) {
        ok = false;
        break;
      }
      cp = cp << 6 | (cont & 0x3f);
    }
    // An overlong form of an ASCII character is malformed too.
    if (!ok || cp < 0x80) {
      ++at;
      continue;
    }
    if (const auto code = cp437_byte(cp)) codes.push_back(*code);
    at += static_cast<std::size_t>(length);
  }
  held_.erase(0, at);
}

}  // namespace terminal
