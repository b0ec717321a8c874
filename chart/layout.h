// The layout of a result chart in 0-based text cells. The frame carries a
// five-point scale on its scale rows 5, 7, 9, 11 and 13 (scale points 5 down
// to 1, or 100 % down to 0 %); positions run left to right along it, five
// columns apart; the "For:" box stands to its right.
#pragma once

#include <cstdint>

inline constexpr int16_t chart_top_scale_row = 5;
inline constexpr int16_t chart_base_row = 13;  // the bars stand on its centre
inline constexpr int16_t chart_scale_tick_column = 22;
inline constexpr int16_t chart_frame_left_column = 23;
inline constexpr int16_t chart_position_tick_row = 14;
inline constexpr int16_t chart_position_label_row = 15;
// Scale labels are right-aligned in a field of 20 columns from column 2.
inline constexpr int16_t chart_scale_label_column = 2;
inline constexpr int16_t chart_scale_label_width = 20;
inline constexpr int16_t chart_for_caption_row = 4;
inline constexpr int16_t chart_for_box_top_row = 5;
inline constexpr int16_t chart_for_box_left_column = 52;
inline constexpr int16_t chart_for_box_right_column = 79;
inline constexpr int16_t chart_for_text_column = 54;         // caption and first texts
inline constexpr int16_t chart_for_second_text_column = 57;  // second texts

// Colour numbers of the fixed parts.
inline constexpr int16_t chart_frame_colour = 9;
inline constexpr int16_t chart_grid_colour = 1;  // the middle line takes this + 8
inline constexpr int16_t chart_label_colour = 11;

// The column a position's bar group centres on and its tick stands at,
// positions counted from 1.
constexpr int16_t chart_position_column(int16_t p) { return static_cast<int16_t>(5 * p + 21); }
// The last column inside the frame of n positions.
constexpr int16_t chart_frame_right_column(int16_t n) { return static_cast<int16_t>(5 * n + 24); }
