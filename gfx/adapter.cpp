#include "gfx/adapter.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gfx {
namespace {

//                 mode  gfx    width height cols rows cw ch colours bpp pages
constexpr ModeInfo kModes[] = {
    {1, false, 0, 0, 40, 25, 9, 16, 32, 0, 8},
    {2, false, 0, 0, 80, 25, 9, 16, 32, 0, 8},
    {3, false, 0, 0, 80, 25, 9, 16, 32, 0, 8},
    {7, false, 0, 0, 80, 25, 9, 14, 32, 0, 1},
    {6, true, 640, 200, 80, 25, 8, 8, 2, 1, 1},
    {8, true, 720, 348, 80, 25, 9, 14, 2, 1, 2},
    {15, true, 640, 350, 80, 25, 8, 14, 4, 2, 2},
    {16, true, 640, 350, 80, 25, 8, 14, 16, 4, 2},
    {17, true, 640, 480, 80, 30, 8, 16, 2, 1, 1},
    {18, true, 640, 480, 80, 30, 8, 16, 16, 4, 1},
};

struct Offer {
  AdapterKind kind;
  Monitor monitor;
  std::initializer_list<int16_t> modes;
};

const Offer kOffers[] = {
    {AdapterKind::cga, Monitor::colour, {1, 2, 3, 6}},
    {AdapterKind::ega, Monitor::enhanced, {1, 2, 3, 6, 16}},
    {AdapterKind::ega, Monitor::colour, {1, 2, 3, 6}},
    {AdapterKind::ega, Monitor::mono, {7, 15}},
    {AdapterKind::vga, Monitor::analog, {1, 2, 3, 6, 7, 15, 16, 17, 18}},
    {AdapterKind::mcga, Monitor::analog, {1, 2, 3, 6, 17}},
    {AdapterKind::hercules, Monitor::mono, {7, 8}},
    {AdapterKind::mda, Monitor::mono, {7}},
};

const Offer* find_offer(AdapterKind kind, Monitor monitor) {
  for (const Offer& o : kOffers) {
    if (o.kind == kind && o.monitor == monitor) return &o;
  }
  return nullptr;
}

// Two-colour modes: the CGA's 640x200 and the VGA/MCGA 640x480 show white on
// black.
constexpr std::array<Rgb, 2> kTwo{{{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}}};
constexpr std::array<Rgb, 2> kHercules{{mono_dark, mono_bright}};
// EGA monochrome graphics (mode 15): black, video, blinking video,
// intensified video.
constexpr std::array<Rgb, 4> kEgaMono{{mono_dark, mono_video, mono_video, mono_bright}};

int16_t video_memory_kb(AdapterKind kind) {
  switch (kind) {
    case AdapterKind::mda: return 4;
    case AdapterKind::cga: return 16;
    case AdapterKind::mcga: return 64;
    case AdapterKind::hercules: return 64;
    case AdapterKind::ega:
    case AdapterKind::vga: return 256;
  }
  return 0;
}

Adapter* current_adapter = nullptr;

}  // namespace

namespace detail {
read_plane bound_plane{nullptr, 0, 0};
}  // namespace detail

std::optional<AdapterKind> parse_adapter(std::string_view name) {
  if (name == "mda") return AdapterKind::mda;
  if (name == "cga") return AdapterKind::cga;
  if (name == "ega") return AdapterKind::ega;
  if (name == "vga") return AdapterKind::vga;
  if (name == "mcga") return AdapterKind::mcga;
  if (name == "hercules") return AdapterKind::hercules;
  return std::nullopt;
}

std::optional<Monitor> parse_monitor(std::string_view name) {
  if (name == "mono") return Monitor::mono;
  if (name == "colour" || name == "color") return Monitor::colour;
  if (name == "enhanced") return Monitor::enhanced;
  if (name == "analog" || name == "analogue") return Monitor::analog;
  return std::nullopt;
}

std::string_view adapter_name(AdapterKind kind) {
  switch (kind) {
    case AdapterKind::mda: return "mda";
    case AdapterKind::cga: return "cga";
    case AdapterKind::ega: return "ega";
    case AdapterKind::vga: return "vga";
    case AdapterKind::mcga: return "mcga";
    case AdapterKind::hercules: return "hercules";
  }
  return "?";
}

std::string_view monitor_name(Monitor monitor) {
  switch (monitor) {
    case Monitor::mono: return "mono";
    case Monitor::colour: return "colour";
    case Monitor::enhanced: return "enhanced";
    case Monitor::analog: return "analog";
  }
  return "?";
}

Monitor default_monitor(AdapterKind kind) {
  switch (kind) {
    case AdapterKind::vga:
    case AdapterKind::mcga: return Monitor::analog;
    case AdapterKind::ega: return Monitor::enhanced;
    case AdapterKind::cga: return Monitor::colour;
    case AdapterKind::hercules:
    case AdapterKind::mda: return Monitor::mono;
  }
  return Monitor::mono;
}

bool usable(AdapterKind kind, Monitor monitor) { return find_offer(kind, monitor) != nullptr; }

bool offers_mode(AdapterKind kind, Monitor monitor, int16_t mode) {
  const Offer* o = find_offer(kind, monitor);
  return o != nullptr && std::find(o->modes.begin(), o->modes.end(), mode) != o->modes.end();
}

const ModeInfo* mode_info(int16_t mode) {
  for (const ModeInfo& m : kModes) {
    if (m.mode == mode) return &m;
  }
  return nullptr;
}

Adapter::Adapter(AdapterKind kind, Monitor monitor, int16_t start_mode)
    : kind_(kind), monitor_(monitor), info_(mode_info(start_mode)) {
  if (!usable(kind, monitor)) {
    throw std::invalid_argument("the " + std::string(adapter_name(kind)) + " adapter cannot drive the " +
                                std::string(monitor_name(monitor)) + " monitor");
  }
  if (info_ == nullptr || info_->graphics || !offers_mode(kind, monitor, start_mode)) {
    std::string offered;
    for (int16_t m : find_offer(kind, monitor)->modes) {
      if (!mode_info(m)->graphics) offered += (offered.empty() ? "" : ", ") + std::to_string(m);
    }
    throw std::invalid_argument("text mode " + std::to_string(start_mode) + " is not offered by the " +
                                std::string(adapter_name(kind)) + " adapter on the " + std::string(monitor_name(monitor)) +
                                " monitor (text modes: " + offered + ")");
  }
  set_mode(start_mode);
}

void Adapter::set_glyphs(const GlyphTable& table) {
  if (table.height <= 0 || table.rows.size() != 256 * static_cast<std::size_t>(table.height)) return;
  // The same character now has another shape.
  ++drawing_;
  for (GlyphTable& g : glyphs_) {
    if (g.height == table.height) {
      g = table;
      return;
    }
  }
  glyphs_.push_back(table);
  pick_text_glyphs();
}

void Adapter::pick_text_glyphs() {
  text_glyphs_ = -1;
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    if (glyphs_[i].height == info_->cell_height) text_glyphs_ = static_cast<int>(i);
  }
}

const GlyphTable* Adapter::glyphs(int height) const {
  for (const GlyphTable& g : glyphs_) {
    if (g.height == height) return &g;
  }
  return nullptr;
}

int16_t Adapter::set_mode(int16_t mode) {
  const ModeInfo* info = mode_info(mode);
  if (info == nullptr || !offers_mode(kind_, monitor_, mode)) return 0;
  info_ = info;
  pixels_.resize(static_cast<std::size_t>(info->width) * static_cast<std::size_t>(info->height));
  // One memset rather than a store a pixel: a new mode and CHART_OPEN clear
  // 300 KB, and the sanitizer builds check every single store.
  if (!pixels_.empty()) std::memset(pixels_.data(), 0, pixels_.size());
  cells_.assign(static_cast<std::size_t>(info->columns) * static_cast<std::size_t>(info->rows), TextCell{});
  glyph_marks_.assign(cells_.size(), GlyphMark{});
  ++drawing_;
  line_pattern_ = 0xFFFF;
  fill_.fill(0xFF);
  colour_ = static_cast<int16_t>(info->colours - 1);
  text_colour_ = info->graphics ? static_cast<int16_t>(info->colours - 1) : 7;
  cur_x_ = cur_y_ = 0;
  text_row_ = text_column_ = 1;
  pick_text_glyphs();
  // The framebuffer may have moved with its new size.
  if (current_adapter == this) publish_plane();
  if (!info->graphics && text_sink_) text_sink_->clear();
  touch();
  return info->rows;
}

gfx_config Adapter::config() const {
  return gfx_config{info_->width,  info_->height, info_->columns,       info_->rows,
                    info_->colours, info_->bits_per_pixel, info_->pages, info_->mode,
                    static_cast<int16_t>(kind_), static_cast<int16_t>(monitor_), video_memory_kb(kind_)};
}

int16_t Adapter::clamp_colour(int16_t index) const {
  if (index < 0) return 0;
  const int16_t highest = static_cast<int16_t>(info_->graphics ? info_->colours - 1 : 31);
  return std::min(index, highest);
}

void Adapter::set_colour(int16_t index) { colour_ = clamp_colour(index); }

void Adapter::set_text_colour(int16_t index) { text_colour_ = clamp_colour(index); }

void Adapter::set_fill_pattern(std::span<const uint8_t, 8> pattern) {
  std::copy(pattern.begin(), pattern.end(), fill_.begin());
}

void Adapter::plot(int x, int y, int16_t colour) {
  if (x < 0 || y < 0 || x >= info_->width || y >= info_->height) return;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(info_->width) + static_cast<std::size_t>(x)] =
      static_cast<uint8_t>(colour);
}

void Adapter::clear_screen() {
  ++drawing_;
  if (!pixels_.empty()) std::memset(pixels_.data(), 0, pixels_.size());
  std::fill(cells_.begin(), cells_.end(), TextCell{' ', 0x07});
  text_row_ = text_column_ = 1;
  if (!info_->graphics && text_sink_) text_sink_->clear();
  touch();
}

void Adapter::line_to(int16_t x, int16_t y) {
  ++drawing_;
  const int16_t from_x = cur_x_, from_y = cur_y_;
  cur_x_ = x;
  cur_y_ = y;
  if (!info_->graphics) return;
  // The pattern runs from the end with the smaller x; a vertical line runs
  // from its start.
  int x0 = from_x, y0 = from_y, x1 = x, y1 = y;
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int dx = x1 - x0;
  const int dy = std::abs(y1 - y0);
  const int sy = y1 >= y0 ? 1 : -1;
  int err = (dx > dy ? dx : -dy) / 2;
  unsigned step = 0;
  for (;;) {
    if (line_pattern_ & (0x8000u >> (step & 15))) plot(x0, y0, colour_);
    ++step;
    if (x0 == x1 && y0 == y1) break;
    const int e = err;
    if (e > -dx) {
      err -= dy;
      x0 += 1;
    }
    if (e < dy) {
      err += dx;
      y0 += sy;
    }
  }
  touch();
}

void Adapter::rectangle(int16_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  ++drawing_;
  if (!info_->graphics) return;
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (kind == gfx_interior) {
    const int cl = std::max(left, 0), cr = std::min(right, info_->width - 1);
    const int ct = std::max(top, 0), cb = std::min(bottom, info_->height - 1);
    for (int y = ct; y <= cb; ++y) {
      const uint8_t row = fill_[static_cast<std::size_t>(y & 7)];
      for (int x = cl; x <= cr; ++x) {
        if (row & (0x80u >> (x & 7))) plot(x, y, colour_);
      }
    }
    touch();
    return;
  }
  if (kind != gfx_border) return;
  // The outline is four lines, each starting the line pattern afresh; the
  // current position is not changed by a rectangle.
  const int16_t keep_x = cur_x_, keep_y = cur_y_;
  const auto l = static_cast<int16_t>(left), r = static_cast<int16_t>(right);
  const auto t = static_cast<int16_t>(top), b = static_cast<int16_t>(bottom);
  move_to(l, t);
  line_to(r, t);
  move_to(l, b);
  line_to(r, b);
  move_to(l, t);
  line_to(l, b);
  move_to(r, t);
  line_to(r, b);
  cur_x_ = keep_x;
  cur_y_ = keep_y;
}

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

std::span<const Rgb> Adapter::palette() const {
  if (!info_->graphics) return sixteen_colours;
  switch (info_->mode) {
    case 8: return kHercules;
    case 15: return kEgaMono;
    case 16:
    case 18: return sixteen_colours;
    default: return kTwo;
  }
}

void Adapter::publish_plane() const {
  detail::bound_plane = info_->graphics ? detail::read_plane{pixels_.data(), static_cast<std::size_t>(info_->width),
                                                             static_cast<std::size_t>(info_->height)}
                                        : detail::read_plane{nullptr, 0, 0};
}

Adapter* bind_adapter(Adapter* adapter) {
  Adapter* previous = current_adapter;
  current_adapter = adapter;
  if (adapter != nullptr) adapter->publish_plane();
  else detail::bound_plane = {nullptr, 0, 0};
  return previous;
}

Adapter* bound_adapter() { return current_adapter; }

}  // namespace gfx
