// PCL: the palette (ESC * r U, ESC * v W, ESC * v a, b, c, I), which
// HP-GL/2's pens take their colours from.
#include <algorithm>

#include "pages/pcl.h"

namespace preview::pcl {

// ESC * r n U: a simple colour palette: 1 black and white, 3 RGB, -3 CMY.
bool Pcl::on_simple_colour(std::size_t, const Parameter& p) {
  if (const std::optional<Palette> palette = Palette::simple(static_cast<int>(p.value))) hpgl_.palette() = *palette;
  return true;
}

// ESC * v 6 W and its six bytes: the colour space (0 RGB, 1 CMY), the
// pixel encoding, the bits an index (the palette's 2^n entries, in the
// space's default colours) and the bits of each primary. The long form
// with colour ranges is read as its first six bytes; a direct encoding
// (2, 3) has no palette to set up.
bool Pcl::on_configure_image_data(std::size_t at, const Parameter& p) {
  const std::size_t from = pos_;
  if (!skip_data(at, '*', 'v', p)) return false;
  const std::span<const std::uint8_t> d = data_.subspan(from, pos_ - from);
  if (d.size() < 6 || d[0] > 1 || d[1] > 1) return true;
  const int bits = d[2];
  if (bits < 1 || bits > 8) return true;
  hpgl_.palette() = Palette::configured(d[0] == 1, bits);
  return true;
}

// ESC * v n A, B, C: the components of the colour ESC * v n I then gives
// palette entry n.
bool Pcl::on_colour_component(std::size_t, const Parameter& p) {
  colour_components_[p.name - 'A'] = std::clamp(p.real, -1e6, 1e6);
  return true;
}

bool Pcl::on_assign_colour(std::size_t, const Parameter& p) {
  Palette& palette = hpgl_.palette();
  const std::int64_t n = static_cast<std::int64_t>(palette.colours.size());
  if (p.value >= 0 && p.value < n) {
    palette.colours[static_cast<std::size_t>(p.value)] =
        palette.colour_of(colour_components_[0], colour_components_[1], colour_components_[2]);
  }
  colour_components_[0] = colour_components_[1] = colour_components_[2] = 0;
  return true;
}

std::span<const Command> palette_commands() {
  static constexpr Command rows[] = {
      {'*', 'r', 'U', &Pcl::on_simple_colour},   {'*', 'v', 'W', &Pcl::on_configure_image_data},
      {'*', 'v', 'A', &Pcl::on_colour_component}, {'*', 'v', 'B', &Pcl::on_colour_component},
      {'*', 'v', 'C', &Pcl::on_colour_component}, {'*', 'v', 'I', &Pcl::on_assign_colour},
  };
  return rows;
}

}  // namespace preview::pcl
