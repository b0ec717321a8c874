// The colours and patterns a PCL 5 colour printer keeps for both of its
// languages: the palette HP-GL/2's pens take their colours from (PCL sets
// it up by ESC * r U and ESC * v W, assigns its entries by ESC * v I;
// HP-GL/2 by NP, PC and CR), and the user-defined patterns of ESC * c W
// that both may fill with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pages/page.h"

namespace preview {

struct Palette {
  std::vector<std::uint32_t> colours;  // 0xRRGGBB by index
  // The colour range (HP-GL/2 CR, PCL's colour space): the component
  // values that give none and all of each primary.
  double black[3] = {0, 0, 0};
  double white[3] = {255, 255, 255};

  // What PCL starts with (ESC E): white and black, so that every pen but
  // 0 prints black.
  static Palette monochrome();
  // HP-GL/2's own (IN): white, black, red, green, yellow, blue, magenta,
  // cyan; entries past these black.
  static Palette plotter(int entries = 8);
  // ESC * r U: 1 black and white, 3 the eight RGB colours from black, -3
  // the eight CMY colours from white.
  static std::optional<Palette> simple(int mode);
  // ESC * v W: 2^bits entries of the colour space, by its defaults.
  static Palette configured(bool cmy, int bits);

  // A pen or index past the last entry counts round the entries from 1,
  // as HP-GL/2 selects pens.
  std::uint32_t at(int index) const;
  // The colour of three components in the colour range.
  std::uint32_t colour_of(double a, double b, double c) const;
  // The default colour entry `index` has in a palette of this size.
  std::uint32_t default_at(int index) const;
  void resize(int entries);
};

// A pattern downloaded by ESC * c W: format 0 and 20 one bit a pixel (1
// the ink of the fill, 0 white), format 1 a palette index a pixel (1 or 8
// bits); at 300 per inch unless format 20 gives its own resolution.
struct UserPattern {
  int width = 0;
  int height = 0;
  int x_resolution = 300;
  int y_resolution = 300;
  bool coloured = false;
  std::vector<std::uint8_t> pixels;  // row by row, one a pixel
};

// A pattern is at most 1024 pixels a side (a LaserJet's are a few dozen).
inline constexpr int max_pattern_side = 1024;
std::optional<UserPattern> parse_user_pattern(std::span<const std::uint8_t> data);

// `p` turned `degrees` counter-clockwise on the page (0, 90, 180, 270), as
// a printer turns a pattern with the plot (HP-GL/2's RO). A printer turns
// it about the corner it is laid from; a pattern repeats, so the turned
// pattern laid from that same corner puts each pixel where the turn does.
UserPattern turned(const UserPattern& p, int degrees);

// The cells of `p` on the page: 1 bits (or indexes) in `ink` (or their
// palette colour), 0 white, which with `white_transparent` lays nothing;
// the pattern's top left corner at `anchor` (sheet units of 1/600 inch).
Tile tile_of(const UserPattern& p, const Palette& palette, std::uint32_t ink, bool white_transparent,
             PathPoint anchor);

}  // namespace preview
