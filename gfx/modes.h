// The modes of the emulated adapters: which adapter and monitor offer
// which modes, and what each adapter's video memory holds. For the adapter's
// own files; the public questions (mode_info, offers_mode, the names) are in
// gfx/adapter.h.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/adapter.h"

namespace gfx {

// The modes an adapter on a monitor offers, in mode number order; empty for
// a combination that cannot work.
std::span<const int16_t> offered_modes(AdapterKind kind, Monitor monitor);
// Kilobytes of video memory, as the graphics library reports them.
int16_t video_memory_kb(AdapterKind kind);

}  // namespace gfx
