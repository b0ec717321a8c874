// ESC/P: the state an 8-pin printer keeps while it reads, one record: the
// head and paper positions, the line spacing, the type's modes, margins
// and tabs. escp_resets.cpp sets it back to power-on, the one place that
// does.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pages/page.h"

namespace preview::escp {

constexpr std::uint8_t esc = 0x1B;
constexpr std::int32_t pin_pitch = 3;                // 1/72 inch in 1/216 inch
constexpr std::int32_t head_height = 7 * pin_pitch;  // top pin to bottom pin
constexpr std::int32_t power_on_spacing = 36;        // 1/6 inch
constexpr std::int64_t position_limit = std::int64_t{1} << 30;

// Character cells across, in 1/720 inch.
constexpr std::int32_t pica_width = 72;       // 10 per inch
constexpr std::int32_t elite_width = 60;      // 12 per inch
constexpr std::int32_t condensed_pica = 42;   // 17.14 per inch
constexpr std::int32_t condensed_elite = 36;  // 20 per inch
// A narrow-carriage printer sets its right margin at 80 pica columns.
constexpr std::int32_t power_on_right_margin = 80 * pica_width;
constexpr int tab_every = 8;  // power-on tab stops, in characters

// The letters of the draft type: capitals 7 pins high standing on the 7th
// pin, descenders on the 8th and below; super- and subscripts half as high
// on the upper and lower pins.
constexpr std::int32_t type_size = 29;  // the em of a letter whose capitals are 7 pins
constexpr std::int32_t type_baseline = 7 * pin_pitch;
constexpr std::int32_t script_size = 16;
constexpr std::int32_t superscript_baseline = 4 * pin_pitch - 1;
constexpr std::int32_t subscript_baseline = 8 * pin_pitch;

struct EscpState {
  // The head across (1/720 inch) and the paper down (1/216 inch).
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  std::int32_t line_spacing_ = power_on_spacing;
  // The densities ESC K, L, Y and Z stand for (ESC ?).
  std::array<std::uint8_t, 4> klyz_modes_{0, 1, 2, 3};
  // The type.
  bool elite_ = false;
  bool condensed_ = false;
  bool double_width_ = false;
  bool one_line_wide_ = false;  // SO: double width to the end of the line
  TextStyle style_;
  int script_ = 0;  // 0 normal, 1 superscript, 2 subscript
  bool graphics_table_ = true;
  bool upper_controls_set_ = false;  // ESC 7
  int national_ = 0;
  // Margins, tabs and the form.
  std::int64_t left_margin_ = 0;
  std::int64_t right_margin_ = power_on_right_margin;
  std::vector<std::int64_t> tabs_;
  bool default_tabs_ = true;
  std::vector<std::int64_t> vertical_tabs_;
  std::int64_t page_length_ = 0;
};

}  // namespace preview::escp
