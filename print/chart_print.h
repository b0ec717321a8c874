// The chart print: the chart on the screen, read back pixel by pixel, sent
// a quarter turn clockwise (the screen's left edge along the top of the
// paper, the bottom of the printed area along its left side) to the printer
// or appended to an existing file, as
//   - Epson ESC/P 8-pin bit image for a dot-matrix printer (print mode 0),
//     one pass of the print head for every 8 screen columns, or
//   - HP PCL raster graphics at 75 dots per inch for a page printer (print
//     mode 2), one raster row for every screen column,
// each stream closed by LF FF. The text rows from 24 down form the status
// band: it is not printed, and the prompt, progress and error lines are
// written there.
#pragma once

#include <cstdint>

// Print modes; any other value sends no picture, only the closing LF FF.
inline constexpr int16_t print_mode_dot_matrix = 0;
inline constexpr int16_t print_mode_page_printer = 2;

// True once a job has its target open; the first write that transfers no
// bytes clears it, and from then on nothing more is sent until the next job
// opens its target. Kept between calls.
extern uint8_t print_ok;

// Prints the chart screen. print mode: see above. density, print mode 0
// only: 1 for double density (120 dots per inch, each pass struck once),
// any other value for quadruple density (240 dots per inch, each pass struck
// twice). target: a text whose first character is a blank means the
// printer (DOS handle 4); any other text is the path of an existing file the
// print is appended to. Gives 0 when the job ran to its end (a failed write
// included: the user sees its error line), or the error number when the
// target file cannot be opened (then nothing is sent).
int16_t chart_print(int16_t print_mode, int16_t density, const char* target);
// The progress line for a pass or raster row that starts at screen column x.
void chart_print_progress(int16_t x);
// The error line with the run-time library's error number, at the current
// text position.
void chart_print_error();
// Sends `count` bytes to `handle` while print_ok holds, repeating a write
// that takes only part of them for the rest.
void chart_print_write(int16_t handle, const uint8_t* bytes, int16_t count);
