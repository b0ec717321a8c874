// PCL: downloaded (soft) bitmap fonts: font IDs, headers, characters.
#include "pages/bit_rows.h"
#include "pages/pcl.h"

#include <algorithm>
#include <utility>

namespace preview::pcl {

void Pcl::put_glyph(const Glyph& g) {
  const std::int64_t bytes_per_row = (g.width + 7) / 8;
  // Each stretch of black dots in a row of the character at once.
  const std::span<const std::uint8_t> bitmap(g.rows);
  for (std::int32_t r = 0; r < g.height; ++r) {
    const auto from = std::min(bitmap.size(), static_cast<std::size_t>(r * bytes_per_row));
    const auto row = bitmap.subspan(from, std::min(bitmap.size() - from, static_cast<std::size_t>(bytes_per_row)));
    for_each_stretch(row, g.width, [&](std::int64_t first, std::int64_t count) {
      put_source_dots(x_ + 2 * (g.left + first), y_ + 2 * (r - g.top), count, 2, 2);
    });
  }
  feeder_.mark();
}

bool Pcl::on_font_id(std::size_t, const Parameter& p) {  // ESC * c D
  font_id_ = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 32767));
  return true;
}

bool Pcl::on_char_code(std::size_t, const Parameter& p) {  // ESC * c E
  char_code_ = static_cast<int>(std::clamp<std::int64_t>(p.value, 0, 65535));
  return true;
}

bool Pcl::on_font_control(std::size_t, const Parameter& p) {  // ESC * c F
  if (p.value == 0 || p.value == 1) fonts_.clear();
  if (p.value == 2) fonts_.erase(font_id_);
  if (p.value == 3) {
    if (const auto it = fonts_.find(font_id_); it != fonts_.end()) it->second.glyphs.erase(static_cast<std::uint8_t>(char_code_));
  }
  return true;
}

// ESC ) s n W: a font header. Bitmap fonts (format 0) are kept; other
// formats are skipped with their data.
bool Pcl::font_header(std::size_t at, const Parameter& p) {
  const std::size_t from = pos_;
  if (!skip_data(at, ')', 's', p)) return false;
  const std::span<const std::uint8_t> h = data_.subspan(from, pos_ - from);
  if (h.size() < 26 || h[2] != 0) return true;
  const auto u16 = [&](std::size_t i) { return static_cast<std::int32_t>(h[i] << 8 | h[i + 1]); };
  if (fonts_.size() >= max_fonts && !fonts_.contains(font_id_)) return true;
  BitmapFont& f = fonts_[font_id_];
  f = BitmapFont{};
  f.proportional = h[13] == 1;
  f.pitch = u16(16);
  font_changed();
  return true;
}

// ESC ( s n W: a character of the current font ID at the current code.
bool Pcl::character_data(std::size_t at, const Parameter& p) {
  const std::size_t from = pos_;
  if (!skip_data(at, '(', 's', p)) return false;
  const std::span<const std::uint8_t> d = data_.subspan(from, pos_ - from);
  const auto it = fonts_.find(font_id_);
  if (it == fonts_.end() || d.size() < 16 || d[0] != 4 || d[1] != 0 || char_code_ > 255) return true;
  const auto s16 = [&](std::size_t i) { return static_cast<std::int32_t>(static_cast<std::int16_t>(d[i] << 8 | d[i + 1])); };
  Glyph g;
  const std::size_t descriptor = std::max<std::size_t>(14, d[2]) + 2;  // format and continuation bytes
  g.left = s16(6);
  g.top = s16(8);
  g.width = std::clamp(s16(10), 0, 16384);
  g.height = std::clamp(s16(12), 0, 16384);
  g.delta_x = s16(14);
  if (descriptor > d.size() || d[3] != 1) return true;  // class 1, uncompressed bitmap
  const std::size_t need = static_cast<std::size_t>((g.width + 7) / 8) * static_cast<std::size_t>(g.height);
  const std::span<const std::uint8_t> bits = d.subspan(descriptor);
  if (need > bits.size() || need > max_glyph_bytes) return true;
  g.rows.assign(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(need));
  it->second.glyphs[static_cast<std::uint8_t>(char_code_)] = std::move(g);
  return true;
}

std::span<const Command> soft_fonts_commands() {
  static constexpr Command rows[] = {
      {'*', 'c', 'D', &Pcl::on_font_id},
      {'*', 'c', 'E', &Pcl::on_char_code},
      {'*', 'c', 'F', &Pcl::on_font_control},
  };
  return rows;
}

}  // namespace preview::pcl
