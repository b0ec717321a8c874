#include "gfx/modes.h"

#include <algorithm>
#include <initializer_list>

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

}  // namespace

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

std::span<const int16_t> offered_modes(AdapterKind kind, Monitor monitor) {
  const Offer* o = find_offer(kind, monitor);
  if (o == nullptr) return {};
  return {o->modes.begin(), o->modes.size()};
}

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

}  // namespace gfx
