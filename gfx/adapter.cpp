#include "gfx/adapter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "gfx/modes.h"

namespace gfx {
namespace {

// Two-colour modes: the CGA's 640x200 and the VGA/MCGA 640x480 show white on
// black.
constexpr std::array<Rgb, 2> kTwo{{{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}}};
constexpr std::array<Rgb, 2> kHercules{{mono_dark, mono_bright}};
// EGA monochrome graphics (mode 15): black, video, blinking video,
// intensified video.
constexpr std::array<Rgb, 4> kEgaMono{{mono_dark, mono_video, mono_video, mono_bright}};

}  // namespace

Adapter::Adapter(AdapterKind kind, Monitor monitor, int16_t start_mode)
    : kind_(kind), monitor_(monitor), info_(mode_info(start_mode)) {
  if (!usable(kind, monitor)) {
    throw std::invalid_argument("the " + std::string(adapter_name(kind)) + " adapter cannot drive the " +
                                std::string(monitor_name(monitor)) + " monitor");
  }
  if (info_ == nullptr || info_->graphics || !offers_mode(kind, monitor, start_mode)) {
    std::string offered;
    for (int16_t m : offered_modes(kind, monitor)) {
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
  if (bound_adapter() == this) publish_plane();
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

}  // namespace gfx
