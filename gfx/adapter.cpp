#include "gfx/adapter.h"

#include <algorithm>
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

// The 16 colours of the EGA/VGA default palette and of the text attributes.
constexpr std::array<Rgb, 16> kSixteen{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};
// Two-colour modes: the CGA's 640x200 and the VGA/MCGA 640x480 show white on
// black.
constexpr std::array<Rgb, 2> kTwo{{{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}}};
// A monochrome monitor's phosphor: normal and intensified.
constexpr Rgb kMonoNormal{0xAA, 0xAA, 0xAA};
constexpr Rgb kMonoBright{0xFF, 0xFF, 0xFF};
constexpr std::array<Rgb, 2> kHercules{{{0x00, 0x00, 0x00}, kMonoBright}};
// EGA monochrome graphics (mode 15): black, video, blinking video,
// intensified video.
constexpr std::array<Rgb, 4> kEgaMono{{{0x00, 0x00, 0x00}, kMonoNormal, kMonoNormal, kMonoBright}};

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
  for (GlyphTable& g : glyphs_) {
    if (g.height == table.height) {
      g = table;
      return;
    }
  }
  glyphs_.push_back(table);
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
  line_pattern_ = 0xFFFF;
  fill_.fill(0xFF);
  colour_ = static_cast<int16_t>(info->colours - 1);
  text_colour_ = info->graphics ? static_cast<int16_t>(info->colours - 1) : 7;
  cur_x_ = cur_y_ = 0;
  text_row_ = text_column_ = 1;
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
  if (!pixels_.empty()) std::memset(pixels_.data(), 0, pixels_.size());
  std::fill(cells_.begin(), cells_.end(), TextCell{' ', 0x07});
  text_row_ = text_column_ = 1;
  if (!info_->graphics && text_sink_) text_sink_->clear();
  touch();
}

void Adapter::line_to(int16_t x, int16_t y) {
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
  // A text attribute: foreground in the low nibble, blink for colours 16-31,
  // background black.
  const auto attribute = static_cast<uint8_t>((text_colour_ & 0x0F) | ((text_colour_ & 0x10) ? 0x80 : 0));
  cells_[index] = TextCell{c, attribute};
  if (!info_->graphics && text_sink_) {
    text_sink_->put(static_cast<int16_t>(text_row_ - 1), static_cast<int16_t>(text_column_ - 1), cells_[index]);
  }
  if (info_->graphics) {
    const int x0 = (text_column_ - 1) * info_->cell_width;
    const int y0 = (text_row_ - 1) * info_->cell_height;
    const GlyphTable* table = glyphs(info_->cell_height);
    const auto ink = static_cast<uint8_t>(text_colour_);
    // Every cell of the text grid lies on the screen except the rows that
    // reach past its bottom (the 30 rows of 16 pixels fill 480 exactly; the
    // 25 rows of 14 end at 350, of 348 on the Hercules card).
    const int rows = std::min<int>(info_->cell_height, info_->height - y0);
    const int columns = std::min<int>(info_->cell_width, info_->width - x0);
    const std::span<const uint8_t> glyph = table ? table->glyph(c) : std::span<const uint8_t>();
    for (int r = 0; r < rows; ++r) {
      const uint8_t bits = glyph.empty() ? 0 : glyph[static_cast<std::size_t>(r)];
      uint8_t* row = pixels_.data() + static_cast<std::size_t>(y0 + r) * static_cast<std::size_t>(info_->width) +
                     static_cast<std::size_t>(x0);
      // The glyph's 8 columns at once: a status line is redrawn for every
      // row a print sends.
      uint8_t eight[8];
      for (int col = 0; col < 8; ++col) eight[col] = (bits & (0x80u >> col)) ? ink : 0;
      std::memcpy(row, eight, static_cast<std::size_t>(std::min(columns, 8)));
      if (columns > 8) {
        // The 9th column of a 9-pixel cell repeats the 8th for the line
        // drawing characters C0-DF, so boxes join up; elsewhere it is blank.
        row[8] = (c >= 0xC0 && c <= 0xDF && (bits & 1)) ? ink : 0;
      }
    }
  }
  if (++text_column_ > info_->columns) {
    text_column_ = 1;
    ++text_row_;
  }
}

void Adapter::out_text(std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\n') {
      text_column_ = 1;
      // A line feed below the last row scrolls the one still pending, so
      // every line feed moves the text one row.
      if (text_row_ > info_->rows) scroll_up();
      else ++text_row_;
    } else if (c == '\r') {
      text_column_ = 1;
    } else {
      put_char(c);
    }
  }
  touch();
}

std::span<const Rgb> Adapter::palette() const {
  if (!info_->graphics) return kSixteen;
  switch (info_->mode) {
    case 8: return kHercules;
    case 15: return kEgaMono;
    case 16:
    case 18: return kSixteen;
    default: return kTwo;
  }
}

Adapter* bind_adapter(Adapter* adapter) {
  Adapter* previous = current_adapter;
  current_adapter = adapter;
  return previous;
}

Adapter* bound_adapter() { return current_adapter; }

}  // namespace gfx
