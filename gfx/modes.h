// The modes of the emulated adapters: the adapters and monitors by name,
// which adapter on which monitor offers which modes, the geometry of each
// mode and what each adapter's video memory holds. The adapter itself
// (gfx/adapter.h) is made in one of these modes and set to others.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace gfx {

enum class AdapterKind : int16_t { mda = 1, cga = 2, ega = 4, vga = 8, mcga = 16, hercules = 32 };
enum class Monitor : int16_t { mono = 1, colour = 2, enhanced = 4, analog = 24 };

std::optional<AdapterKind> parse_adapter(std::string_view name);
std::optional<Monitor> parse_monitor(std::string_view name);
std::string_view adapter_name(AdapterKind kind);
std::string_view monitor_name(Monitor monitor);
// The monitor an adapter usually drives: analog for VGA and MCGA, enhanced
// colour for EGA, colour for CGA, mono for Hercules and MDA.
Monitor default_monitor(AdapterKind kind);
// Whether the adapter can drive the monitor at all.
bool usable(AdapterKind kind, Monitor monitor);
// Whether the adapter on that monitor offers the mode.
bool offers_mode(AdapterKind kind, Monitor monitor, int16_t mode);
// The modes an adapter on a monitor offers, in mode number order; empty for
// a combination that cannot work.
std::span<const int16_t> offered_modes(AdapterKind kind, Monitor monitor);
// Kilobytes of video memory, as the graphics library reports them.
int16_t video_memory_kb(AdapterKind kind);

// The geometry of a video mode.
struct ModeInfo {
  int16_t mode;
  bool graphics;
  int16_t width, height;       // pixels; 0 in text modes
  int16_t columns, rows;       // character cells
  // Pixels of one character cell as drawn in a graphics mode. How a text
  // mode's cells look depends on the adapter (gfx::text_look in
  // gfx/render.h).
  int16_t cell_width, cell_height;
  int16_t colours;             // palette indexes 0 .. colours - 1
  int16_t bits_per_pixel;
  int16_t pages;
};
// The geometry of `mode`; null for a mode no adapter has.
const ModeInfo* mode_info(int16_t mode);

}  // namespace gfx
