#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "support/cli.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A PSF1 font of 256 glyphs of `height` rows; glyph g's row r is
// (g + 3 r) & 0xFF unless given. `table` lists each glyph's entries as
// written (0xFFFE and sequences included); glyphs past it get none.
Bytes psf1(int height, const std::vector<std::vector<uint16_t>>& table, std::vector<Bytes> glyphs = {}) {
  Bytes b{0x36, 0x04, static_cast<uint8_t>(table.empty() ? 0x00 : 0x02), static_cast<uint8_t>(height)};
  for (int g = 0; g < 256; ++g) {
    for (int r = 0; r < height; ++r) {
      const bool given = static_cast<std::size_t>(g) < glyphs.size() && !glyphs[static_cast<std::size_t>(g)].empty();
      b.push_back(given ? glyphs[static_cast<std::size_t>(g)][static_cast<std::size_t>(r)]
                        : static_cast<uint8_t>(g + 3 * r));
    }
  }
  if (!table.empty()) {
    for (int g = 0; g < 256; ++g) {
      if (static_cast<std::size_t>(g) < table.size()) {
        for (uint16_t v : table[static_cast<std::size_t>(g)]) put16(b, v);
      }
      put16(b, 0xFFFF);
    }
  }
  return b;
}

// A PSF2 font of 3 glyphs 10 pixels wide (2 bytes a row) and 12 high, with
// a UTF-8 table.
Bytes psf2(const std::vector<Bytes>& table, uint32_t width = 10, uint32_t height = 12) {
  const uint32_t row_bytes = (width + 7) / 8;
  Bytes b;
  put32(b, 0x864AB572);
  put32(b, 0);
  put32(b, 32);
  put32(b, 1);
  put32(b, 3);
  put32(b, row_bytes * height);
  put32(b, height);
  put32(b, width);
  for (uint32_t i = 0; i < 3 * row_bytes * height; ++i) b.push_back(static_cast<uint8_t>(i * 7));
  for (const Bytes& entry : table) {
    b.insert(b.end(), entry.begin(), entry.end());
    b.push_back(0xFF);
  }
  return b;
}

Bytes gzip(const Bytes& in) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&z, in.size()) + 64);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes read_bytes(const std::filesystem::path& p) {
  const std::string s = testing_support::slurp(p);
  return Bytes(s.begin(), s.end());
}

std::filesystem::path system_font(const char* name) { return std::filesystem::path("/usr/share/consolefonts") / name; }

TEST(GfxFont, Psf1GlyphsAndUnicodeTableWithSequencesSkippedAndTheFirstGlyphWinning) {
  const Bytes bytes = psf1(8, {{'A', 0x0391, 0xFFFE, 'A', 0x0301},  // A, Greek Alpha, then a sequence
                               {0x00C4, 'A'},                       // a second claim on 'A'
                               {0xD800}});                          // a lone surrogate is no character
  const gfx::FontLoad load = gfx::parse_psf(bytes);
  ASSERT_TRUE(load.font) << load.error;
  const gfx::Font& f = *load.font;
  EXPECT_EQ(f.width, 8);
  EXPECT_EQ(f.height, 8);
  EXPECT_EQ(f.glyph_count, 256u);
  EXPECT_EQ(f.find('A'), 0u);
  EXPECT_EQ(f.find(0x0391), 0u);
  EXPECT_EQ(f.find(0x00C4), 1u);
  EXPECT_FALSE(f.find(0x0301)) << "code points of a sequence do not stand alone";
  EXPECT_FALSE(f.find(0xD800));
  EXPECT_FALSE(f.find('B'));
  EXPECT_EQ(uint32_t(f.first_code_point[0]), uint32_t('A'));
  EXPECT_EQ(uint32_t(f.first_code_point[1]), 0x00C4u);
  EXPECT_EQ(uint32_t(f.first_code_point[3]), uint32_t(gfx::no_code_point));
  EXPECT_EQ(f.row8(5, 2), 5 + 6);
}

TEST(GfxFont, Psf2WideGlyphsAndUtf8Table) {
  const Bytes bytes = psf2({{0xC3, 0xA9, 0xFE, 'e', 0xCC, 0x81},   // é, then the sequence e + U+0301
                            {0xE2, 0x82, 0xAC},                     // €
                            {0xF0, 0x9F, 0x98, 0x80, 'x'}});        // U+1F600 and x
  const gfx::FontLoad load = gfx::parse_psf(gzip(bytes));
  ASSERT_TRUE(load.font) << load.error;
  const gfx::Font& f = *load.font;
  EXPECT_EQ(f.width, 10);
  EXPECT_EQ(f.height, 12);
  EXPECT_EQ(f.bytes_per_row, 2);
  EXPECT_EQ(f.glyph_count, 3u);
  EXPECT_EQ(f.find(0x00E9), 0u);
  EXPECT_FALSE(f.find('e'));
  EXPECT_EQ(f.find(0x20AC), 1u);
  EXPECT_EQ(f.find(0x1F600), 2u);
  EXPECT_EQ(f.find('x'), 2u);
  // Glyph 1, row 3 starts at byte (1 * 12 + 3) * 2 of the glyph data.
  EXPECT_EQ(f.row8(1, 3), static_cast<uint8_t>(30 * 7));
}

TEST(GfxFont, MalformedFontsAreRefusedWithAReason) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* says;
  };
  std::vector<Case> cases = {
      {"empty", {}, "not a PSF font"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
      {"PSF1 of 0 rows", {0x36, 0x04, 0x00, 0x00}, "0 rows"},
      {"PSF1 without glyphs", {0x36, 0x04, 0x00, 0x10, 1, 2, 3}, "cut short"},
      {"overlong UTF-8", psf2({{0xC0, 0x80}, {}, {}}), "bad UTF-8"},
      {"UTF-8 surrogate", psf2({{0xED, 0xA0, 0x80}, {}, {}}), "bad UTF-8"},
      {"UTF-8 beyond U+10FFFF", psf2({{0xF4, 0x90, 0x80, 0x80}, {}, {}}), "bad UTF-8"},
      {"lone continuation byte", psf2({{0x80}, {}, {}}), "bad UTF-8"},
      {"UTF-8 cut by the terminator", psf2({{0xE2, 0x82}, {}, {}}), "bad UTF-8"},
      {"table for 2 of 3 glyphs", psf2({{'a'}, {'b'}}), "cut short at glyph 2"},
      {"width 0", psf2({{}, {}, {}}, 0, 12), "out of range"},
      {"height 4000", psf2({{}, {}, {}}, 8, 4000), "out of range"},
      {"gzip cut short", [] {
         Bytes g = gzip(psf1(8, {}));
         g.resize(g.size() / 2);
         return g;
       }(), "gzip"},
  };
  Bytes huge_count = psf2({{}, {}, {}});
  huge_count[16] = huge_count[17] = huge_count[18] = huge_count[19] = 0xFF;
  cases.push_back({"4 billion glyphs", huge_count, "glyph count"});
  Bytes wrong_size = psf2({{}, {}, {}});
  wrong_size[20] = 23;
  cases.push_back({"glyph size not rows x height", wrong_size, "do not match"});
  Bytes header_beyond = psf2({{}, {}, {}});
  header_beyond[9] = 0x70;
  cases.push_back({"header beyond the data", header_beyond, "header size"});
  cases.push_back({"gzip bomb", gzip(Bytes(17u << 20, 0)), "more than 16 MiB"});
  for (const Case& c : cases) {
    const gfx::FontLoad load = gfx::parse_psf(c.bytes);
    EXPECT_FALSE(load.font) << c.what;
    EXPECT_NE(load.error.find(c.says), std::string::npos) << c.what << ": " << load.error;
  }
}

// Every cut of a real font and of its compressed file, and random damage to
// its header and table, either loads a self-consistent font or is refused;
// nothing is read outside the bytes (the sanitizer build watches).
TEST(GfxFont, CutAndDamagedFontsNeverGiveAnInconsistentFont) {
  const Bytes gz = read_bytes(system_font("Uni2-VGA8.psf.gz"));
  ASSERT_FALSE(gz.empty()) << "console-setup-linux is not installed";
  const gfx::FontLoad whole = gfx::parse_psf(gz);
  ASSERT_TRUE(whole.font) << whole.error;
  Bytes raw;
  ASSERT_TRUE([&] {
    // The inflated bytes, to cut the PSF itself.
    z_stream z{};
    if (inflateInit2(&z, 16 + 15) != Z_OK) return false;
    raw.resize(1 << 20);
    z.next_in = const_cast<Bytef*>(gz.data());
    z.avail_in = static_cast<uInt>(gz.size());
    z.next_out = raw.data();
    z.avail_out = static_cast<uInt>(raw.size());
    const int rc = inflate(&z, Z_FINISH);
    raw.resize(z.total_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
  }());
  auto consistent = [](const gfx::FontLoad& l) {
    if (!l.font) return !l.error.empty();
    const gfx::Font& f = *l.font;
    if (f.bitmap.size() != f.glyph_count * static_cast<std::size_t>(f.height * f.bytes_per_row)) return false;
    for (const auto& [cp, g] : f.unicode) {
      if (g >= f.glyph_count) return false;
    }
    return f.first_code_point.empty() || f.first_code_point.size() == f.glyph_count;
  };
  for (const Bytes* b : {static_cast<const Bytes*>(&raw), &gz}) {
    for (std::size_t n = 0; n < b->size(); ++n) {
      const gfx::FontLoad l = gfx::parse_psf(std::span<const uint8_t>(b->data(), n));
      ASSERT_FALSE(l.font) << "a font cut to " << n << " of " << b->size() << " bytes loaded";
      ASSERT_FALSE(l.error.empty());
    }
  }
  std::mt19937 rng(20240917);
  const Bytes two = psf2({{0xC3, 0xA9}, {'b', 0xFE, 'c', 'd'}, {0xE2, 0x82, 0xAC}});
  for (int i = 0; i < 3000; ++i) {
    Bytes b = (i % 2) ? raw : two;
    const int flips = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < flips; ++k) {
      // Mostly the header and the table, where the lengths and code points are.
      const std::size_t at = (rng() % 2) ? rng() % 32 : b.size() - 1 - rng() % std::min<std::size_t>(b.size(), 2000);
      b[at] = static_cast<uint8_t>(rng());
    }
    ASSERT_TRUE(consistent(gfx::parse_psf(b))) << "damage round " << i;
  }
}

TEST(GfxFont, MissingFileIsNamed) {
  const gfx::FontLoad l = gfx::load_font_file("/nonexistent/dir/Font.psf.gz");
  EXPECT_FALSE(l.font);
  EXPECT_NE(l.error.find("/nonexistent/dir/Font.psf.gz"), std::string::npos) << l.error;
}

TEST(GfxFont, CodePage437IsTheIbmPcCharacterSet) {
  for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(gfx::cp437_unicode[static_cast<std::size_t>(b)], char32_t(b));
  std::set<char32_t> seen;
  for (char32_t cp : gfx::cp437_unicode) EXPECT_TRUE(seen.insert(cp).second) << std::hex << uint32_t(cp) << " twice";
  const std::pair<int, char32_t> spots[] = {
      {0x00, 0x0000}, {0x01, 0x263A}, {0x07, 0x2022}, {0x0A, 0x25D9}, {0x10, 0x25BA}, {0x1F, 0x25BC},
      {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7}, {0xA9, 0x2310}, {0xB0, 0x2591}, {0xB3, 0x2502},
      {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE1, 0x00DF}, {0xE6, 0x00B5},
      {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (auto [b, cp] : spots) {
    EXPECT_EQ(uint32_t(gfx::cp437_unicode[static_cast<std::size_t>(b)]), uint32_t(cp)) << std::hex << b;
  }
}

std::vector<uint8_t> rows_of(const gfx::GlyphTable& t, uint8_t c) {
  const auto g = t.glyph(c);
  return {g.begin(), g.end()};
}

TEST(GfxFont, GlyphTableTakesTrueGlyphsAndDrawsOrBorrowsTheRest) {
  const Bytes q = {0x3C, 0x42, 0x02, 0x0C, 0x10, 0x00, 0x10, 0x00};
  const Bytes a = {0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x00};
  const Bytes line = {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00};  // U+2500 on row 3
  const Bytes up = {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x00};
  // Glyph 0 '?', 1 'A', 2 the single line, also listed for the double one,
  // 3 the up arrow, also listed for the up triangle.
  const Bytes bytes = psf1(8, {{'?'}, {'A'}, {0x2500, 0x2550}, {0x2191, 0x25B2}}, {q, a, line, up});
  const gfx::FontLoad load = gfx::parse_psf(bytes);
  ASSERT_TRUE(load.font) << load.error;
  const gfx::GlyphTable t = gfx::cp437_glyphs(*load.font);
  ASSERT_EQ(t.height, 8);
  ASSERT_EQ(t.rows.size(), 256u * 8u);
  EXPECT_EQ(rows_of(t, 'A'), a);
  EXPECT_EQ(rows_of(t, 0xC4), line);
  EXPECT_EQ(rows_of(t, 0x18), up);
  // The shared glyphs are likenesses: the double line and the triangle are
  // drawn, the double line on the rows two above and at the single line.
  EXPECT_EQ(rows_of(t, 0xCD), (Bytes{0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(rows_of(t, 0xC9), (Bytes{0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36, 0x36}));
  EXPECT_NE(rows_of(t, 0x1E), up);
  EXPECT_EQ(rows_of(t, 0x1E)[0], 0x00);
  EXPECT_EQ(rows_of(t, 0x1E)[5], 0xFE) << "the triangle's wide base";
  // Shades and blocks from their definitions.
  EXPECT_EQ(rows_of(t, 0xB0), (Bytes{0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}));
  EXPECT_EQ(rows_of(t, 0xB2), (Bytes{0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}));
  EXPECT_EQ(rows_of(t, 0xDC), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(rows_of(t, 0xDF), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(rows_of(t, 0xDD), Bytes(8, 0xF0));
  EXPECT_EQ(rows_of(t, 0x00), Bytes(8, 0x00));
  // Without a glyph or a donor: the question mark.
  EXPECT_EQ(rows_of(t, 'B'), q);

  // A donor of 16 rows lends 'B', merged row pairs so thin strokes stay.
  Bytes b16(16, 0);
  b16[1] = 0x80;
  b16[2] = 0x01;
  b16[9] = 0x7E;
  const gfx::FontLoad donor = gfx::parse_psf(psf1(16, {{'x'}, {'B'}}, {{}, b16}));
  ASSERT_TRUE(donor.font) << donor.error;
  const gfx::Font* donors[] = {&*donor.font};
  const gfx::GlyphTable with_donor = gfx::cp437_glyphs(*load.font, donors);
  EXPECT_EQ(rows_of(with_donor, 'B'), (Bytes{0x80, 0x01, 0, 0, 0x7E, 0, 0, 0}));
  EXPECT_EQ(rows_of(with_donor, 'A'), a) << "the font's own glyph comes first";
}

TEST(GfxFont, FontWithoutTableIsInCharacterGeneratorOrder) {
  const gfx::FontLoad load = gfx::parse_psf(psf1(14, {}));
  ASSERT_TRUE(load.font) << load.error;
  const gfx::GlyphTable t = gfx::cp437_glyphs(*load.font);
  for (int c : {0x01, 0x41, 0xC4, 0xCD, 0xFE}) {
    for (int r = 0; r < 14; ++r) EXPECT_EQ(t.glyph(static_cast<uint8_t>(c))[static_cast<std::size_t>(r)], static_cast<uint8_t>(c + 3 * r));
  }
}

TEST(GfxFont, StandardGlyphsShowEveryByteWithItsOwnShape) {
  const auto tables = gfx::standard_glyphs();
  const int heights[] = {8, 14, 16};
  for (std::size_t i = 0; i < 3; ++i) {
    const gfx::GlyphTable& t = tables[i];
    ASSERT_EQ(t.height, heights[i]);
    const auto question = rows_of(t, '?');
    for (int b = 0; b < 256; ++b) {
      const auto rows = rows_of(t, static_cast<uint8_t>(b));
      const bool blank = std::all_of(rows.begin(), rows.end(), [](uint8_t r) { return r == 0; });
      EXPECT_EQ(blank, b == 0x00 || b == 0x20 || b == 0xFF) << "height " << t.height << " byte " << b;
      if (b != '?') {
        EXPECT_NE(rows, question) << "height " << t.height << " byte " << b << " fell back to '?'";
      }
    }
    // Characters the Uni2 fonts draw alike must differ on the PC.
    for (auto [x, y] : {std::pair<int, int>{0xCD, 0xC4}, {0xBA, 0xB3}, {0xC9, 0xDA}, {0xCE, 0xC5}, {0x1E, 0x18},
                        {0x1F, 0x19}, {0x10, 0x1A}, {0x11, 0x1B}}) {
      EXPECT_NE(rows_of(t, static_cast<uint8_t>(x)), rows_of(t, static_cast<uint8_t>(y)))
          << "height " << t.height << " bytes " << x << " and " << y;
    }
  }
}

// Sets an environment variable for the commands a test runs, and restores
// it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(GfxFont, FontDirectoryComesFromTheEnvironmentAndAMissingFontIsExplained) {
  using namespace testing_support;
  ScratchDir dir;
  write_file(dir / "s.prg", "? CFUNCZ(0)\n");
  std::filesystem::create_directory(dir / "empty");
  {
    ScopedEnv env("SURVEYX_FONT_DIR", (dir / "empty").string());
    const CliResult r = run_surveyx(dir, "run s.prg");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find((dir / "empty" / "Uni2-VGA8.psf.gz").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot load the console font: cannot open '" +
                         (dir / "empty" / "Uni2-VGA8.psf.gz").string() + "': No such file or directory"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("console-setup-linux"), std::string::npos) << r.err;
  }
  std::filesystem::create_directory(dir / "fonts");
  for (const char* name : {"Uni2-VGA8.psf.gz", "Uni2-VGA14.psf.gz", "Uni2-VGA16.psf.gz"}) {
    std::filesystem::copy_file(system_font(name), dir / "fonts" / name);
  }
  {
    ScopedEnv env("SURVEYX_FONT_DIR", (dir / "fonts").string());
    const CliResult r = run_surveyx(dir, "run s.prg");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "18\n");
  }
}

}  // namespace
