#include "pages/colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace preview {
namespace {

// The eight colours of a device's RGB and CMY spaces, in the order their
// bits count them: RGB from black (index 1 red), CMY from white (index 1
// cyan).
constexpr std::array<std::uint32_t, 8> rgb_order = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr std::array<std::uint32_t, 8> cmy_order = {0xFFFFFF, 0x00FFFF, 0xFF00FF, 0x0000FF,
                                                    0xFFFF00, 0x00FF00, 0xFF0000, 0x000000};
constexpr std::array<std::uint32_t, 8> plotter_pens = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00,
                                                       0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF};
constexpr int max_entries = 32768;
constexpr int sheet_units_per_inch = 600;

// A palette of fewer than eight entries takes the first colours of its
// space and, last, its opposite end: 2 entries the two ends, 4 the first
// three and the last.
Palette of_space(const std::array<std::uint32_t, 8>& order, int bits) {
  Palette p;
  const int entries = 1 << std::clamp(bits, 1, 15);
  for (int i = 0; i < entries; ++i) {
    const int k = entries >= 8 ? std::min(i, 7) : (i == entries - 1 ? 7 : i);
    p.colours.push_back(i >= 8 ? black_rgb : order[static_cast<std::size_t>(k)]);
  }
  return p;
}

}  // namespace

Palette Palette::monochrome() {
  Palette p;
  p.colours = {white_rgb, black_rgb};
  return p;
}

Palette Palette::plotter(int entries) {
  Palette p;
  p.resize(entries);
  return p;
}

std::optional<Palette> Palette::simple(int mode) {
  switch (mode) {
    case 1:
      return monochrome();
    case 3:
      return of_space(rgb_order, 3);
    case -3:
      return of_space(cmy_order, 3);
    default:
      return std::nullopt;
  }
}

Palette Palette::configured(bool cmy, int bits) { return of_space(cmy ? cmy_order : rgb_order, bits); }

std::uint32_t Palette::default_at(int index) const {
  return index >= 0 && index < 8 ? plotter_pens[static_cast<std::size_t>(index)] : black_rgb;
}

void Palette::resize(int entries) {
  const int n = std::clamp(entries, 2, max_entries);
  const int had = static_cast<int>(colours.size());
  colours.resize(static_cast<std::size_t>(n));
  for (int i = had; i < n; ++i) colours[static_cast<std::size_t>(i)] = default_at(i);
}

std::uint32_t Palette::at(int index) const {
  const int n = static_cast<int>(colours.size());
  if (n == 0) return black_rgb;
  if (index < 0) index = 0;
  if (index >= n) index = n <= 1 ? 0 : (index - 1) % (n - 1) + 1;
  return colours[static_cast<std::size_t>(index)];
}

std::uint32_t Palette::colour_of(double a, double b, double c) const {
  const double v[3] = {a, b, c};
  std::uint32_t rgb = 0;
  for (int i = 0; i < 3; ++i) {
    const double range = white[i] - black[i];
    double x = range == 0 ? 0 : 255 * (v[i] - black[i]) / range;
    if (!std::isfinite(x)) x = 0;
    rgb = rgb << 8 | static_cast<std::uint32_t>(std::clamp(std::floor(x + 0.5), 0.0, 255.0));
  }
  return rgb;
}

std::optional<UserPattern> parse_user_pattern(std::span<const std::uint8_t> data) {
  if (data.size() < 8) return std::nullopt;
  const int format = data[0];
  const int depth = data[2] & 0x0F;
  UserPattern p;
  p.height = data[4] << 8 | data[5];
  p.width = data[6] << 8 | data[7];
  std::size_t header = 8;
  if (format == 20) {
    if (data.size() < 12) return std::nullopt;
    p.x_resolution = data[8] << 8 | data[9];
    p.y_resolution = data[10] << 8 | data[11];
    header = 12;
  }
  const bool one_bit = depth == 1;
  if (format == 1) {
    if (depth != 1 && depth != 8) return std::nullopt;
    p.coloured = true;
  } else if (format != 0 && format != 20) {
    return std::nullopt;
  } else if (!one_bit) {
    return std::nullopt;
  }
  if (p.width < 1 || p.height < 1 || p.width > max_pattern_side || p.height > max_pattern_side) return std::nullopt;
  if (p.x_resolution < 1 || p.y_resolution < 1) return std::nullopt;
  // Rows are whole bytes; data cut short is white.
  const std::size_t row_bytes = one_bit ? (static_cast<std::size_t>(p.width) + 7) / 8 : static_cast<std::size_t>(p.width);
  const std::span<const std::uint8_t> bits = data.subspan(header);
  p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * row_bytes + (one_bit ? static_cast<std::size_t>(x) / 8 : static_cast<std::size_t>(x));
      const std::uint8_t byte = at < bits.size() ? bits[at] : 0;
      p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)] =
          one_bit ? static_cast<std::uint8_t>((byte >> (7 - x % 8)) & 1) : byte;
    }
  }
  return p;
}

UserPattern turned(const UserPattern& p, int degrees) {
  const int quarters = ((degrees / 90) % 4 + 4) % 4;
  if (quarters == 0 || p.pixels.size() != static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height)) {
    return p;
  }
  UserPattern t = p;
  if (quarters % 2 == 1) {
    std::swap(t.width, t.height);
    std::swap(t.x_resolution, t.y_resolution);
  }
  // A quarter turn counter-clockwise about the pattern's top left corner
  // takes its pixel (x, y) (y down) to (y, -1 - x), above the corner: one
  // repeat lower, where the pattern's width is now its height, to
  // (y, width - 1 - x).
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      int tx = x;
      int ty = y;
      switch (quarters) {
        case 1:
          tx = y;
          ty = p.width - 1 - x;
          break;
        case 2:
          tx = p.width - 1 - x;
          ty = p.height - 1 - y;
          break;
        default:
          tx = p.height - 1 - y;
          ty = x;
          break;
      }
      t.pixels[static_cast<std::size_t>(ty) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(tx)] =
          p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
    }
  }
  return t;
}

Tile tile_of(const UserPattern& p, const Palette& palette, std::uint32_t ink, bool white_transparent,
             PathPoint anchor) {
  Tile t;
  t.x = anchor.x;
  t.y = anchor.y;
  // A cell of the pattern's resolution in whole sheet units (at 300 per
  // inch two; a resolution that does not divide 600 is rounded).
  t.cell_w = std::max(1, static_cast<int>(std::lround(static_cast<double>(sheet_units_per_inch) / p.x_resolution)));
  t.cell_h = std::max(1, static_cast<int>(std::lround(static_cast<double>(sheet_units_per_inch) / p.y_resolution)));
  t.width = static_cast<std::uint16_t>(p.width);
  t.height = static_cast<std::uint16_t>(p.height);
  std::vector<std::uint32_t> cells;
  cells.reserve(p.pixels.size());
  for (const std::uint8_t v : p.pixels) {
    const std::uint32_t rgb = p.coloured ? palette.at(v) : (v != 0 ? ink : white_rgb);
    const bool none = rgb == white_rgb && white_transparent;
    cells.push_back(none ? 0 : 0xFF000000u | rgb);
  }
  t.cells = Cells(std::move(cells));
  return t;
}

}  // namespace preview
