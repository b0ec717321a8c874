// The emulated display adapter: one of the DOS-era adapters (MDA, CGA, EGA,
// VGA, MCGA, Hercules) on its monitor, in one of their video modes
// (gfx/modes.h), with a framebuffer of palette indexes for the graphics
// modes and a screen of character and attribute cells for the text modes.
// The gfx_* operations (gfx/gfx.h) act on the adapter that is bound
// (bind_adapter, below).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/modes.h"
#include "gfx/palette.h"

namespace gfx {

// One cell of a text screen: character byte (code page 437) and attribute.
struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const TextCell&) const = default;
};

// Glyph rows of the 256 characters of code page 437 for one cell height:
// row r of character c is rows[c * height + r], bit 7 the leftmost pixel.
struct GlyphTable {
  int height = 0;
  std::vector<uint8_t> rows;
  std::span<const uint8_t> glyph(uint8_t c) const {
    return std::span<const uint8_t>(rows).subspan(static_cast<std::size_t>(c) * height, height);
  }
};

// The attribute byte text written in palette index `colour` gets: the
// foreground in the low nibble, blink for colours 16-31, background black.
constexpr uint8_t text_attribute(int16_t colour) {
  return static_cast<uint8_t>((colour & 0x0F) | ((colour & 0x10) ? 0x80 : 0));
}

// In 9-pixel-wide cells the 9th column is blank, except for the line
// drawing characters 0xC0-0xDF, whose 9th column repeats the 8th so that
// boxes and rules join up across cells.
constexpr bool repeats_8th_column(uint8_t c) { return c >= 0xC0 && c <= 0xDF; }

// Receives what a text mode shows as it is written, for a host whose own
// screen stands for the text screen (the Harbour package mirrors the chart
// commands' text onto its GT, among the application's own output). Rows and
// columns are 0-based; graphics modes send nothing.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void put(int16_t row, int16_t column, TextCell cell) = 0;
  // The top `rows` x `columns` cells moved up one row; the last row blank.
  virtual void scroll_up(int16_t rows, int16_t columns) = 0;
  // A clear or a mode set blanked the screen.
  virtual void clear() = 0;
};

class Adapter {
 public:
  // The adapter on that monitor, in `start_mode` (a text mode it offers).
  // Throws std::invalid_argument for an unusable combination or mode.
  Adapter(AdapterKind kind, Monitor monitor, int16_t start_mode);
  // One adapter is one machine's screen: it is bound by its address and
  // holds a pointer to its text sink. A picture of it is a gfx::Image
  // (gfx/render.h).
  Adapter(const Adapter&) = delete;
  Adapter& operator=(const Adapter&) = delete;

  AdapterKind kind() const { return kind_; }
  Monitor monitor() const { return monitor_; }
  const ModeInfo& info() const { return *info_; }
  int16_t mode() const { return info_->mode; }
  bool graphics() const { return info_->graphics; }

  // Glyphs for text, one table per cell height (8, 14, 16), used to draw
  // text in graphics modes and to show text modes (gfx/render.h). Without a
  // table of the height needed, text leaves its cells blank. A table whose
  // rows are not 256 glyphs of its height is ignored.
  void set_glyphs(const GlyphTable& table);
  // The table of that cell height, or null.
  const GlyphTable* glyphs(int height) const;
  // Where text-mode output goes besides the cells (nullptr: nowhere).
  void set_text_sink(TextSink* sink) { text_sink_ = sink; }

  // The operations of gfx.h.
  int16_t set_mode(int16_t mode);
  gfx_config config() const;
  void set_colour(int16_t index);
  void set_line_pattern(uint16_t mask) { line_pattern_ = mask; }
  uint16_t line_pattern() const { return line_pattern_; }
  void clear_screen();
  void move_to(int16_t x, int16_t y) { cur_x_ = x, cur_y_ = y; }
  void line_to(int16_t x, int16_t y);
  void rectangle(int16_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  // gfx_get_pixel reads the bound adapter's framebuffer directly (gfx.h);
  // this is the same read for an adapter that is not bound.
  int16_t get_pixel(int16_t x, int16_t y) const {
    if (!info_->graphics || x < 0 || y < 0 || x >= info_->width || y >= info_->height) return -1;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(info_->width) + static_cast<std::size_t>(x)];
  }
  void set_fill_pattern(std::span<const uint8_t, 8> pattern);
  void set_text_position(int16_t row, int16_t column);
  void set_text_colour(int16_t index);
  void out_text(std::string_view text);

  // Views of the screen for snapshots, windows and tests.
  // Graphics modes: width * height palette indexes, row by row.
  std::span<const uint8_t> pixels() const { return pixels_; }
  // Text modes: columns * rows cells, row by row (also kept, but not shown,
  // in graphics modes).
  std::span<const TextCell> text_cells() const { return cells_; }
  std::span<TextCell> text_cells() { return cells_; }
  // The colours the monitor shows for the palette indexes of the mode (the
  // 16 attribute colours in a text mode).
  std::span<const Rgb> palette() const;
  // 1-based. After the last row is written to its end or left by a line
  // feed, the row is one past the last: the screen scrolls up when the next
  // character is written.
  int16_t text_row() const { return text_row_; }
  int16_t text_column() const { return text_column_; }  // 1-based
  int16_t colour() const { return colour_; }
  int16_t text_colour() const { return text_colour_; }
  // Changes whenever something visible changes, so a window can tell when
  // to redraw.
  uint64_t generation() const { return generation_; }
  void touch() { ++generation_; }

 private:
  friend Adapter* bind_adapter(Adapter* adapter);
  // Makes this adapter's framebuffer the one gfx_get_pixel reads.
  void publish_plane() const;
  void plot(int x, int y, int16_t colour);
  // What a text cell of a graphics mode shows: the glyph and colour last
  // drawn there, valid while `drawing` is the adapter's count of other
  // drawing (anything but text changes it).
  struct GlyphMark {
    uint64_t drawing = 0;
    uint8_t character = 0;
    uint8_t colour = 0;
    bool shows(uint64_t now, uint8_t c, uint8_t in_colour) const {
      return drawing == now && character == c && colour == in_colour;
    }
  };

  void put_char(uint8_t c);
  void put_row(std::string_view text);
  void draw_glyph(uint8_t c, GlyphMark& mark);
  // Looks up the glyph table of the mode's cell height once, not for
  // every character.
  void pick_text_glyphs();
  void scroll_up();
  int16_t clamp_colour(int16_t index) const;

  AdapterKind kind_;
  Monitor monitor_;
  const ModeInfo* info_;
  std::vector<uint8_t> pixels_;
  std::vector<TextCell> cells_;
  std::array<uint8_t, 8> fill_{};
  uint16_t line_pattern_ = 0xFFFF;
  int16_t colour_ = 0;
  int16_t text_colour_ = 7;
  int16_t cur_x_ = 0, cur_y_ = 0;
  int16_t text_row_ = 1, text_column_ = 1;
  std::vector<GlyphTable> glyphs_;
  int text_glyphs_ = -1;  // index into glyphs_ of the mode's cell height; -1: none
  std::vector<GlyphMark> glyph_marks_;  // one a text cell
  uint64_t drawing_ = 1;  // counts drawing other than text; never 0, which no mark is valid for
  TextSink* text_sink_ = nullptr;
  uint64_t generation_ = 0;
};

// Binds the adapter the gfx_* operations act on; returns the one replaced.
// The adapter is bound by its address: it must stay where it is, and alive,
// while it is bound.
// With none bound the drawing operations do nothing and gfx_get_pixel gives
// -1, as in a text mode; gfx_set_mode gives 0.
Adapter* bind_adapter(Adapter* adapter);
Adapter* bound_adapter();

}  // namespace gfx
