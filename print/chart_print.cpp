#include "print/chart_print.h"

#include <cstdio>
#include <cstring>

#include "chart/screen.h"
#include "dos/dos.h"
#include "gfx/gfx.h"
#include "host/host.h"

uint8_t print_ok;

namespace {

// Status band: text rows 24 to the last (1-based). The prompt starts in
// column 1, the progress line in column 31.
constexpr int16_t status_row = 24;
constexpr int16_t progress_column = 31;
constexpr int16_t prompt_colour = 2;
constexpr int16_t value_colour = 7;

// Epson ESC/P, 8-pin bit image. The pass header:
//   CR                back to the left margin
//   ESC "3" 24        line spacing 24/216 inch: the 8 pins at 1/72 inch
//   LF                one pass down (0x00 when the pass is struck again)
//   ESC "Z" / ESC "Y" quadruple density, 240 dots per inch / high-speed
//                     double density, 120 dots per inch
//   nL nH             the number of column bytes that follow
// In a column byte bit 128 drives the top pin and bit 1 the bottom pin.
constexpr int16_t pass_columns = 8;
constexpr int16_t pass_header_size = 9;
constexpr int16_t blank_pass_size = 5;  // CR ESC "3" 24 LF: the paper moves, nothing is struck
constexpr int16_t line_feed_byte = 4;
constexpr uint8_t escp_quadruple_density = 0x5A;  // 'Z'
constexpr uint8_t escp_double_density = 0x59;     // 'Y'

// HP PCL raster graphics. Start: ESC "E" reset, ESC "*t75R" 75 dots per
// inch, ESC "*r0A" raster graphics from the left edge. Each row: ESC "*b" n
// "W" and n bytes, bit 128 the leftmost dot. End: ESC "*rB".
constexpr uint8_t pcl_start[] = {0x1B, 0x45, 0x1B, 0x2A, 0x74, 0x37, 0x35, 0x52, 0x1B, 0x2A, 0x72, 0x30, 0x41};
constexpr uint8_t pcl_end[] = {0x1B, 0x2A, 0x72, 0x42};

// Every job ends with LF FF: the last line out, the page ejected.
constexpr uint8_t closing_pair[] = {0x0A, 0x0C};

// Screens under 250 lines (the CGA's 200) have pixels about twice as tall
// as the others; each is printed twice as wide along the printed line to
// keep the chart's proportions.
constexpr int16_t short_screen_lines = 250;

// What is printed of the screen: W columns, the rows 0 to D - 1 above the
// status band.
struct print_area {
  int16_t width;    // W, screen columns
  int16_t height;   // H, screen rows
  int16_t printed;  // D, screen rows above the status band
};

struct line_buffer {
  uint8_t* bytes;
  uint16_t size;
};

print_area chart_print_area() {
  const int16_t w = chart_screen.config.x_pixels;
  const int16_t h = chart_screen.config.y_pixels;
  const int16_t r = chart_screen.config.text_rows;
  // The pixel height of a text row, as the graphics library places text.
  // Before any CHART_OPEN the configuration holds zeros: with no text rows
  // there is no row height and no band, and (with 0 pixels) nothing to
  // print.
  int16_t c = 0;
  if (r != 0) {
    const auto whole = static_cast<int16_t>(h / r);
    c = static_cast<int16_t>(r * whole) == h ? whole
                                              : static_cast<int16_t>(static_cast<int16_t>(h + r) /
                                                                     static_cast<int16_t>(r + 1));
  }
  auto band = static_cast<int16_t>(c * static_cast<int16_t>(r - 23));
  // A screen with fewer than 23 text rows has no status band, and a band
  // cannot be taller than the screen: the printed rows stay within 0..H.
  if (band < 0) band = 0;
  if (band > h) band = h;
  return {w, h, static_cast<int16_t>(h - band)};
}

bool lit(int16_t x, int16_t y) { return gfx_get_pixel(x, y) != 0; }

// The pins of one run: bit 128 for screen column x0, 64 for x0 + 1 and so
// on, set where pixel (x, y) is lit. Lit and unlit pixels come in no order
// the processor could foresee, so a whole pass of 8 columns is gathered
// without a branch on the pixels.
template <int16_t columns>
inline uint8_t read_pins(int16_t x0, int16_t y) {
  unsigned pins = 0;
#pragma GCC unroll 8
  for (int16_t i = 0; i < columns; ++i) pins = pins * 2 + lit(static_cast<int16_t>(x0 + i), y);
  return static_cast<uint8_t>(pins);
}

// The same for the last pass of a screen whose width is not a whole number
// of passes.
uint8_t read_pins(int16_t x0, int16_t columns, int16_t y) {
  unsigned pins = 0;
  for (int16_t i = 0; i < columns; ++i) pins |= static_cast<unsigned>(lit(static_cast<int16_t>(x0 + i), y)) << (7 - i);
  return static_cast<uint8_t>(pins);
}

// Of the pins of a run, those whose pixel below, (x, y + 1), is lit too;
// only the pixels below lit ones are read.
uint8_t read_joined(int16_t x0, int16_t y, uint8_t pins) {
  uint8_t joined = 0;
  for (int16_t i = 0; i < pass_columns; ++i) {
    const auto pin = static_cast<uint8_t>(0x80u >> i);
    if ((pins & pin) && lit(static_cast<int16_t>(x0 + i), static_cast<int16_t>(y + 1))) joined |= pin;
  }
  return joined;
}

// The dots of one raster byte of column x, from screen row y downwards:
// 8 pixels a dot each, or 4 pixels two dots each, bit 128 first.
template <bool doubled>
inline uint8_t read_dots(int16_t x, int16_t y) {
  unsigned dots = 0;
#pragma GCC unroll 8
  for (int16_t i = 0; i < (doubled ? 4 : 8); ++i) {
    const unsigned on = lit(x, static_cast<int16_t>(y - i));
    dots = doubled ? dots * 4 + on * 3 : dots * 2 + on;
  }
  return static_cast<uint8_t>(dots);
}

line_buffer take_line(int16_t size) {
  const auto n = static_cast<uint16_t>(size);
  return {static_cast<uint8_t*>(host_alloc(n)), n};
}

// Print mode 0. Each pass of the print head prints 8 screen columns, the
// first on the top pin; along the pass each screen row, from the bottom of
// the printed area up, takes a run of k column bytes.
void dot_matrix_dump(int16_t handle, int16_t density, const print_area& area, line_buffer& line) {
  // k printer columns per screen row: 1/60 inch at either density (2 at 120
  // dots per inch, 4 at 240), 1/30 inch on a short screen.
  auto k = static_cast<int16_t>(density == 1 ? 2 : 4);
  if (area.height < short_screen_lines) k = static_cast<int16_t>(k * 2);
  const auto n = static_cast<int16_t>(area.printed * k);
  line = take_line(n);
  uint8_t header[pass_header_size] = {
      0x0D, 0x1B, 0x33, 0x18, 0x0A, 0x1B, density == 1 ? escp_double_density : escp_quadruple_density,
      static_cast<uint8_t>(n % 256), static_cast<uint8_t>(n / 256)};

  for (int16_t x0 = 0; x0 < area.width; x0 = static_cast<int16_t>(x0 + pass_columns)) {
    chart_print_progress(x0);
    std::memset(line.bytes, 0, line.size);
    bool any_lit = false;
    const int16_t x_end = static_cast<int16_t>(x0 + pass_columns) < area.width
                              ? static_cast<int16_t>(x0 + pass_columns)
                              : area.width;
    // Row by row across the pass, so that the pixels of one run are read
    // from one stretch of the framebuffer rather than a column at a time
    // down the screen; each run gets the same bits either way.
    const auto columns = static_cast<int16_t>(x_end - x0);
    auto runs = [&](auto read_pins_of_row) {
      for (int16_t j = 0; j < area.printed; ++j) {
        const auto y = static_cast<int16_t>(area.printed - 1 - j);
        const uint8_t pins = read_pins_of_row(y);
        if (pins == 0) continue;
        any_lit = true;
        uint8_t* run = line.bytes + j * k;
        if (k == 2) {
          run[0] |= pins;
          run[1] |= pins;
        } else {
          // The first column byte of a run joins it to the run before: it
          // is struck only when the pixel below on the screen is lit too,
          // so a lit stretch prints unbroken and a lone pixel prints k - 1
          // columns wide.
          if (j > 0) run[0] |= read_joined(x0, y, pins);
          for (int16_t b = 1; b < k; ++b) run[b] |= pins;
        }
      }
    };
    if (columns == pass_columns) {
      runs([x0](int16_t y) { return read_pins<pass_columns>(x0, y); });
    } else {
      runs([x0, columns](int16_t y) { return read_pins(x0, columns, y); });
    }
    if (any_lit) {
      chart_print_write(handle, header, pass_header_size);
      chart_print_write(handle, line.bytes, n);
      if (density != 1) {
        // Struck a second time on the same line, without the line feed,
        // for a darker print.
        header[line_feed_byte] = 0x00;
        chart_print_write(handle, header, pass_header_size);
        chart_print_write(handle, line.bytes, n);
        header[line_feed_byte] = 0x0A;
      }
    } else {
      chart_print_write(handle, header, blank_pass_size);
    }
  }
}

// Print mode 2. Each screen column is one raster row (1/75 inch down the
// page); its dots are the screen rows from the bottom of the printed area
// up, two dots each on a short screen.
void page_printer_dump(int16_t handle, const print_area& area, line_buffer& line) {
  const bool doubled = area.height < short_screen_lines;
  // The row length counts dots, one for each printed row rounded up to a
  // whole byte, but is sent as a byte count: the dots fill the first eighth
  // of the row and the rest goes out as zeros.
  auto n = static_cast<int16_t>(8 * static_cast<int16_t>(static_cast<int16_t>(area.printed + 7) / 8));
  if (doubled) n = static_cast<int16_t>(n * 2);
  line = take_line(n);
  chart_print_write(handle, pcl_start, static_cast<int16_t>(sizeof pcl_start));
  char row_header[16];
  const auto row_header_size = static_cast<int16_t>(std::snprintf(row_header, sizeof row_header, "\x1B*b%dW", n));

  for (int16_t x = 0; x < area.width; ++x) {
    chart_print_progress(x);
    std::memset(line.bytes, 0, line.size);
    // A byte's dots are gathered before it is stored: 8 pixels to a byte,
    // 4 when each pixel gives two dots.
    const int16_t per_byte = doubled ? 4 : 8;
    const auto whole = static_cast<int16_t>(area.printed / per_byte);
    uint8_t* out = line.bytes;
    // y runs down from the top printed row while a whole byte's rows are
    // left below it.
    if (doubled) {
      for (auto y = static_cast<int16_t>(area.printed - 1); y >= 3; y = static_cast<int16_t>(y - 4))
        *out++ = read_dots<true>(x, y);
    } else {
      for (auto y = static_cast<int16_t>(area.printed - 1); y >= 7; y = static_cast<int16_t>(y - 8))
        *out++ = read_dots<false>(x, y);
    }
    for (auto j = static_cast<int16_t>(whole * per_byte); j < area.printed; ++j) {
      const auto y = static_cast<int16_t>(area.printed - 1 - j);
      if (!lit(x, y)) continue;
      if (doubled) {
        line.bytes[j / 4] |= static_cast<uint8_t>(0xC0u >> (2 * j % 8));
      } else {
        line.bytes[j / 8] |= static_cast<uint8_t>(0x80u >> (j % 8));
      }
    }
    chart_print_write(handle, reinterpret_cast<const uint8_t*>(row_header), row_header_size);
    chart_print_write(handle, line.bytes, n);
  }
  chart_print_write(handle, pcl_end, static_cast<int16_t>(sizeof pcl_end));
}

// The decimal digits of a signed 16-bit value, with a minus sign when it is
// negative, zero-terminated: at most 7 bytes. (A page-printer job writes a
// progress line for every screen column: 640 of them.)
void decimal(int16_t value, char out[8]) {
  char reversed[6];
  int count = 0;
  int32_t v = value < 0 ? -int32_t{value} : value;
  do {
    reversed[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  char* p = out;
  if (value < 0) *p++ = '-';
  while (count > 0) *p++ = reversed[--count];
  *p = '\0';
}

}  // namespace

int16_t chart_print(int16_t print_mode, int16_t density, const char* target) {
  // A missing target is an empty path: no such file.
  if (target == nullptr) target = "";
  int16_t handle = dos_printer_handle;
  const bool to_file = target[0] != ' ';
  if (to_file) {
    gfx_set_text_position(status_row, 1);
    gfx_set_text_colour(prompt_colour);
    gfx_out_text(" FILE -> ");
    gfx_set_text_colour(value_colour);
    gfx_out_text(target);
    gfx_set_text_colour(prompt_colour);
    gfx_out_text(" <- ");
    const int16_t error = dos_open(target, dos_access_read_write, &handle);
    if (error != 0) {
      chart_print_error();
      return error;
    }
    // After the file's old contents; if the move fails the job still goes
    // out, from wherever the pointer is, and the user is told.
    const int16_t seek_error = dos_seek_end(handle);
    if (seek_error != 0) {
      dos_set_errno(seek_error);
      chart_print_error();
    }
  }
  print_ok = 1;

  const print_area area = chart_print_area();
  line_buffer line{nullptr, 0};
  if (print_mode == print_mode_dot_matrix) {
    dot_matrix_dump(handle, density, area, line);
  } else if (print_mode == print_mode_page_printer) {
    page_printer_dump(handle, area, line);
  }

  chart_print_write(handle, closing_pair, static_cast<int16_t>(sizeof closing_pair));
  if (line.bytes != nullptr) host_free(line.bytes, line.size);
  // The printer stays open: handle 4 belongs to the run time's standard
  // printer stream and serves the next job.
  if (to_file) dos_close(handle);
  return 0;
}

void chart_print_progress(int16_t x) {
  const int16_t w = chart_screen.config.x_pixels;
  // Single precision, as the run time keeps a float; truncated, so a job
  // never shows 100. A screen without columns has no progress to show.
  const float percent = w > 0 ? static_cast<float>(x * 100.0 / w) : 0.0f;
  char digits[8];
  decimal(static_cast<int16_t>(static_cast<int32_t>(percent)), digits);
  gfx_set_text_position(status_row, progress_column);
  gfx_set_text_colour(value_colour);
  gfx_out_text(" ");
  gfx_out_text(digits);
  gfx_out_text(" % COMPLETE ");
}

void chart_print_error() {
  char line[24];
  std::snprintf(line, sizeof line, "    Error %d\n", static_cast<int>(dos_errno()));
  gfx_out_text(line);
}

void chart_print_write(int16_t handle, const uint8_t* bytes, int16_t count) {
  if (!print_ok) return;
  while (count > 0 && print_ok) {
    uint16_t written = 0;
    // A failed write counts as 0 bytes written; its result is not looked
    // at beyond that.
    dos_write(handle, bytes, static_cast<uint16_t>(count), &written);
    print_ok = written > 0 ? 1 : 0;
    if (!print_ok) chart_print_error();
    bytes += written;
    count = static_cast<int16_t>(count - written);
  }
}
