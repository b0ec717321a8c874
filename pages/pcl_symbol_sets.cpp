// PCL: symbol sets: the character a byte stands for in the font selected.
#include "pages/pcl.h"

#include <algorithm>

#include "pages/charsets.h"

namespace preview::pcl {

char32_t symbol(int set, std::uint8_t b) {
  if (set == pc_8) return cp437(b);
  if (set == math_8) return math8(b);
  if (b < 0x80) return b;
  if (set == latin_1) return b < 0xA0 ? U' ' : b;
  if (set == ascii) return U' ';
  return roman8(b);
}

bool Pcl::on_symbol_set(std::size_t, const Parameter& p, std::uint8_t first) {
  FontRequest& f = font_of(first);
  if (p.name == 'X') {  // a downloaded font by its ID
    f.downloaded = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 32767));
  } else if (p.name == '@') {  // ESC ( 3 @: the default font
    if (p.value == 3) f = FontRequest{};
  } else if (p.name != 'W') {
    f.symbol_set = symbol_set(static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 2047)), static_cast<char>(p.name));
    f.downloaded = -1;
  }
  font_changed();
  return true;
}

bool Pcl::on_primary_set(std::size_t at, const Parameter& p) {
  if (p.name == 'W') return skip_data(at, '(', 0, p);  // a symbol set definition
  return on_symbol_set(at, p, '(');
}

bool Pcl::on_secondary_set(std::size_t at, const Parameter& p) {
  if (p.name == 'W') return skip_data(at, ')', 0, p);
  return on_symbol_set(at, p, ')');
}

std::span<const Command> symbol_sets_commands() {
  static constexpr Command rows[] = {
      {'(', 0, 0, &Pcl::on_primary_set},
      {')', 0, 0, &Pcl::on_secondary_set},
  };
  return rows;
}

}  // namespace preview::pcl
