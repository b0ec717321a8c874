// The adapter's text: the text position, scrolling, and the glyphs of the
// character cells in text and graphics modes.
#include <algorithm>
#include <bit>
#include <cstring>

#include "gfx/adapter.h"

namespace gfx {

void Adapter::set_text_position(int16_t row, int16_t column) {
  text_row_ = std::clamp<int16_t>(row, 1, info_->rows);
  text_column_ = std::clamp<int16_t>(column, 1, info_->columns);
}

void Adapter::scroll_up() {
  ++drawing_;
  const auto cols = static_cast<std::size_t>(info_->columns);
  std::move(cells_.begin() + static_cast<std::ptrdiff_t>(cols), cells_.end(), cells_.begin());
  std::fill(cells_.end() - static_cast<std::ptrdiff_t>(cols), cells_.end(), TextCell{' ', 0x07});
  if (!info_->graphics && text_sink_) text_sink_->scroll_up(info_->rows, info_->columns);
  if (info_->graphics) {
    const auto w = static_cast<std::size_t>(info_->width);
    const auto band = static_cast<std::size_t>(info_->cell_height) * w;
    const std::size_t visible = std::min(pixels_.size(), static_cast<std::size_t>(info_->rows) * band);
    if (band < visible) std::move(pixels_.begin() + static_cast<std::ptrdiff_t>(band),
                                  pixels_.begin() + static_cast<std::ptrdiff_t>(visible), pixels_.begin());
    std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(visible - std::min(band, visible)),
              pixels_.begin() + static_cast<std::ptrdiff_t>(visible), 0);
  }
}

void Adapter::put_char(uint8_t c) {
  if (text_row_ > info_->rows) {
    // The position moved below the last row: the screen scrolls up when
    // something is written there.
    scroll_up();
    text_row_ = info_->rows;
  }
  const auto index = static_cast<std::size_t>(text_row_ - 1) * static_cast<std::size_t>(info_->columns) +
                     static_cast<std::size_t>(text_column_ - 1);
  cells_[index] = TextCell{c, text_attribute(text_colour_)};
  if (!info_->graphics && text_sink_) {
    text_sink_->put(static_cast<int16_t>(text_row_ - 1), static_cast<int16_t>(text_column_ - 1), cells_[index]);
  }
  if (info_->graphics) {
    GlyphMark& mark = glyph_marks_[index];
    if (!mark.shows(drawing_, c, static_cast<uint8_t>(text_colour_))) draw_glyph(c, mark);
  }
  if (++text_column_ > info_->columns) {
    text_column_ = 1;
    ++text_row_;
  }
}

namespace {

// Each bit of a glyph row to one byte of 0 or 1, bit 7 to the first byte
// in memory, so that a row times the colour is the cell's 8 pixels.
constexpr std::array<uint64_t, 256> make_row_spread() {
  std::array<uint64_t, 256> spread{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    uint64_t pixels = 0;
    for (unsigned col = 0; col < 8; ++col) {
      const unsigned byte = std::endian::native == std::endian::little ? col : 7 - col;
      if (bits & (0x80u >> col)) pixels |= uint64_t{1} << (8 * byte);
    }
    spread[bits] = pixels;
  }
  return spread;
}
constexpr std::array<uint64_t, 256> row_spread = make_row_spread();

}  // namespace

// The glyph in the text colour on colour 0, over the whole cell at the text
// position. Rows are written 8 pixels at a time; only a cell that reaches
// past the screen's edge (the bottom row of Hercules text, 25 x 14 lines on
// 348) is cut, pixel by pixel. A cell that shows this glyph in this colour
// already, with nothing but text drawn since, keeps its pixels: a chart
// print rewrites its progress line for every raster row, 640 times, and
// only its digits change: the callers ask the cell's mark first.
void Adapter::draw_glyph(uint8_t c, GlyphMark& mark) {
  const auto colour = static_cast<uint8_t>(text_colour_);
  mark = GlyphMark{drawing_, c, colour};
  const int cell_width = info_->cell_width, cell_height = info_->cell_height;
  const int x0 = (text_column_ - 1) * cell_width;
  const int y0 = (text_row_ - 1) * cell_height;
  static constexpr uint8_t blank[16] = {};
  const uint8_t* rows = text_glyphs_ >= 0
                            ? &glyphs_[static_cast<std::size_t>(text_glyphs_)].rows[static_cast<std::size_t>(c) *
                                                                                     static_cast<std::size_t>(cell_height)]
                            : blank;
  const bool ninth = cell_width > 8 && repeats_8th_column(c);
  if (x0 + cell_width > info_->width || cell_width < 8 || cell_height > 16) {
    for (int r = 0; r < cell_height; ++r) {
      const uint8_t bits = text_glyphs_ >= 0 ? rows[r] : 0;
      for (int col = 0; col < cell_width; ++col) {
        const bool on = col < 8 ? (bits & (0x80u >> col)) != 0 : ninth && (bits & 1);
        plot(x0 + col, y0 + r, on ? text_colour_ : 0);
      }
    }
    return;
  }
  const int visible_rows = std::min(cell_height, info_->height - y0);
  const auto width = static_cast<std::size_t>(info_->width);
  uint8_t* line = pixels_.data() + static_cast<std::size_t>(y0) * width + static_cast<std::size_t>(x0);
  for (int r = 0; r < visible_rows; ++r, line += width) {
    const uint8_t bits = rows[r];
    const uint64_t pixels = row_spread[bits] * colour;
    std::memcpy(line, &pixels, 8);
    if (cell_width == 9) line[8] = ninth && (bits & 1) ? colour : 0;
  }
}

// Characters in a graphics mode that all fit on the current row, which
// must be on the screen: as put_char does them one by one, with the cell
// and its attribute worked out once.
void Adapter::put_row(std::string_view text) {
  const uint8_t attribute = text_attribute(text_colour_);
  const auto colour = static_cast<uint8_t>(text_colour_);
  auto index = static_cast<std::size_t>(text_row_ - 1) * static_cast<std::size_t>(info_->columns) +
               static_cast<std::size_t>(text_column_ - 1);
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    cells_[index] = TextCell{c, attribute};
    GlyphMark& mark = glyph_marks_[index];
    if (!mark.shows(drawing_, c, colour)) draw_glyph(c, mark);
    ++index;
    ++text_column_;
  }
  if (text_column_ > info_->columns) {
    text_column_ = 1;
    ++text_row_;
  }
}

void Adapter::out_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c == '\n') {
      text_column_ = 1;
      // A line feed below the last row scrolls the one still pending, so
      // every line feed moves the text one row.
      if (text_row_ > info_->rows) scroll_up();
      else ++text_row_;
      ++i;
    } else if (c == '\r') {
      text_column_ = 1;
      ++i;
    } else if (info_->graphics && text_row_ <= info_->rows) {
      const auto room = static_cast<std::size_t>(info_->columns - text_column_ + 1);
      std::size_t n = 0;
      while (n < room && i + n < text.size() && text[i + n] != '\n' && text[i + n] != '\r') ++n;
      put_row(text.substr(i, n));
      i += n;
    } else {
      put_char(c);
      ++i;
    }
  }
  touch();
}

}  // namespace gfx
