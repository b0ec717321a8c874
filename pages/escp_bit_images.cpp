// ESC/P: bit images (ESC K L Y Z *, ESC ? to reassign their densities).
#include "pages/escp.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace preview::escp {

namespace {

struct BitImageDensity {
  int dots_per_inch;
  // High-speed modes move the head so fast that a pin which fired cannot
  // fire again in the very next column.
  bool high_speed;
};

// ESC * m, m = 0 to 7. ESC K, L, Y and Z stand for m = 0 to 3 until ESC ?
// assigns them another.
constexpr std::array<BitImageDensity, 8> densities{{
    {60, false},   // single density
    {120, false},  // double density
    {120, true},   // high-speed double density
    {240, true},   // quadruple density
    {80, false},   // CRT graphics
    {72, false},   // one-to-one plotter
    {90, false},   // CRT graphics II
    {144, false},  // double-density plotter
}};

}  // namespace

void Escp::on_reassign(std::size_t, std::uint8_t, std::span<const std::uint8_t> p) {
  // ESC ? K|L|Y|Z m: let ESC K, L, Y or Z print in mode m
  const std::string_view letters = "KLYZ";
  if (const auto i = letters.find(static_cast<char>(p[0])); i != std::string_view::npos) klyz_modes_[i] = p[1];
}

void Escp::on_klyz(std::size_t at, std::uint8_t c, std::span<const std::uint8_t>) {
  const std::string_view letters = "KLYZ";
  bit_image(at, command_name(c), klyz_modes_[letters.find(static_cast<char>(c))]);
}

// A bit image: nL nH, then that many column bytes, one column of the
// density each, bit 128 on the top pin.
void Escp::bit_image(std::size_t at, const std::string& name, std::uint8_t mode) {
  if (left() < 2) {
    fail_cut_short(at, name, "nL nH expected", true);
    return;
  }
  const std::size_t n = data_[pos_] + 256u * data_[pos_ + 1];
  pos_ += 2;
  if (mode >= densities.size()) {
    fail(at, name + ": bit-image density " + std::to_string(mode) + " is not one of an 8-pin printer");
    return;
  }
  if (left() < n) {
    fail_cut_short(at, name + " bit image", announced(n, "column byte"));
    return;
  }
  const BitImageDensity density = densities[mode];
  const auto step = static_cast<std::uint16_t>(720 / density.dots_per_inch);
  if (n > 0) start_line();
  // Pin by pin, so that the dots go down in their order on the page.
  for (int pin = 0; pin < 8; ++pin) {
    const auto mask = static_cast<std::uint8_t>(0x80 >> pin);
    bool fired = false;  // in the previous column
    for (std::size_t col = 0; col < n; ++col) {
      const bool wanted = (data_[pos_ + col] & mask) != 0;
      const bool struck = wanted && !(density.high_speed && fired);
      fired = struck;
      if (wanted)
        feeder_.put(x_ + static_cast<std::int64_t>(col) * step, y_ + pin * pin_pitch, step, pin_pitch, struck);
    }
  }
  if (n > 0) feeder_.mark();
  pos_ += n;
  x_ = std::min<std::int64_t>(x_ + static_cast<std::int64_t>(n) * step, position_limit);
}

std::span<const Command> bit_images_escapes() {
  static constexpr Command rows[] = {
      {'K', 0, &Escp::on_klyz},
      {'L', 0, &Escp::on_klyz},
      {'Y', 0, &Escp::on_klyz},
      {'Z', 0, &Escp::on_klyz},
      {'*', 1, &Escp::on_graphics},
      {'?', 2, &Escp::on_reassign},
  };
  return rows;
}

}  // namespace preview::escp
