// The texts and the legend around a result chart: position labels under
// the frame, scale labels to its left, the series swatches and the box
// captioned "For:" with its entries. Rows and columns are 0-based text
// cells.
#pragma once

#include <cstdint>

// The label under position p (counted from 1), in colour 11. A label of one
// character stands under the position's tick; a longer one starts a column
// to the left of it.
void chart_column_label(const char* text, int16_t p);
// Scale label k in row k + 5 (k = 0, 2, 4, 6, 8 are the scale rows),
// right-aligned in columns 2 to 21 and cut to its first 20 characters; the
// whole field is repainted, so a shorter label replaces a longer one.
void chart_row_label(int16_t k, const char* text);
// The legend swatch of a series (1, 2 or 3): two cells wide from the
// column, the middle half of the row high, filled in the series pattern and
// outlined in its colour. For any other series the colour and fill pattern
// that the previous drawing left are used. The fill pattern stays in force.
void chart_swatch(int16_t row, int16_t column, int16_t series);
// The outline of the "For:" box for m entries (rows 5 to 2m + 6, columns 52
// to 79) and its caption on row 4.
void chart_for_box(int16_t m, int16_t colour);
// The two texts of For entry k (counted from 1): the first in row 2k + 4
// from column 54, the second in row 2k + 5 from column 57. The command
// fetches the second text only after writing the first, so they are two
// routines.
void chart_for_entry_first(int16_t k, const char* text, int16_t colour);
void chart_for_entry_second(int16_t k, const char* text, int16_t colour);
