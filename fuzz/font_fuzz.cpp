// Any bytes as a console font: the loader gives a font whose glyph data,
// Unicode table and glyph count agree, or an error that says why, never a
// crash; a font it accepts gives a glyph table of all 256 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "gfx/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const gfx::FontLoad load = gfx::parse_psf(std::span<const uint8_t>(data, size));
  if (!load.font) {
    if (load.error.empty()) std::abort();
    return 0;
  }
  const gfx::Font& f = *load.font;
  if (f.width <= 0 || f.height <= 0 || f.glyph_count == 0) std::abort();
  if (f.bitmap.size() != f.glyph_count * static_cast<std::size_t>(f.height) * static_cast<std::size_t>(f.bytes_per_row))
    std::abort();
  for (const auto& [cp, glyph] : f.unicode) {
    if (glyph >= f.glyph_count || cp > 0x10FFFF) std::abort();
  }
  if (!f.first_code_point.empty() && f.first_code_point.size() != f.glyph_count) std::abort();
  const gfx::GlyphTable table = gfx::cp437_glyphs(f);
  if (table.height != f.height || table.rows.size() != 256 * static_cast<std::size_t>(f.height)) std::abort();
  return 0;
}
