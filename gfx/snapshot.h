// Snapshots of the screen as PNG files.
//
// The PNG is palette colour at the fewest bits a pixel that hold every
// index of the palette: 1 for two colours (CGA's mode 6, Hercules), 2 for
// four, 4 for sixteen (EGA, VGA), 8 for more. Each pixel value is the
// image's palette index, so a graphics screen reads back as the colour
// indexes drawn, with the adapter's real colours in the palette. Fewer
// bits are fewer bytes to deflate: a VGA chart is 153,600 bytes at 4 bits
// instead of 307,200. A pHYs chunk carries the pixel
// aspect of the picture shown on a 4:3 monitor: a pixel of a W x H screen is
// (4 / W) : (3 / H) wide to high, written as 3W : 4H pixels per unit,
// reduced (640x350 gives 48 : 35; 640x480 gives 1 : 1).
//
// The file is written beside its final path under a temporary name and
// renamed into place, so an existing file is replaced whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "gfx/adapter.h"
#include "gfx/render.h"

namespace gfx {

// The PNG bit depth of a palette of `colours` entries: 1, 2, 4 or 8.
int png_bit_depth(std::size_t colours);

// Pixels per unit in x and in y for the image shown at 4:3.
std::pair<uint32_t, uint32_t> pixels_per_unit_4_3(int width, int height);

// Gives what went wrong, or nothing when the file was written.
std::optional<std::string> write_png(const Image& image, const std::filesystem::path& path);
// The screen as render_screen shows it.
std::optional<std::string> write_snapshot(const Adapter& adapter, const std::filesystem::path& path);

}  // namespace gfx
