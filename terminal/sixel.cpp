#include "terminal/sixel.h"

#include <array>
#include <cstring>
#include <vector>

namespace terminal {
namespace {

void append_number(std::string& out, unsigned n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (len > 0) out.push_back(digits[--len]);
}

// One colour's sixels across a band, run-length coded; a trailing run of
// empty sixels is left out, since $ or - ends the row anyway.
void append_row(const uint8_t* bits, int width, std::string& out) {
  int end = width;
  while (end > 0 && bits[end - 1] == 0) --end;
  int x = 0;
  while (x < end) {
    const uint8_t b = bits[x];
    int run = 1;
    while (x + run < end && bits[x + run] == b) ++run;
    const char c = static_cast<char>(63 + b);
    if (run >= 4) {
      out.push_back('!');
      append_number(out, static_cast<unsigned>(run));
      out.push_back(c);
    } else {
      out.append(static_cast<std::size_t>(run), c);
    }
    x += run;
  }
}

}  // namespace

void append_sixel(const gfx::Image& image, std::string& out) {
  const int width = image.width, height = image.height;
  const std::size_t colours = image.palette.size();
  if (width <= 0 || height <= 0 || colours == 0 || colours > 256) return;
  out += "\x1bP0;1;0q\"1;1;";
  append_number(out, static_cast<unsigned>(width));
  out.push_back(';');
  append_number(out, static_cast<unsigned>(height));
  for (std::size_t i = 0; i < colours; ++i) {
    const gfx::Rgb c = image.palette[i];
    out.push_back('#');
    append_number(out, static_cast<unsigned>(i));
    out += ";2;";
    append_number(out, static_cast<unsigned>(channel_percent(c.r)));
    out.push_back(';');
    append_number(out, static_cast<unsigned>(channel_percent(c.g)));
    out.push_back(';');
    append_number(out, static_cast<unsigned>(channel_percent(c.b)));
  }
  // The sixels of one band, a row of `width` a colour, and which colours
  // the band uses in the order they first appear.
  std::vector<uint8_t> bits(colours * static_cast<std::size_t>(width));
  std::array<bool, 256> used{};
  std::vector<uint8_t> order;
  order.reserve(colours);
  for (int top = 0; top < height; top += 6) {
    const int rows = std::min(6, height - top);
    for (uint8_t c : order) {
      std::memset(&bits[c * static_cast<std::size_t>(width)], 0, static_cast<std::size_t>(width));
      used[c] = false;
    }
    order.clear();
    for (int r = 0; r < rows; ++r) {
      const uint8_t* row = &image.pixels[static_cast<std::size_t>(top + r) * static_cast<std::size_t>(width)];
      const auto bit = static_cast<uint8_t>(1u << r);
      for (int x = 0; x < width; ++x) {
        const uint8_t c = row[x] < colours ? row[x] : 0;
        if (!used[c]) {
          used[c] = true;
          order.push_back(c);
        }
        bits[c * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] |= bit;
      }
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (k > 0) out.push_back('$');
      out.push_back('#');
      append_number(out, order[k]);
      append_row(&bits[order[k] * static_cast<std::size_t>(width)], width, out);
    }
    if (top + 6 < height) out.push_back('-');
  }
  out += "\x1b\\";
}

}  // namespace terminal
