// Console fonts for the adapter's character cells: a loader for PC Screen
// Font files (PSF1 and PSF2, raw or gzip-compressed, as Debian ships them in
// /usr/share/consolefonts), the code page 437 character set of the IBM PC,
// and the building of a GlyphTable that shows each of its 256 bytes.
//
// The loader checks every length and offset against the bytes it was given
// and reports a malformed font as an error value; it never reads outside its
// input.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/cp437.h"
#include "gfx/adapter.h"

namespace gfx {

inline constexpr char32_t no_code_point = 0xFFFFFFFF;

struct Font {
  int width = 0;   // pixels
  int height = 0;  // pixels, also the rows of one glyph
  int bytes_per_row = 0;
  std::size_t glyph_count = 0;
  // Glyph g, row r: bytes_per_row bytes at (g * height + r) * bytes_per_row,
  // bit 7 of the first byte the leftmost pixel.
  std::vector<uint8_t> bitmap;
  // Code point -> the first glyph the font's Unicode table gives for it.
  // Empty for a font without a table.
  std::unordered_map<char32_t, std::size_t> unicode;
  // Glyph -> the code point its table entry lists first, or no_code_point.
  // Empty for a font without a table.
  std::vector<char32_t> first_code_point;

  // The glyph that shows a code point, if the font has one.
  std::optional<std::size_t> find(char32_t code_point) const;
  // Row r of glyph g, leftmost 8 pixels.
  uint8_t row8(std::size_t glyph, int row) const;
};

struct FontLoad {
  std::optional<Font> font;
  std::string error;  // what is wrong when there is no font
};

// A PSF1 or PSF2 font from its bytes; gzip-compressed bytes are inflated
// first.
FontLoad parse_psf(std::span<const uint8_t> bytes);
// A font file; the error names the file.
FontLoad load_font_file(const std::filesystem::path& path);

// Code page 437 as the IBM PC shows it (base/cp437.h).
using base::cp437_unicode;

// A GlyphTable of the font's height for the 256 bytes of code page 437.
// The font should be 8 pixels wide (wider fonts give their leftmost 8
// columns). A byte whose character the font lacks (or has only as a blank
// glyph, or only through a glyph whose first character is another one of
// the code page) is taken, in this order,
// from a near-equivalent character of the font (U+25B6 for U+25BA), from
// the definition of block elements, shades, double box lines and
// triangles, from a donor font (scaled to the height), from a glyph the
// font shares with another character (the Uni2 fonts draw U+2550 with the
// glyph of U+2500), and at last the font's replacement character U+FFFD or
// '?'.
GlyphTable cp437_glyphs(const Font& font, std::span<const Font* const> donors = {});

// Where the console fonts are read from: $SURVEYX_FONT_DIR when set and not
// empty, else /usr/share/consolefonts.
std::filesystem::path font_directory();

// A missing or unreadable font; the message names the file and the Debian
// package that holds it.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The glyph tables of heights 8, 14 and 16 from Uni2-VGA8, Uni2-VGA14 and
// Uni2-VGA16 in font_directory(), loaded once per process. Throws FontError.
std::span<const GlyphTable, 3> standard_glyphs();

}  // namespace gfx
