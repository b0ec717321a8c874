// Which printer language a stream is written in.
#include <optional>

#include "pages/interpret.h"
#include "pages/reader.h"

namespace preview {
namespace {

constexpr std::uint8_t esc = 0x1B;

bool digit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// Whether the ESC at `i` opens a PCL parameterised sequence in full PCL
// syntax: ESC, 0x21-0x2F, a group character 0x60-0x7E, a value field, a
// parameter character. ESC/P commands that share the first two bytes
// (ESC ! n, ESC ( C nL nH) carry binary parameters that do not fit it.
bool pcl_sequence(std::span<const std::uint8_t> d, std::size_t i) {
  std::size_t p = i + 1;
  if (p + 2 >= d.size() || d[p] < 0x21 || d[p] > 0x2F) return false;
  ++p;
  if (d[p] < 0x60 || d[p] > 0x7E) return false;
  ++p;
  if (p < d.size() && (d[p] == '+' || d[p] == '-')) ++p;
  const std::size_t digits_from = p;
  while (p < d.size() && digit(d[p])) ++p;
  if (p >= d.size()) return false;
  const bool has_digits = p > digits_from;
  const std::uint8_t name = d[p];
  if (name >= 0x60 && name <= 0x7E) return has_digits;  // a chained parameter
  if (name < 0x40 || name > 0x5E) return false;
  // ESC * r B and ESC * r C end raster graphics without a value.
  return has_digits || (d[i + 1] == '*' && d[i + 2] == 'r' && (name == 'B' || name == 'C'));
}

std::optional<Language> telling_command(std::span<const std::uint8_t> d, std::size_t i) {
  if (i + 1 >= d.size()) return std::nullopt;
  const std::uint8_t c = d[i + 1];
  switch (c) {
    case 'K':
    case 'L':
    case 'Y':
    case 'Z':
    case '3':
    case 'A':
    case '@':
    // The type and line commands of a text job: ESC and these bytes mean
    // nothing to a page printer (where ESC and 0x30-0x7E is a two-byte
    // sequence, of which it knows only E, 9, =, Y, Z and z).
    case 'W':
    case 'M':
    case 'P':
    case 'G':
    case '4':
    case '5':
    case '0':
    case '1':
    case '2':
    case 't':
    case 'R':
    case 'l':
    case 'Q':
    case 'J':
    case 'x':
    case '$':
    // Emphasized and double-strike off, underline, super- and subscript,
    // page length, tabs, 15 per inch: a text job's bold heading ends with
    // ESC F, and PCL has no two-byte command of these letters (nor ESC -,
    // though '-' is one of its parameterised characters).
    case 'F':
    case 'H':
    case '-':
    case 'S':
    case 'T':
    case 'C':
    case 'D':
    case 'B':
    case 'g':
      return Language::escp;
    case '*':
      // ESC/P gives a bit-image density 0 to 7 as a binary byte; PCL a group letter.
      if (i + 2 < d.size() && d[i + 2] <= 7) return Language::escp;
      break;
    case '%':
      if (i + 2 < d.size() && d[i + 2] == '-') return Language::pcl;  // universal exit, ESC % -12345 X
      break;
    default:
      break;
  }
  if (pcl_sequence(d, i)) return Language::pcl;
  return std::nullopt;
}

}  // namespace

std::optional<Language> JobLanguage::first_telling(std::size_t from) {
  // Whether a command is telling depends on its own bytes alone, so the
  // last scan's answer holds for any start between its start and its find.
  if (scanned_ && scanned_from_ <= from && from <= told_at_) return told_;
  scanned_ = true;
  scanned_from_ = from;
  told_.reset();
  for (told_at_ = from; told_at_ < data_.size(); ++told_at_) {
    if (data_[told_at_] != esc) continue;
    if ((told_ = telling_command(data_, told_at_))) break;
  }
  return told_;
}

std::optional<Language> JobLanguage::at(std::size_t from) {
  const bool reset = from + 1 < data_.size() && data_[from] == esc && data_[from + 1] == 'E';
  if (const auto language = first_telling(reset ? from + 2 : from)) return language;
  if (reset) return Language::pcl;
  return std::nullopt;
}

Language detect_language(std::span<const std::uint8_t> data) {
  return JobLanguage(data).at(0).value_or(Language::escp);
}

}  // namespace preview
