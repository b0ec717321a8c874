#include "gfx/font.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "base/utf8.h"

namespace gfx {

namespace {

constexpr std::size_t max_font_bytes = 16u << 20;
constexpr uint32_t max_glyph_pixels = 256;  // width and height limit
constexpr std::size_t max_glyphs = 65536;

uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

FontLoad fail(std::string message) { return FontLoad{std::nullopt, std::move(message)}; }

// gzip data inflated, at most max_font_bytes of it.
bool inflate_gzip(std::span<const uint8_t> in, std::vector<uint8_t>& out, std::string& error) {
  z_stream z{};
  // 16 + 15: a gzip header and trailer around a deflate stream with the
  // largest window.
  if (inflateInit2(&z, 16 + 15) != Z_OK) {
    error = "cannot start zlib";
    return false;
  }
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), max_font_bytes * 4));
  std::array<uint8_t, 16384> chunk;
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const std::size_t got = chunk.size() - z.avail_out;
    if (out.size() + got > max_font_bytes) {
      inflateEnd(&z);
      error = "gzip data inflates to more than 16 MiB";
      return false;
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    if (rc == Z_OK && got == 0 && z.avail_in == 0) rc = Z_BUF_ERROR;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    error = "damaged or truncated gzip data";
    return false;
  }
  return true;
}

void record(Font& font, char32_t cp, std::size_t glyph) {
  font.unicode.try_emplace(cp, glyph);
  if (font.first_code_point[glyph] == no_code_point) font.first_code_point[glyph] = cp;
}

// PSF1: a 4-byte header (36 04, mode, bytes per glyph), 256 or 512 glyphs
// 8 pixels wide, then, when the mode says so, the Unicode table: for each
// glyph 16-bit little-endian code points, FFFE before sequences (which we
// skip), FFFF after the glyph's entries.
FontLoad parse_psf1(std::span<const uint8_t> b) {
  if (b.size() < 4) return fail("PSF1 header cut short");
  const uint8_t mode = b[2];
  const std::size_t height = b[3];
  if (height == 0) return fail("PSF1 glyphs of 0 rows");
  Font font;
  font.width = 8;
  font.height = static_cast<int>(height);
  font.bytes_per_row = 1;
  font.glyph_count = (mode & 0x01) ? 512 : 256;
  const std::size_t glyph_bytes = font.glyph_count * height;
  if (b.size() - 4 < glyph_bytes) return fail("PSF1 glyphs cut short");
  font.bitmap.assign(b.begin() + 4, b.begin() + 4 + static_cast<std::ptrdiff_t>(glyph_bytes));
  if ((mode & 0x06) == 0) return FontLoad{std::move(font), {}};
  font.first_code_point.assign(font.glyph_count, no_code_point);
  std::size_t at = 4 + glyph_bytes;
  // At most one entry for every 2 bytes of the table: no rehashing while it
  // is read (the Uni2 fonts list some 1,000 code points).
  font.unicode.reserve((b.size() - at) / 2);
  for (std::size_t g = 0; g < font.glyph_count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (b.size() - at < 2) return fail("PSF1 Unicode table cut short at glyph " + std::to_string(g));
      const auto v = static_cast<char32_t>(b[at] | b[at + 1] << 8);
      at += 2;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE) {
        in_sequence = true;
      } else if (!in_sequence && (v < 0xD800 || v > 0xDFFF)) {
        record(font, v, g);
      }
    }
  }
  return FontLoad{std::move(font), {}};
}

// PSF2: a header of eight 32-bit little-endian fields (magic, version,
// header size, flags, glyph count, bytes per glyph, height, width), the
// glyphs with rows padded to whole bytes, then, with flag 1, the Unicode
// table: for each glyph UTF-8 code points, FE before sequences, FF after the
// glyph's entries.
FontLoad parse_psf2(std::span<const uint8_t> b) {
  if (b.size() < 32) return fail("PSF2 header cut short");
  const uint32_t header_size = le32(b, 8), flags = le32(b, 12), count = le32(b, 16);
  const uint32_t glyph_size = le32(b, 20), height = le32(b, 24), width = le32(b, 28);
  if (header_size < 32 || header_size > b.size()) return fail("PSF2 header size " + std::to_string(header_size) + " out of range");
  if (width == 0 || height == 0 || width > max_glyph_pixels || height > max_glyph_pixels) {
    return fail("PSF2 glyph size " + std::to_string(width) + "x" + std::to_string(height) + " out of range");
  }
  if (count == 0 || count > max_glyphs) return fail("PSF2 glyph count " + std::to_string(count) + " out of range");
  const uint32_t row_bytes = (width + 7) / 8;
  if (glyph_size != row_bytes * height) {
    return fail("PSF2 glyphs of " + std::to_string(glyph_size) + " bytes do not match " + std::to_string(width) + "x" +
                std::to_string(height) + " pixels");
  }
  const std::size_t glyph_bytes = static_cast<std::size_t>(count) * glyph_size;
  if (b.size() - header_size < glyph_bytes) return fail("PSF2 glyphs cut short");
  Font font;
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.bytes_per_row = static_cast<int>(row_bytes);
  font.glyph_count = count;
  const auto first = b.begin() + header_size;
  font.bitmap.assign(first, first + static_cast<std::ptrdiff_t>(glyph_bytes));
  if ((flags & 0x01) == 0) return FontLoad{std::move(font), {}};
  font.first_code_point.assign(font.glyph_count, no_code_point);
  std::size_t at = header_size + glyph_bytes;
  for (std::size_t g = 0; g < count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (at >= b.size()) return fail("PSF2 Unicode table cut short at glyph " + std::to_string(g));
      if (b[at] == 0xFF) {
        ++at;
        break;
      }
      if (b[at] == 0xFE) {
        in_sequence = true;
        ++at;
        continue;
      }
      const std::optional<char32_t> cp = base::next_code_point(b, at, base::Utf8Policy::strict);
      if (!cp) return fail("PSF2 Unicode table holds bad UTF-8 at glyph " + std::to_string(g));
      if (!in_sequence) record(font, *cp, g);
    }
  }
  return FontLoad{std::move(font), {}};
}

using Rows = std::vector<uint8_t>;

// A glyph's rows (leftmost 8 pixels) resampled to `height` rows: a taller
// glyph repeats rows, a shorter one merges each band of rows so that thin
// strokes survive.
Rows scaled_rows(const Font& font, std::size_t glyph, int height) {
  Rows out(static_cast<std::size_t>(height), 0);
  const int from = font.height;
  for (int r = 0; r < height; ++r) {
    const int first = r * from / height;
    const int last = std::max(first + 1, (r + 1) * from / height);
    uint8_t bits = 0;
    for (int s = first; s < last; ++s) bits |= font.row8(glyph, s);
    out[static_cast<std::size_t>(r)] = bits;
  }
  return out;
}

// Characters a font may carry in place of the code page's own: the same
// shape under another code point.
std::span<const char32_t> near_equivalents(char32_t cp) {
  static constexpr char32_t right_pointer[] = {0x25B6, 0x25B8};
  static constexpr char32_t left_pointer[] = {0x25C0, 0x25C2};
  static constexpr char32_t up_triangle[] = {0x25B4};
  static constexpr char32_t down_triangle[] = {0x25BE};
  static constexpr char32_t sharp_s[] = {0x03B2};
  static constexpr char32_t micro[] = {0x03BC};
  static constexpr char32_t omega[] = {0x2126};
  static constexpr char32_t bullet_operator[] = {0x00B7};
  static constexpr char32_t middle_dot[] = {0x2219};
  switch (cp) {
    case 0x25BA: return right_pointer;
    case 0x25C4: return left_pointer;
    case 0x25B2: return up_triangle;
    case 0x25BC: return down_triangle;
    case 0x00DF: return sharp_s;
    case 0x00B5: return micro;
    case 0x03A9: return omega;
    case 0x2219: return bullet_operator;
    case 0x00B7: return middle_dot;
    default: return {};
  }
}

bool blank(const Font& font, std::size_t glyph) {
  for (int r = 0; r < font.height; ++r) {
    if (font.row8(glyph, r) != 0) return false;
  }
  return true;
}

bool in_cp437(char32_t cp) {
  return cp != 0 && base::cp437_byte(cp).has_value();
}

// Console fonts with few glyphs let one glyph stand for several characters:
// the Uni2 fonts draw the double box lines with the single ones and the
// triangles with the arrows. Such a glyph is the true glyph only of the
// character it lists first; for another character of the code page it is a
// likeness, used only when nothing better is found.
enum class Match { exact, likeness };

std::optional<std::size_t> find_glyph(const Font& font, char32_t cp, Match match) {
  auto fits = [&](char32_t wanted) -> std::optional<std::size_t> {
    const auto g = font.find(wanted);
    if (!g || match == Match::likeness) return g;
    // A blank glyph for a visible character is a hole in the font (Uni2-VGA14
    // has one for U+00B6).
    if (wanted != 0x0020 && wanted != 0x00A0 && blank(font, *g)) return std::nullopt;
    if (font.first_code_point.empty()) return g;
    const char32_t first = font.first_code_point[*g];
    if (first != wanted && in_cp437(first)) return std::nullopt;
    return g;
  };
  if (auto g = fits(cp)) return g;
  for (char32_t alt : near_equivalents(cp)) {
    if (auto g = fits(alt)) return g;
  }
  return std::nullopt;
}

// The pixel row of the font's single horizontal box line, which the drawn
// box characters join: the lit row of U+2500, or the middle row.
int box_line_row(const Font& font) {
  if (const auto g = find_glyph(font, 0x2500, Match::exact)) {
    for (int r = 0; r < font.height; ++r) {
      if (font.row8(*g, r) == 0xFF) return std::max(r, 2);
    }
  }
  return std::max(font.height / 2, 2);
}

// The double and mixed box characters in the IBM PC's own construction:
// strokes two pixels wide, a double vertical line as columns 2-3 and 5-6
// (0x36), a single one as columns 3-4 (0x18), a double horizontal line as
// the rows two above the single line and the single line's own row. Each
// is the row above the lines, the three rows of the lines, and the row
// below them.
struct BoxRows {
  char32_t cp;
  uint8_t above, band[3], below;
};
// clang-format off
constexpr BoxRows double_box[] = {
    {0x2561, 0x18, {0xF8, 0x18, 0xF8}, 0x18},  // ╡
    {0x2562, 0x36, {0x36, 0x36, 0xF6}, 0x36},  // ╢
    {0x2556, 0x00, {0x00, 0x00, 0xFE}, 0x36},  // ╖
    {0x2555, 0x00, {0xF8, 0x18, 0xF8}, 0x18},  // ╕
    {0x2563, 0x36, {0xF6, 0x06, 0xF6}, 0x36},  // ╣
    {0x2551, 0x36, {0x36, 0x36, 0x36}, 0x36},  // ║
    {0x2557, 0x00, {0xFE, 0x06, 0xF6}, 0x36},  // ╗
    {0x255D, 0x36, {0xF6, 0x06, 0xFE}, 0x00},  // ╝
    {0x255C, 0x36, {0x36, 0x36, 0xFE}, 0x00},  // ╜
    {0x255B, 0x18, {0xF8, 0x18, 0xF8}, 0x00},  // ╛
    {0x255E, 0x18, {0x1F, 0x18, 0x1F}, 0x18},  // ╞
    {0x255F, 0x36, {0x36, 0x36, 0x37}, 0x36},  // ╟
    {0x255A, 0x36, {0x37, 0x30, 0x3F}, 0x00},  // ╚
    {0x2554, 0x00, {0x3F, 0x30, 0x37}, 0x36},  // ╔
    {0x2569, 0x36, {0xF7, 0x00, 0xFF}, 0x00},  // ╩
    {0x2566, 0x00, {0xFF, 0x00, 0xF7}, 0x36},  // ╦
    {0x2560, 0x36, {0x37, 0x30, 0x37}, 0x36},  // ╠
    {0x2550, 0x00, {0xFF, 0x00, 0xFF}, 0x00},  // ═
    {0x256C, 0x36, {0xF7, 0x00, 0xF7}, 0x36},  // ╬
    {0x2567, 0x18, {0xFF, 0x00, 0xFF}, 0x00},  // ╧
    {0x2568, 0x36, {0x36, 0x36, 0xFF}, 0x00},  // ╨
    {0x2564, 0x00, {0xFF, 0x00, 0xFF}, 0x18},  // ╤
    {0x2565, 0x00, {0x00, 0x00, 0xFF}, 0x36},  // ╥
    {0x2559, 0x36, {0x36, 0x36, 0x3F}, 0x00},  // ╙
    {0x2558, 0x18, {0x1F, 0x18, 0x1F}, 0x00},  // ╘
    {0x2552, 0x00, {0x1F, 0x18, 0x1F}, 0x18},  // ╒
    {0x2553, 0x00, {0x00, 0x00, 0x3F}, 0x36},  // ╓
    {0x256B, 0x36, {0x36, 0x36, 0xFF}, 0x36},  // ╫
    {0x256A, 0x18, {0xFF, 0x18, 0xFF}, 0x18},  // ╪
};
// The pointers and triangles of 0x10, 0x11, 0x1E and 0x1F, in 16 rows.
struct Shape16 {
  char32_t cp;
  uint8_t rows[16];
};
constexpr Shape16 triangles[] = {
    {0x25BA, {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00, 0x00, 0x00, 0x00}},  // ►
    {0x25C4, {0x00, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0x00, 0x00, 0x00, 0x00}},  // ◄
    {0x25B2, {0x00, 0x00, 0x00, 0x00, 0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x00}},  // ▲
    {0x25BC, {0x00, 0x00, 0x00, 0x00, 0xFE, 0xFE, 0x7C, 0x7C, 0x38, 0x38, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}},  // ▼
};
// clang-format on

// Block elements, shades, double box lines and triangles as their
// definitions draw them.
std::optional<Rows> drawn(const Font& font, char32_t cp) {
  const int height = font.height;
  Rows rows(static_cast<std::size_t>(height), 0);
  const int half = height / 2;
  uint8_t even = 0, odd = 0;
  switch (cp) {
    case 0x2588: even = odd = 0xFF; break;  // full block
    case 0x258C: even = odd = 0xF0; break;  // left half
    case 0x2590: even = odd = 0x0F; break;  // right half
    case 0x2591: even = 0x11, odd = 0x44; break;  // light shade, a quarter lit
    case 0x2592: even = 0x55, odd = 0xAA; break;  // medium shade, half lit
    case 0x2593: even = 0xDD, odd = 0x77; break;  // dark shade, three quarters lit
    case 0x2584:                                   // lower half
    case 0x2580:                                   // upper half
      for (int r = 0; r < height; ++r) {
        const bool lower = r >= half;
        rows[static_cast<std::size_t>(r)] = lower == (cp == 0x2584) ? 0xFF : 0x00;
      }
      return rows;
    default: {
      for (const BoxRows& box : double_box) {
        if (box.cp != cp) continue;
        const int line = box_line_row(font);
        for (int r = 0; r < height; ++r) {
          const int band = r - (line - 2);
          rows[static_cast<std::size_t>(r)] = band < 0 ? box.above : band > 2 ? box.below : box.band[band];
        }
        return rows;
      }
      for (const Shape16& shape : triangles) {
        if (shape.cp != cp) continue;
        Font sixteen;
        sixteen.width = 8, sixteen.height = 16, sixteen.bytes_per_row = 1, sixteen.glyph_count = 1;
        sixteen.bitmap.assign(std::begin(shape.rows), std::end(shape.rows));
        return scaled_rows(sixteen, 0, height);
      }
      return std::nullopt;
    }
  }
  for (int r = 0; r < height; ++r) rows[static_cast<std::size_t>(r)] = (r & 1) ? odd : even;
  return rows;
}

uint8_t mirrored(uint8_t bits) {
  uint8_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (bits & (1u << i)) out = static_cast<uint8_t>(out | 0x80u >> i);
  }
  return out;
}

Rows glyph_rows(const Font& font, uint8_t byte, std::span<const Font* const> donors) {
  const int h = font.height;
  const char32_t cp = cp437_unicode[byte];
  if (auto g = find_glyph(font, cp, Match::exact)) return scaled_rows(font, *g, h);
  if (auto d = drawn(font, cp)) return *d;
  // The reversed not sign is the not sign turned left to right.
  if (cp == 0x2310) {
    if (auto g = find_glyph(font, 0x00AC, Match::exact)) {
      Rows rows = scaled_rows(font, *g, h);
      std::transform(rows.begin(), rows.end(), rows.begin(), mirrored);
      return rows;
    }
  }
  for (Match match : {Match::exact, Match::likeness}) {
    if (match == Match::likeness) {
      if (auto g = find_glyph(font, cp, match)) return scaled_rows(font, *g, h);
    }
    for (const Font* donor : donors) {
      if (donor == nullptr || donor->height <= 0) continue;
      if (auto g = find_glyph(*donor, cp, match)) return scaled_rows(*donor, *g, h);
    }
  }
  if (cp == 0x0000) return Rows(static_cast<std::size_t>(h), 0);
  for (char32_t stand_in : {char32_t{0xFFFD}, char32_t{'?'}}) {
    if (auto g = font.find(stand_in)) return scaled_rows(font, *g, h);
  }
  // An empty box, as terminals show a character they lack.
  Rows box(static_cast<std::size_t>(h), 0x42);
  if (h > 4) {
    box[0] = box[static_cast<std::size_t>(h - 1)] = 0x00;
    box[1] = box[static_cast<std::size_t>(h - 2)] = 0x7E;
  }
  return box;
}

}  // namespace

std::optional<std::size_t> Font::find(char32_t code_point) const {
  if (!unicode.empty()) {
    const auto it = unicode.find(code_point);
    if (it == unicode.end()) return std::nullopt;
    return it->second;
  }
  // A font without a Unicode table is in the order of the PC's character
  // generator: glyph n shows byte n of code page 437.
  const std::optional<uint8_t> b = base::cp437_byte(code_point);
  if (!b || *b >= glyph_count) return std::nullopt;
  return *b;
}

uint8_t Font::row8(std::size_t glyph, int row) const {
  const std::size_t at = (glyph * static_cast<std::size_t>(height) + static_cast<std::size_t>(row)) *
                         static_cast<std::size_t>(bytes_per_row);
  return at < bitmap.size() ? bitmap[at] : 0;
}

FontLoad parse_psf(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) {
    std::vector<uint8_t> inflated;
    std::string error;
    if (!inflate_gzip(bytes, inflated, error)) return fail(error);
    if (inflated.size() >= 2 && inflated[0] == 0x1F && inflated[1] == 0x8B) return fail("gzip data inside gzip data");
    return parse_psf(inflated);
  }
  if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04) return parse_psf1(bytes);
  if (bytes.size() >= 4 && le32(bytes, 0) == 0x864AB572) return parse_psf2(bytes);
  return fail("not a PSF font (no PSF1 or PSF2 magic number)");
}

FontLoad load_font_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open '" + path.string() + "': " + std::strerror(errno));
  std::vector<uint8_t> bytes;
  std::array<char, 65536> chunk;
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + in.gcount());
    if (bytes.size() > max_font_bytes) return fail("'" + path.string() + "' is larger than 16 MiB");
  }
  if (in.bad()) return fail("cannot read '" + path.string() + "': " + std::strerror(errno != 0 ? errno : EIO));
  FontLoad load = parse_psf(bytes);
  if (!load.font) load.error = "'" + path.string() + "': " + load.error;
  return load;
}

GlyphTable cp437_glyphs(const Font& font, std::span<const Font* const> donors) {
  GlyphTable table;
  if (font.height <= 0) return table;
  table.height = font.height;
  table.rows.reserve(256 * static_cast<std::size_t>(font.height));
  for (int b = 0; b < 256; ++b) {
    const Rows rows = glyph_rows(font, static_cast<uint8_t>(b), donors);
    table.rows.insert(table.rows.end(), rows.begin(), rows.end());
  }
  return table;
}

std::filesystem::path font_directory() {
  const char* dir = std::getenv("SURVEYX_FONT_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  return "/usr/share/consolefonts";
}

namespace {

struct StandardGlyphs {
  std::array<GlyphTable, 3> tables;
  std::string error;
};

StandardGlyphs load_standard_glyphs() {
  constexpr std::array<std::pair<const char*, int>, 3> files{{
      {"Uni2-VGA8.psf.gz", 8}, {"Uni2-VGA14.psf.gz", 14}, {"Uni2-VGA16.psf.gz", 16}}};
  StandardGlyphs result;
  std::array<Font, 3> fonts;
  const std::filesystem::path dir = font_directory();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path path = dir / files[i].first;
    FontLoad load = load_font_file(path);
    if (!load.font) {
      result.error = "cannot load the console font: " + load.error +
                     " (it comes with the Debian package console-setup-linux; SURVEYX_FONT_DIR names another "
                     "directory that holds it)";
      return result;
    }
    if (load.font->width != 8 || load.font->height != files[i].second) {
      result.error = "the console font '" + path.string() + "' is " + std::to_string(load.font->width) + "x" +
                     std::to_string(load.font->height) + " pixels; 8x" + std::to_string(files[i].second) +
                     " is needed";
      return result;
    }
    fonts[i] = std::move(*load.font);
  }
  // A character one font lacks is borrowed from the font nearest in height.
  const std::array<std::array<const Font*, 2>, 3> donors{{
      {&fonts[1], &fonts[2]}, {&fonts[2], &fonts[0]}, {&fonts[1], &fonts[0]}}};
  for (std::size_t i = 0; i < fonts.size(); ++i) result.tables[i] = cp437_glyphs(fonts[i], donors[i]);
  return result;
}

}  // namespace

std::span<const GlyphTable, 3> standard_glyphs() {
  static const StandardGlyphs glyphs = load_standard_glyphs();
  if (!glyphs.error.empty()) throw FontError(glyphs.error);
  return glyphs.tables;
}

}  // namespace gfx
