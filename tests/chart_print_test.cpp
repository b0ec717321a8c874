// The chart print, byte for byte: ESC/P and PCL streams of small screens
// written out in hex, whole streams of the four chart screens, and decoders
// that turn a stream back into the paper it prints, to check the quarter
// turn on an asymmetric "F".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chart/screen.h"
#include "dos/dos.h"
#include "dos/files.h"
#include "gfx/gfx.h"
#include "entry/bindings.h"
#include "host/binding.h"
#include "host/runtime.h"
#include "entry/cfuncz.h"
#include "entry/routines.h"
#include "print/chart_print.h"
#include "support/cli.h"
#include "support/harness.h"
#include "support/recording_host.h"

namespace {

using namespace testing_support;
using Bytes = std::vector<uint8_t>;

// --- stream building blocks ------------------------------------------------

Bytes hex(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(static_cast<uint8_t>(v));
  return b;
}

Bytes& operator+=(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
  return to;
}

Bytes repeated(const Bytes& block, int times) {
  Bytes b;
  for (int i = 0; i < times; ++i) b += block;
  return b;
}

Bytes ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

const Bytes blank_pass = hex({0x0D, 0x1B, 0x33, 0x18, 0x0A});
const Bytes closing = hex({0x0A, 0x0C});
const Bytes pcl_start = hex({0x1B, 0x45, 0x1B, 0x2A, 0x74, 0x37, 0x35, 0x52, 0x1B, 0x2A, 0x72, 0x30, 0x41});
const Bytes pcl_end = hex({0x1B, 0x2A, 0x72, 0x42});

Bytes pass_header(uint8_t advance, uint8_t density_letter, int n) {
  return hex({0x0D, 0x1B, 0x33, 0x18, advance, 0x1B, density_letter, n % 256, n / 256});
}

// --- decoders ---------------------------------------------------------------

// One ESC/P pass: the line it prints on, struck once or more.
struct EscpPass {
  std::vector<uint8_t> density;  // ESC letter of each strike: 'Y' or 'Z'
  std::vector<Bytes> strikes;    // column bytes of each strike; none for a blank pass
};

struct EscpStream {
  std::vector<EscpPass> passes;
  std::size_t size = 0;  // bytes up to and with the closing LF FF
  std::string error;     // empty when the stream parsed
};

// Reads passes (CR ESC "3" 24, LF or NUL, then an optional bit image) up
// to the closing LF FF. A NUL header strikes the line before again.
EscpStream decode_escp(std::span<const uint8_t> s) {
  EscpStream out;
  std::size_t pos = 0;
  auto fail = [&](const std::string& why) {
    out.error = why + " at byte " + std::to_string(pos);
    return out;
  };
  while (true) {
    if (pos + 2 <= s.size() && s[pos] == 0x0A && s[pos + 1] == 0x0C) {
      out.size = pos + 2;
      return out;
    }
    if (pos + 5 > s.size() || s[pos] != 0x0D || s[pos + 1] != 0x1B || s[pos + 2] != 0x33 || s[pos + 3] != 0x18)
      return fail("expected CR ESC 3 24");
    const uint8_t advance = s[pos + 4];
    if (advance == 0x0A) {
      out.passes.emplace_back();
    } else if (advance != 0x00 || out.passes.empty() || out.passes.back().strikes.empty()) {
      return fail("expected LF, or NUL after a struck pass");
    }
    pos += 5;
    if (pos < s.size() && s[pos] == 0x1B) {
      if (pos + 4 > s.size() || (s[pos + 1] != 'Y' && s[pos + 1] != 'Z')) return fail("expected ESC Y or ESC Z");
      const std::size_t n = s[pos + 2] + 256u * s[pos + 3];
      if (pos + 4 + n > s.size()) return fail("bit image runs past the end");
      out.passes.back().density.push_back(s[pos + 1]);
      out.passes.back().strikes.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                                             s.begin() + static_cast<std::ptrdiff_t>(pos + 4 + n));
      pos += 4 + n;
    } else if (advance == 0x00) {
      return fail("a repeated header without a bit image");
    }
  }
}

// The paper: dot rows down the page (8 a pass, top pin first), dot columns
// across it (one a column byte).
struct Paper {
  int rows = 0, columns = 0;
  std::vector<uint8_t> dots;
  bool at(int r, int c) const { return dots[static_cast<std::size_t>(r) * columns + c] != 0; }
};

Paper escp_paper(const EscpStream& stream) {
  Paper p;
  p.rows = static_cast<int>(stream.passes.size()) * 8;
  for (const EscpPass& pass : stream.passes) {
    for (const Bytes& strike : pass.strikes) p.columns = std::max(p.columns, static_cast<int>(strike.size()));
  }
  p.dots.assign(static_cast<std::size_t>(p.rows) * p.columns, 0);
  for (std::size_t i = 0; i < stream.passes.size(); ++i) {
    for (const Bytes& strike : stream.passes[i].strikes) {
      for (std::size_t c = 0; c < strike.size(); ++c) {
        for (int pin = 0; pin < 8; ++pin) {
          if (strike[c] & (0x80 >> pin)) p.dots[(i * 8 + pin) * p.columns + c] = 1;
        }
      }
    }
  }
  return p;
}

struct PclStream {
  std::vector<Bytes> rows;
  std::vector<int> declared;  // the n of each row header
  std::size_t size = 0;
  std::string error;
};

// Reads the start string, ESC "*b" n "W" rows, the end string and LF FF.
PclStream decode_pcl(std::span<const uint8_t> s) {
  PclStream out;
  std::size_t pos = 0;
  auto fail = [&](const std::string& why) {
    out.error = why + " at byte " + std::to_string(pos);
    return out;
  };
  if (s.size() < pcl_start.size() || !std::equal(pcl_start.begin(), pcl_start.end(), s.begin()))
    return fail("expected the start string");
  pos = pcl_start.size();
  while (pos + 3 <= s.size() && s[pos] == 0x1B && s[pos + 1] == '*' && s[pos + 2] == 'b') {
    pos += 3;
    int n = 0;
    const std::size_t digits = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') n = n * 10 + (s[pos++] - '0');
    if (pos == digits || pos >= s.size() || s[pos] != 'W' || s[digits] == '0') return fail("bad row header");
    ++pos;
    if (pos + static_cast<std::size_t>(n) > s.size()) return fail("row runs past the end");
    out.declared.push_back(n);
    out.rows.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(pos), s.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += static_cast<std::size_t>(n);
  }
  if (pos + 6 > s.size() || !std::equal(pcl_end.begin(), pcl_end.end(), s.begin() + static_cast<std::ptrdiff_t>(pos)) ||
      s[pos + 4] != 0x0A || s[pos + 5] != 0x0C)
    return fail("expected the end string and LF FF");
  out.size = pos + 6;
  return out;
}

// --- the four chart screens --------------------------------------------------

struct ChartScreen {
  const char* name;
  gfx::AdapterKind adapter;
  int16_t mode;
  int w, h, printed;          // W, H, D
  int k_once, k_twice;        // k at density 1 / other
  int n_once, n_twice;        // n in print mode 0
  Bytes nl_nh_once, nl_nh_twice;
  int passes;
  int n_raster;               // n in print mode 2
  int dot_bytes;              // bytes of a raster row holding dots
};

const ChartScreen screens[] = {
    {"cga 640x200", gfx::AdapterKind::cga, 6, 640, 200, 184, 4, 8, 736, 1472, hex({0xE0, 0x02}), hex({0xC0, 0x05}), 80,
     368, 46},
    {"ega 640x350", gfx::AdapterKind::ega, 16, 640, 350, 322, 2, 4, 644, 1288, hex({0x84, 0x02}), hex({0x08, 0x05}),
     80, 328, 41},
    {"vga 640x480", gfx::AdapterKind::vga, 18, 640, 480, 368, 2, 4, 736, 1472, hex({0xE0, 0x02}), hex({0xC0, 0x05}),
     80, 368, 46},
    {"hercules 720x348", gfx::AdapterKind::hercules, 8, 720, 348, 320, 2, 4, 640, 1280, hex({0x80, 0x02}),
     hex({0x00, 0x05}), 90, 320, 40},
};

const ChartScreen& screen_of(gfx::AdapterKind kind) {
  for (const ChartScreen& s : screens) {
    if (s.adapter == kind) return s;
  }
  throw std::logic_error("no such chart screen");
}

runner::MachineOptions on(gfx::AdapterKind kind) {
  runner::MachineOptions o;
  o.adapter = kind;
  return o;
}

// A machine with the chart screen of `kind` open and a printer in memory.
std::unique_ptr<Harness> chart_on(gfx::AdapterKind kind) {
  auto h = std::make_unique<Harness>(on(kind));
  h->cfuncz({N(CHART_OPEN)});
  return h;
}

int print(Harness& h, int mode, int density, const std::string& target) {
  h.printer().clear();
  auto result = h.cfuncz({N(CHART_PRINT), N(mode), N(density), C(target)});
  EXPECT_TRUE(result.has_value()) << "CHART_PRINT hands a result back";
  return result ? static_cast<int>(std::get<double>(*result)) : -1;
}

void fill(int x1, int y1, int x2, int y2, int16_t colour = 1) {
  gfx_set_colour(colour);
  gfx_rectangle(gfx_interior, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                static_cast<int16_t>(y2));
}

// Text row `row` (1-based) of the screen, trailing blanks left off.
std::string text_row(const gfx::Adapter& screen, int row) {
  const int cols = screen.info().columns;
  std::string s;
  for (int c = 0; c < cols; ++c) s += static_cast<char>(screen.text_cells()[(row - 1) * cols + c].character);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string all_text(const gfx::Adapter& screen) {
  std::string s;
  for (int r = 1; r <= screen.info().rows; ++r) s += text_row(screen, r) + "\n";
  return s;
}

int count_of(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
  return n;
}

// The whole stream of a screen whose printed area is lit throughout.
Bytes all_lit_dot_matrix(const ChartScreen& s, bool once) {
  const int k = once ? s.k_once : s.k_twice;
  const int n = once ? s.n_once : s.n_twice;
  // Every run is lit; the first byte of the lowest run has no lit run
  // before it.
  Bytes line(static_cast<std::size_t>(n), 0xFF);
  if (k > 2) line[0] = 0x00;
  const uint8_t letter = once ? 'Y' : 'Z';
  Bytes pass = pass_header(0x0A, letter, n);
  pass += line;
  if (!once) {
    pass += pass_header(0x00, letter, n);
    pass += line;
  }
  Bytes stream = repeated(pass, s.passes);
  stream += closing;
  return stream;
}

Bytes all_lit_page_printer(const ChartScreen& s) {
  const int dots = s.h < 250 ? 2 * s.printed : s.printed;
  Bytes row(static_cast<std::size_t>(s.n_raster), 0x00);
  for (int d = 0; d < dots; ++d) row[static_cast<std::size_t>(d / 8)] |= static_cast<uint8_t>(0x80 >> (d % 8));
  Bytes one = ascii("\x1B*b" + std::to_string(s.n_raster) + "W");
  one += row;
  Bytes stream = pcl_start;
  stream += repeated(one, s.w);
  stream += pcl_end;
  stream += closing;
  return stream;
}

// Each job runs on a machine of its own, whose print flag starts at 0.
class PrintJob : public ::testing::Test {};

// --- sizes and whole streams -------------------------------------------------

TEST_F(PrintJob, LitScreensGiveTheSizesOfEachChartScreenWithOneLineBufferAJob) {
  for (const ChartScreen& s : screens) {
    SCOPED_TRACE(s.name);
    auto h = chart_on(s.adapter);
    ASSERT_EQ(chart_screen.config.mode, s.mode);
    ASSERT_EQ(chart_screen.config.x_pixels, s.w);
    ASSERT_EQ(chart_screen.config.y_pixels, s.h);
    // The whole screen lit, status band included: the band is left out.
    fill(0, 0, s.w - 1, s.h - 1, 3);

    struct Job {
      int mode, density, line_bytes;
      Bytes expected;
    };
    const Job jobs[] = {{0, 1, s.n_once, all_lit_dot_matrix(s, true)},
                        {0, 0, s.n_twice, all_lit_dot_matrix(s, false)},
                        {0, 7, s.n_twice, all_lit_dot_matrix(s, false)},
                        {2, 0, s.n_raster, all_lit_page_printer(s)}};
    for (const Job& job : jobs) {
      SCOPED_TRACE("print mode " + std::to_string(job.mode) + ", density " + std::to_string(job.density));
      EXPECT_EQ(print(*h, job.mode, job.density, " "), 0);
      EXPECT_EQ(h->printer().bytes(), job.expected);
      const host::CallStats& stats = h->machine().host().last_call_stats();
      EXPECT_EQ(stats.allocations, 1u);
      EXPECT_EQ(stats.peak_bytes, static_cast<std::size_t>(job.line_bytes));
      EXPECT_EQ(h->machine().host().blocks_alive(), 0u);
    }
    // The table's header bytes, read off the stream as sent.
    auto nl_nh = [&] {
      const Bytes& b = h->printer().bytes();
      return b.size() < 9 ? Bytes{} : Bytes(b.begin() + 7, b.begin() + 9);
    };
    print(*h, 0, 1, " ");
    EXPECT_EQ(nl_nh(), s.nl_nh_once);
    print(*h, 0, 0, " ");
    EXPECT_EQ(nl_nh(), s.nl_nh_twice);
  }
}

TEST_F(PrintJob, RasterRowHeaderOfThe480LineScreenIsEscStarB368W) {
  auto h = chart_on(gfx::AdapterKind::vga);
  print(*h, 2, 0, " ");
  const Bytes& b = h->printer().bytes();
  ASSERT_GT(b.size(), 20u);
  EXPECT_EQ(Bytes(b.begin() + 13, b.begin() + 20), hex({0x1B, 0x2A, 0x62, 0x33, 0x36, 0x38, 0x57}));
}

TEST_F(PrintJob, EmptyScreenSendsABlankPassForEachPassAndTheBandIsNotPrinted) {
  for (const ChartScreen& s : screens) {
    SCOPED_TRACE(s.name);
    auto h = chart_on(s.adapter);
    // Something lit in every status row; the band is not printed.
    fill(0, s.printed, s.w - 1, s.h - 1);
    for (int density : {1, 0}) {
      EXPECT_EQ(print(*h, 0, density, " "), 0);
      Bytes expected = repeated(blank_pass, s.passes);
      expected += closing;
      EXPECT_EQ(h->printer().bytes(), expected);
    }
    if (s.w == 640) {
      EXPECT_EQ(h->printer().bytes().size(), 402u);
    }
  }
}

TEST_F(PrintJob, PrintModesWithoutAPictureSendOnlyTheClosingPairAndTakeNoBuffer) {
  auto h = chart_on(gfx::AdapterKind::vga);
  fill(0, 0, 639, 479);
  for (int mode : {1, 3, -1, 4, 32767}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(print(*h, mode, 1, " "), 0);
    EXPECT_EQ(h->printer().bytes(), closing);
    EXPECT_EQ(h->machine().host().last_call_stats().allocations, 0u);
  }
}

TEST_F(PrintJob, AfterChartCloseEveryPixelReadsAsLitAndTheAreaPrintsBlack) {
  for (gfx::AdapterKind kind : {gfx::AdapterKind::cga, gfx::AdapterKind::vga}) {
    const ChartScreen& s = screen_of(kind);
    SCOPED_TRACE(s.name);
    auto h = chart_on(kind);
    h->cfuncz({N(CHART_CLOSE)});
    ASSERT_FALSE(h->machine().display().graphics());
    ASSERT_EQ(chart_screen.config.mode, s.mode) << "the configuration still describes the chart mode";
    print(*h, 0, 1, " ");
    EXPECT_EQ(h->printer().bytes(), all_lit_dot_matrix(s, true));
    print(*h, 2, 0, " ");
    EXPECT_EQ(h->printer().bytes(), all_lit_page_printer(s));
  }
}

TEST_F(PrintJob, WithoutPixelsNothingIsReadAndOnlyTheFramingIsSent) {
  Bytes framing = pcl_start;
  framing += pcl_end;
  framing += closing;
  {
    // An adapter with no chart mode: CHART_OPEN leaves the text mode set.
    Harness h(on(gfx::AdapterKind::mda));
    h.cfuncz({N(CHART_OPEN)});
    ASSERT_EQ(chart_screen.config.x_pixels, 0);
    EXPECT_EQ(print(h, 0, 1, " "), 0);
    EXPECT_EQ(h.printer().bytes(), closing);
    EXPECT_EQ(print(h, 2, 0, " "), 0);
    EXPECT_EQ(h.printer().bytes(), framing);
  }
  {
    // Before any CHART_OPEN the configuration is all zeros: no text rows,
    // so no row height to divide by; nothing is printed.
    Harness h;
    EXPECT_EQ(print(h, 0, 0, " "), 0);
    EXPECT_EQ(h.printer().bytes(), closing);
    EXPECT_EQ(print(h, 2, 0, " "), 0);
    EXPECT_EQ(h.printer().bytes(), framing);
    EXPECT_EQ(h.machine().host().blocks_alive(), 0u);
  }
}

TEST_F(PrintJob, ANarrowScreenWithFewerThan23TextRowsHasNoStatusBandAndAShortLastPass) {
  // No chart screen is like this; a configuration that says so prints its
  // 16 rows, never more (k = 4), in a pass of 8 columns and one of 5.
  auto h = chart_on(gfx::AdapterKind::vga);
  fill(0, 15, 0, 15);    // the lowest printed row, first column
  fill(12, 14, 12, 14);  // the last column, one row up
  fill(13, 0, 20, 15);   // right of the 13 columns: not printed
  fill(1, 16, 7, 479);   // below the 16 rows: not printed
  chart_screen.config.x_pixels = 13;
  chart_screen.config.y_pixels = 16;
  chart_screen.config.text_rows = 2;
  print(*h, 0, 1, " ");
  Bytes first(64, 0x00);
  first[1] = first[2] = first[3] = 0x80;
  Bytes last(64, 0x00);
  last[5] = last[6] = last[7] = 0x08;  // column 12 is the 5th of its pass
  Bytes expected = pass_header(0x0A, 'Y', 64);
  expected += first;
  expected += pass_header(0x0A, 'Y', 64);
  expected += last;
  expected += closing;
  EXPECT_EQ(h->printer().bytes(), expected);
}

// --- small screens written out ------------------------------------------------

TEST_F(PrintJob, ALonePixelSetsItsBitInTheRunOfItsRow) {
  // Pixel (9, D - 3): the second column of pass 1 (bit 64), run j = 2.
  struct Case {
    gfx::AdapterKind adapter;
    int density;
    Bytes header;             // of the struck pass
    std::vector<int> lit;     // column bytes holding 0x40
    bool twice;
  };
  const Case cases[] = {
      // k = 2: both bytes of run 2.
      {gfx::AdapterKind::vga, 1, hex({0x0D, 0x1B, 0x33, 0x18, 0x0A, 0x1B, 0x59, 0xE0, 0x02}), {4, 5}, false},
      // k = 4: the 2nd to 4th byte of run 2; struck twice.
      {gfx::AdapterKind::vga, 0, hex({0x0D, 0x1B, 0x33, 0x18, 0x0A, 0x1B, 0x5A, 0xC0, 0x05}), {9, 10, 11}, true},
      // The 200-line screen doubles k: density 1 gives k = 4, struck once.
      {gfx::AdapterKind::cga, 1, hex({0x0D, 0x1B, 0x33, 0x18, 0x0A, 0x1B, 0x59, 0xE0, 0x02}), {9, 10, 11}, false},
      // ... and any other density k = 8.
      {gfx::AdapterKind::cga, 2, hex({0x0D, 0x1B, 0x33, 0x18, 0x0A, 0x1B, 0x5A, 0xC0, 0x05}),
       {17, 18, 19, 20, 21, 22, 23}, true},
  };
  for (const Case& c : cases) {
    const ChartScreen& s = screen_of(c.adapter);
    SCOPED_TRACE(std::string(s.name) + ", density " + std::to_string(c.density));
    auto h = chart_on(c.adapter);
    fill(9, s.printed - 3, 9, s.printed - 3);
    print(*h, 0, c.density, " ");
    const int n = c.header[7] + 256 * c.header[8];
    Bytes line(static_cast<std::size_t>(n), 0x00);
    for (int i : c.lit) line[static_cast<std::size_t>(i)] = 0x40;
    Bytes expected = blank_pass;
    expected += c.header;
    expected += line;
    if (c.twice) {
      Bytes again = c.header;
      again[4] = 0x00;
      expected += again;
      expected += line;
    }
    expected += repeated(blank_pass, 78);
    expected += closing;
    EXPECT_EQ(h->printer().bytes(), expected);
  }
}

TEST_F(PrintJob, AColumnLitFromTheLowestRowUpPrintsUnbrokenLessTheFirstByte) {
  struct Case {
    gfx::AdapterKind adapter;
    int density;
    int n;
    bool first_byte;  // k = 2 has no join byte: the first byte is struck too
  };
  const Case cases[] = {{gfx::AdapterKind::vga, 1, 736, true},
                        {gfx::AdapterKind::vga, 0, 1472, false},
                        {gfx::AdapterKind::cga, 1, 736, false},
                        {gfx::AdapterKind::hercules, 1, 640, true}};
  for (const Case& c : cases) {
    const ChartScreen& s = screen_of(c.adapter);
    SCOPED_TRACE(std::string(s.name) + ", density " + std::to_string(c.density));
    auto h = chart_on(c.adapter);
    fill(0, 0, 0, s.h - 1);  // screen column 0, the band too
    print(*h, 0, c.density, " ");
    const EscpStream st = decode_escp(h->printer().bytes());
    ASSERT_EQ(st.error, "");
    ASSERT_EQ(st.passes.size(), static_cast<std::size_t>(s.passes));
    ASSERT_FALSE(st.passes[0].strikes.empty());
    Bytes line(static_cast<std::size_t>(c.n), 0x80);
    if (!c.first_byte) line[0] = 0x00;
    for (const Bytes& strike : st.passes[0].strikes) EXPECT_EQ(strike, line);
    for (std::size_t p = 1; p < st.passes.size(); ++p) EXPECT_TRUE(st.passes[p].strikes.empty()) << "pass " << p;
    EXPECT_EQ(st.size, h->printer().bytes().size());
  }
}

TEST_F(PrintJob, PagePrinterLonePixelIsOneDotOrTwoOnTheShortScreen) {
  struct Case {
    gfx::AdapterKind adapter;
    uint8_t byte0;  // pixel j = 2: bit 32, or bits 8 and 4 doubled
  };
  for (const Case& c : {Case{gfx::AdapterKind::vga, 0x20}, Case{gfx::AdapterKind::cga, 0x0C}}) {
    const ChartScreen& s = screen_of(c.adapter);
    SCOPED_TRACE(s.name);
    auto h = chart_on(c.adapter);
    fill(9, s.printed - 3, 9, s.printed - 3);
    print(*h, 2, 0, " ");
    const Bytes header = hex({0x1B, 0x2A, 0x62, 0x33, 0x36, 0x38, 0x57});  // ESC * b 368 W
    Bytes empty_row = header;
    empty_row += Bytes(368, 0x00);
    Bytes lit_row = header;
    lit_row += Bytes(368, 0x00);
    lit_row[header.size()] = c.byte0;
    Bytes expected = pcl_start;
    expected += repeated(empty_row, 9);
    expected += lit_row;
    expected += repeated(empty_row, 630);
    expected += pcl_end;
    expected += closing;
    EXPECT_EQ(h->printer().bytes(), expected);
  }
}

// --- the quarter turn ---------------------------------------------------------

// An "F" of lit pixels in three colours, a pixel in the top right corner
// and one in the bottom left corner of the printed area. No flip, mirror
// or half turn maps it onto itself.
struct FFixture {
  int d;  // printed rows
  int w;
  bool lit(int x, int y) const {
    if (x == w - 1 && y == 0) return true;
    if (x == 0 && y == d - 1) return true;
    const bool stem = x >= 16 && x <= 19 && y >= 40 && y <= 139;
    const bool top = x >= 16 && x <= 79 && y >= 40 && y <= 43;
    const bool middle = x >= 16 && x <= 55 && y >= 88 && y <= 91;
    return stem || top || middle;
  }
  void draw() const {
    fill(16, 40, 19, 139, 1);
    fill(16, 40, 79, 43, 2);
    fill(16, 88, 55, 91, 3);
    fill(w - 1, 0, w - 1, 0, 1);
    fill(0, d - 1, 0, d - 1, 1);
  }
};

TEST_F(PrintJob, DotMatrixPrintsTheScreenAQuarterTurnClockwise) {
  for (const ChartScreen& s : screens) {
    for (int density : {1, 0}) {
      SCOPED_TRACE(std::string(s.name) + ", density " + std::to_string(density));
      auto h = chart_on(s.adapter);
      const FFixture f{s.printed, s.w};
      f.draw();
      print(*h, 0, density, " ");
      const EscpStream st = decode_escp(h->printer().bytes());
      ASSERT_EQ(st.error, "");
      const std::size_t strikes = density == 1 ? 1 : 2;
      for (const EscpPass& pass : st.passes) {
        if (pass.strikes.empty()) continue;
        ASSERT_EQ(pass.strikes.size(), strikes);
        EXPECT_EQ(pass.strikes.front(), pass.strikes.back()) << "both strikes of a pass are the same";
        for (uint8_t letter : pass.density) EXPECT_EQ(letter, density == 1 ? 'Y' : 'Z');
      }
      const Paper paper = escp_paper(st);
      const int k = density == 1 ? s.k_once : s.k_twice;
      ASSERT_EQ(paper.rows, s.w);
      ASSERT_EQ(paper.columns, s.printed * k);

      // Down the paper: screen columns, left edge first. Across it: screen
      // rows of the printed area, bottom first, k dot columns each.
      for (int x = 0; x < s.w; ++x) {
        for (int j = 0; j < s.printed; ++j) {
          const int y = s.printed - 1 - j;
          const bool pixel = f.lit(x, y);
          for (int b = 1; b < k; ++b) ASSERT_EQ(paper.at(x, j * k + b), pixel) << "x " << x << " y " << y;
          const bool joined = k == 2 ? pixel : pixel && j > 0 && f.lit(x, y + 1);
          ASSERT_EQ(paper.at(x, j * k), joined) << "x " << x << " y " << y;
        }
      }
      // The same, as one reads the paper: the F's stem runs along the top
      // (paper rows 16 to 19), its top bar stands at the right end of the
      // lines and reaches further down the paper than the middle bar.
      auto column_of = [&](int y) { return (s.printed - 1 - y) * k + 1; };
      EXPECT_TRUE(paper.at(17, column_of(40)) && paper.at(17, column_of(139)));
      EXPECT_FALSE(paper.at(15, column_of(100)) || paper.at(20, column_of(100)));
      EXPECT_TRUE(paper.at(79, column_of(41)));
      EXPECT_FALSE(paper.at(79, column_of(89)));
      EXPECT_TRUE(paper.at(55, column_of(89)));
      EXPECT_GT(column_of(41), column_of(89));
      // The corners: the top right pixel ends the last paper row, the
      // bottom left one starts the first.
      EXPECT_TRUE(paper.at(s.w - 1, paper.columns - 1));
      EXPECT_TRUE(paper.at(0, 1));
    }
  }
}

TEST_F(PrintJob, PagePrinterPrintsTheScreenAQuarterTurnClockwise) {
  for (const ChartScreen& s : screens) {
    SCOPED_TRACE(s.name);
    auto h = chart_on(s.adapter);
    const FFixture f{s.printed, s.w};
    f.draw();
    print(*h, 2, 0, " ");
    const PclStream st = decode_pcl(h->printer().bytes());
    ASSERT_EQ(st.error, "");
    ASSERT_EQ(st.rows.size(), static_cast<std::size_t>(s.w));
    const int per_pixel = s.h < 250 ? 2 : 1;
    for (int x = 0; x < s.w; ++x) {
      ASSERT_EQ(st.declared[static_cast<std::size_t>(x)], s.n_raster);
      const Bytes& row = st.rows[static_cast<std::size_t>(x)];
      auto dot = [&](int d) { return (row[static_cast<std::size_t>(d / 8)] & (0x80 >> (d % 8))) != 0; };
      for (int j = 0; j < s.printed; ++j) {
        for (int i = 0; i < per_pixel; ++i)
          ASSERT_EQ(dot(j * per_pixel + i), f.lit(x, s.printed - 1 - j)) << "x " << x << " j " << j;
      }
      for (int b = s.dot_bytes; b < s.n_raster; ++b) ASSERT_EQ(row[static_cast<std::size_t>(b)], 0) << "x " << x;
    }
    // Row 17 (the stem) has its dots from j = D - 140 to D - 41; row 79
    // only the top bar's, at the far end.
    auto dot_of = [&](int x, int y) {
      const int d = (s.printed - 1 - y) * per_pixel;
      return (st.rows[static_cast<std::size_t>(x)][static_cast<std::size_t>(d / 8)] & (0x80 >> (d % 8))) != 0;
    };
    EXPECT_TRUE(dot_of(17, 139) && dot_of(17, 40));
    EXPECT_TRUE(dot_of(79, 41) && !dot_of(79, 89));
    EXPECT_TRUE(dot_of(0, s.printed - 1)) << "the bottom left pixel is the first dot of the first row";
  }
}

// --- targets ------------------------------------------------------------------

TEST_F(PrintJob, ABlankFirstCharacterMeansThePrinterWhateverFollows) {
  auto h = chart_on(gfx::AdapterKind::vga);
  for (const std::string target : {" ", " chart.prn", "  "}) {
    EXPECT_EQ(print(*h, 1, 0, target), 0);
    EXPECT_EQ(h->printer().bytes(), closing) << "'" << target << "'";
  }
  EXPECT_FALSE(std::filesystem::exists("chart.prn"));
  EXPECT_EQ(text_row(h->machine().display(), 24), "") << "no prompt for the printer";
}

TEST_F(PrintJob, ATargetThatCannotBeOpenedGivesItsErrorAndSendsNothing) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::vector<Value> params;  // CHART_PRINT and its parameters
    std::string target_shown;
    int error;
  };
  const std::string missing = (dir / "missing.prn").string();
  const std::string folder = (dir / "folder").string();
  const Case cases[] = {
      {{N(CHART_PRINT), N(0), N(1), C(missing)}, missing, 2},
      {{N(CHART_PRINT), N(0), N(1), C("")}, "", 2},
      {{N(CHART_PRINT), N(0), N(1)}, "", 2},           // no target at all
      {{N(CHART_PRINT), N(0), N(1), N(5)}, "", 2},     // not a text
      {{N(CHART_PRINT), N(2), N(0), C(folder)}, folder, 13},
  };
  for (const Case& c : cases) {
    for (uint8_t before : {0, 1}) {
      SCOPED_TRACE(c.target_shown + " print_ok " + std::to_string(before));
      auto h = chart_on(gfx::AdapterKind::vga);
      print_ok = before;
      auto result = h->cfuncz(c.params);
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(std::get<double>(*result), c.error);
      EXPECT_EQ(print_ok, before);
      EXPECT_TRUE(h->printer().bytes().empty());
      EXPECT_EQ(h->machine().host().last_call_stats().allocations, 0u);
      EXPECT_EQ(h->machine().files().open_files(), 0);
      EXPECT_EQ(text_row(h->machine().display(), 24),
                " FILE -> " + c.target_shown + " <-     Error " + std::to_string(c.error));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(missing)) << "the target is never created";
}

TEST_F(PrintJob, WhenEveryHandleIsTakenTheOpenFailsWith24) {
  ScratchDir dir;
  write_file(dir / "chart.prn", "");
  auto h = chart_on(gfx::AdapterKind::vga);
  std::vector<int16_t> taken;
  int16_t handle = 0;
  while (dos_open((dir / "chart.prn").c_str(), dos_access_read, &handle) == 0) taken.push_back(handle);
  ASSERT_EQ(taken.size(), 15u);
  EXPECT_EQ(print(*h, 0, 1, (dir / "chart.prn").string()), 24);
  EXPECT_EQ(slurp(dir / "chart.prn"), "");
  for (int16_t t : taken) dos_close(t);
  EXPECT_EQ(print(*h, 1, 1, (dir / "chart.prn").string()), 0);
  EXPECT_EQ(slurp(dir / "chart.prn"), "\n\f");
}

TEST_F(PrintJob, AnExistingFileGetsThePrintAfterItsOldContentsAndIsClosed) {
  ScratchDir dir;
  const auto path = dir / "chart.prn";
  write_file(path, "OLD\r\n");
  auto h = chart_on(gfx::AdapterKind::vga);
  EXPECT_EQ(print(*h, 0, 1, path.string()), 0);
  EXPECT_EQ(print(*h, 1, 1, path.string()), 0);
  EXPECT_EQ(h->machine().files().open_files(), 0);
  EXPECT_TRUE(h->printer().bytes().empty()) << "nothing went to the printer";
  Bytes expected = ascii("OLD\r\n");
  expected += repeated(blank_pass, 80);
  expected += closing;
  expected += closing;
  EXPECT_EQ(ascii(slurp(path)), expected);
  EXPECT_EQ(print_ok, 1);
}

// A host whose memory is exhausted: host_alloc stops the program, as the
// built-in runtime and Harbour do, by unwinding out of the routine.
class ExhaustedHost final : public host::HostBinding {
 public:
  int16_t param_int(int16_t) override { return 0; }
  const char* param_text(int16_t) override { return nullptr; }
  uint16_t param_text_length(int16_t) override { return 0; }
  int16_t param_flag(int16_t) override { return 0; }
  void return_int(int16_t) override {}
  void return_text(const char*) override {}
  void return_bytes(const char*, uint16_t) override {}
  void* alloc(uint16_t) override { fatal("memory exhausted"); }
  void free(void*, uint16_t) override {}
  [[noreturn]] void fatal(const char* message) override { throw host::HostError(message); }
};

TEST_F(PrintJob, AStopInsideTheLineBufferLeavesNoFileHandleOpen) {
  ScratchDir dir;
  const auto path = dir / "chart.prn";
  write_file(path, "OLD");
  for (int mode : {0, 2}) {
    SCOPED_TRACE("print mode " + std::to_string(mode));
    auto h = chart_on(gfx::AdapterKind::vga);
    ExhaustedHost exhausted;
    entry::Bindings stopping = h->machine().bindings();
    stopping.host = &exhausted;
    EXPECT_THROW(
        {
          entry::BindScope bound(stopping);
          chart_print(static_cast<int16_t>(mode), 1, path.c_str());
        },
        host::HostError);
    EXPECT_EQ(h->machine().files().open_files(), 0);
    EXPECT_EQ(slurp(path), "OLD") << "nothing was sent";
    // All 15 file handles are free again.
    std::vector<int16_t> taken;
    int16_t handle = 0;
    while (dos_open(path.c_str(), dos_access_read, &handle) == 0) taken.push_back(handle);
    EXPECT_EQ(taken.size(), 15u);
    for (int16_t t : taken) dos_close(t);
  }
}

TEST_F(PrintJob, AFileThatCannotMoveToItsEndShowsTheErrorAndStillGetsTheJob) {
  // A named pipe opens for reading and writing but has no end to move to.
  ScratchDir dir;
  const auto fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto h = chart_on(gfx::AdapterKind::vga);
  EXPECT_EQ(print(*h, 1, 0, fifo.string()), 0);
  uint8_t got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 2);
  EXPECT_EQ(Bytes(got, got + 2), closing);
  ::close(reader);
  EXPECT_EQ(text_row(h->machine().display(), 24), " FILE -> " + fifo.string() + " <-     Error 29");
}

// --- writes -------------------------------------------------------------------

TEST_F(PrintJob, APrinterThatTakesNothingGivesOneErrorLineAndTheNextJobSendsAgain) {
  auto h = chart_on(gfx::AdapterKind::vga);
  const gfx::Adapter& screen = h->machine().display();
  h->printer().set_capacity(0);
  EXPECT_EQ(print(*h, 0, 1, " "), 0);
  EXPECT_TRUE(h->printer().bytes().empty());
  EXPECT_EQ(h->printer().writes(), 1u) << "nothing is tried after the failed write";
  EXPECT_EQ(print_ok, 0);
  // The error line follows the first progress line; the dump ran to its
  // end, as its last progress line shows.
  EXPECT_EQ(count_of(all_text(screen), "Error"), 1);
  EXPECT_EQ(text_row(screen, 24), std::string(30, ' ') + " 98 % COMPLETE " + "   Error 28");

  h->printer().set_capacity(std::nullopt);
  EXPECT_EQ(print(*h, 0, 1, " "), 0);
  EXPECT_EQ(h->printer().bytes().size(), 402u);
  EXPECT_EQ(print_ok, 1);
}

TEST_F(PrintJob, AWriteThatStopsHalfwayKeepsWhatWentAndSendsNothingMore) {
  auto h = chart_on(gfx::AdapterKind::vga);
  fill(0, 0, 639, 0);
  print(*h, 0, 0, " ");
  const Bytes whole = h->printer().bytes();
  ASSERT_GT(whole.size(), 8u);
  for (std::size_t capacity : {std::size_t{7}, std::size_t{5}, whole.size() - 1}) {
    SCOPED_TRACE(capacity);
    h->printer().set_capacity(capacity);
    h->printer().set_refusal_error(5);  // EIO, a printer off line
    EXPECT_EQ(print(*h, 0, 0, " "), 0);
    EXPECT_EQ(h->printer().bytes(), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(capacity)));
    EXPECT_EQ(count_of(all_text(h->machine().display()), "Error 5"), 1);
    h->cfuncz({N(CHART_CLEAR)});
    fill(0, 0, 639, 0);
  }
}

TEST_F(PrintJob, AWriteThatTakesPartOfTheBytesIsRepeatedForTheRest) {
  auto h = chart_on(gfx::AdapterKind::ega);
  FFixture{322, 640}.draw();
  for (int mode : {0, 2}) {
    print(*h, mode, 0, " ");
    const Bytes whole = h->printer().bytes();
    const std::size_t whole_writes = h->printer().writes();
    h->printer().set_write_limit(3);
    print(*h, mode, 0, " ");
    EXPECT_EQ(h->printer().bytes(), whole);
    EXPECT_GT(h->printer().writes(), whole_writes);
    EXPECT_EQ(print_ok, 1);
    EXPECT_EQ(count_of(all_text(h->machine().display()), "Error"), 0);
    h->printer().set_write_limit(0);
  }
}

// --- the status band ----------------------------------------------------------

// A printer that notes the progress line as it stands whenever a pass or a
// raster row begins to arrive.
class ProgressWatcher final : public dos::PrinterDevice {
 public:
  explicit ProgressWatcher(const gfx::Adapter& screen) : screen_(screen) {}
  std::vector<int> shown;

  dos::WriteResult write(std::span<const uint8_t> bytes) override {
    const bool pass = bytes[0] == 0x0D && bytes.size() > 4 && bytes[4] == 0x0A;
    const bool row = bytes.size() > 2 && bytes[0] == 0x1B && bytes[1] == '*' && bytes[2] == 'b';
    if (pass || row) {
      const std::string line = text_row(screen_, 24).substr(30);
      EXPECT_EQ(line.substr(line.find(' ', 1)), " % COMPLETE") << line;
      shown.push_back(std::stoi(line.substr(1)));
    }
    return {bytes.size(), 0};
  }

 private:
  const gfx::Adapter& screen_;
};

TEST_F(PrintJob, ProgressShowsTruncatedPercentOfTheColumnsAndNever100) {
  for (gfx::AdapterKind kind : {gfx::AdapterKind::vga, gfx::AdapterKind::hercules}) {
    const ChartScreen& s = screen_of(kind);
    SCOPED_TRACE(s.name);
    auto h = chart_on(kind);
    ProgressWatcher watcher(h->machine().display());
    h->machine().files().attach_printer(&watcher);
    print(*h, 0, 1, " ");
    std::vector<int> expected;
    for (int x0 = 0; x0 < s.w; x0 += 8) expected.push_back(x0 * 100 / s.w);
    ASSERT_EQ(watcher.shown, expected);
    if (s.w == 640) {
      EXPECT_EQ(std::vector<int>(watcher.shown.begin(), watcher.shown.begin() + 7),
                (std::vector<int>{0, 1, 2, 3, 5, 6, 7}));
      EXPECT_EQ(watcher.shown.back(), 98);
    }
    watcher.shown.clear();
    print(*h, 2, 0, " ");
    ASSERT_EQ(watcher.shown.size(), static_cast<std::size_t>(s.w));
    for (int x = 0; x < s.w; ++x) ASSERT_EQ(watcher.shown[static_cast<std::size_t>(x)], x * 100 / s.w) << x;
    EXPECT_EQ(watcher.shown.back(), 99);
    h->machine().files().attach_printer(&h->printer());
  }
}

TEST_F(PrintJob, TheProgressLineOverwritesALongPromptFromColumn31) {
  ScratchDir dir;
  const auto path = dir / "a-long-name-for-the-chart.prn";
  write_file(path, "");
  const std::string target = path.string();
  ASSERT_GE(target.size(), 36u);
  ASSERT_LE(target.size(), 67u) << "the prompt must fit on its row";
  // Colour mode 18, where the text colours stay apart.
  auto h = chart_on(gfx::AdapterKind::vga);
  ASSERT_EQ(chart_screen.colour_display, 1);
  print(*h, 0, 1, target);
  const std::string prompt = " FILE -> " + target + " <- ";
  const std::string expected = prompt.substr(0, 30) + " 98 % COMPLETE " + prompt.substr(45);
  const gfx::Adapter& screen = h->machine().display();
  EXPECT_EQ(text_row(screen, 24), expected.substr(0, expected.find_last_not_of(' ') + 1));
  std::string colours;
  for (std::size_t c = 0; c < expected.size(); ++c)
    colours += static_cast<char>('0' + screen.text_cells()[23 * 80 + c].attribute);
  const std::string target_colours(target.size(), '7');
  const std::string prompt_colours = "222222222" + target_colours + "2222";
  EXPECT_EQ(colours, prompt_colours.substr(0, 30) + std::string(15, '7') + prompt_colours.substr(45));
  EXPECT_EQ(slurp(path).size(), 402u);
}

TEST_F(PrintJob, CommandFetchesModeDensityAndTargetInOrderAndHandsTheResultBack) {
  auto h = chart_on(gfx::AdapterKind::vga);
  RecordingHost rec({N(CHART_PRINT), N(1), N(0), C(" "), N(9)});
  rec.run(&CFUNCZ);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"int 1", "int 2", "int 3", "text 4", "return_int 0"}));
  EXPECT_EQ(h->printer().bytes(), closing);
}

// --- through the command line ---------------------------------------------------

TEST(PrintJobCli, ThreeJobsToThePrinterFollowOneAnotherAndTheRunSaysHowMuch) {
  ScratchDir dir;
  write_file(dir / "p.prg",
             "CFUNCZ(0)\n"
             "CFUNCZ(21, 3, 2, 15, 'F')\n"
             "CFUNCZ(31, 0, 1, \" \")\n"
             "CFUNCZ(31, 0, 2, \" \")\n"
             "CFUNCZ(31, 2, 0, \" \")\n"
             "? CFUNCZ(31, 0, 1, \"missing.prn\")\n");
  CliResult r = run_surveyx(dir, "run p.prg --printer out.prn");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.prn"));
  const Bytes all = ascii(slurp(dir / "out.prn"));
  EXPECT_EQ(r.err, "surveyx: " + std::to_string(all.size()) + " bytes to the printer (out.prn)\n");

  std::span<const uint8_t> rest(all);
  const EscpStream once = decode_escp(rest);
  ASSERT_EQ(once.error, "");
  rest = rest.subspan(once.size);
  const EscpStream twice = decode_escp(rest);
  ASSERT_EQ(twice.error, "");
  rest = rest.subspan(twice.size);
  const PclStream page = decode_pcl(rest);
  ASSERT_EQ(page.error, "");
  EXPECT_EQ(page.size, rest.size());
  EXPECT_EQ(once.passes.size(), 80u);
  EXPECT_EQ(twice.passes.size(), 80u);
  EXPECT_EQ(page.rows.size(), 640u);
  for (int n : page.declared) EXPECT_EQ(n, 368);
  // The "F" in the cell of row 3, column 2 (pixels 16 to 23 across, 48 to
  // 63 down) is struck in pass 2 only.
  for (std::size_t p = 0; p < 80; ++p) EXPECT_EQ(once.passes[p].strikes.empty(), p != 2) << "pass " << p;
  // The same screen three times: the dot-matrix jobs print the same
  // pixels, the page-printer job too.
  for (std::size_t p = 0; p < 80; ++p) {
    ASSERT_EQ(once.passes[p].strikes.empty(), twice.passes[p].strikes.empty()) << p;
    for (int x = 0; x < 8 && !once.passes[p].strikes.empty(); ++x) {
      const Bytes& a = once.passes[p].strikes[0];
      const Bytes& b = twice.passes[p].strikes[0];
      const Bytes& row = page.rows[p * 8 + static_cast<std::size_t>(x)];
      ASSERT_EQ(a.size(), 736u);
      ASSERT_EQ(b.size(), 1472u);
      ASSERT_EQ(row.size(), 368u);
      for (std::size_t j = 0; j < 368; ++j) {
        const bool dot = row[j / 8] & (0x80 >> (j % 8));
        ASSERT_EQ((a[j * 2 + 1] & (0x80 >> x)) != 0, dot) << "pass " << p << " x " << x << " j " << j;
        ASSERT_EQ((b[j * 4 + 1] & (0x80 >> x)) != 0, dot) << "pass " << p << " x " << x << " j " << j;
      }
    }
  }
}

TEST(PrintJobCli, ThePrinterIsPrinterPrnUnlessNamedAndARunThatPrintsNothingSaysNothing) {
  ScratchDir dir;
  write_file(dir / "p.prg", "CFUNCZ(0)\n? CFUNCZ(31, 1, 0, ' ')\n");
  write_file(dir / "quiet.prg", "CFUNCZ(0)\n? CFUNCZ(31, 1, 0, 'missing.prn')\n");
  CliResult r = run_surveyx(dir, "run p.prg");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "surveyx: 2 bytes to the printer (printer.prn)\n");
  EXPECT_EQ(slurp(dir / "printer.prn"), "\n\f");
  r = run_surveyx(dir, "run p.prg");
  EXPECT_EQ(slurp(dir / "printer.prn"), "\n\f\n\f") << "the capture is appended to";
  r = run_surveyx(dir, "run quiet.prg --printer other.prn");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "other.prn"));
}

TEST(PrintJobCli, APrinterThatRefusesEverythingIsAnErrorOnTheScreenNotACrash) {
  ScratchDir dir;
  write_file(dir / "p.prg", "CFUNCZ(0)\n? CFUNCZ(31, 0, 1, ' ')\n? CFUNCZ(31, 2, 0, ' ')\n");
  struct Case {
    std::string printer, reason;
  };
  for (const Case& c : {Case{"/dev/full", "No space left on device"},
                        Case{"no-such-dir/printer.prn", "No such file or directory"}}) {
    CliResult r = run_surveyx(dir, "run p.prg --printer " + c.printer);
    EXPECT_EQ(r.status, 1) << "an output that could not be written: " << r.err;
    EXPECT_EQ(r.out, "0\n0\n");
    EXPECT_EQ(r.err, "surveyx: 0 bytes to the printer (" + c.printer + "); a write failed: " + c.reason + "\n");
  }
  EXPECT_EQ(run_surveyx(dir, "run p.prg --printer ''").status, 2);
}

TEST(PrintJobCli, TheExamplesRun) {
  ScratchDir dir;
  const std::string examples = std::string(SURVEYX_SOURCE_DIR) + "/examples/";
  CliResult r = run_surveyx(dir, "run " + shell_quote(examples + "print.prg") + " --printer chart-out.prn");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "chart mode: 18\ndot matrix, 120 dpi: 0\ndot matrix, 240 dpi: 0\npage printer: 0\n");
  const Bytes printed = ascii(slurp(dir / "chart-out.prn"));
  std::span<const uint8_t> rest(printed);
  for (uint8_t letter : {'Y', 'Z'}) {
    const EscpStream job = decode_escp(rest);
    ASSERT_EQ(job.error, "");
    ASSERT_EQ(job.passes.size(), 80u);
    const auto struck = std::count_if(job.passes.begin(), job.passes.end(),
                                      [](const EscpPass& p) { return !p.strikes.empty(); });
    EXPECT_GT(struck, 40) << "the chart spreads over most passes";
    for (const EscpPass& p : job.passes) {
      for (uint8_t d : p.density) EXPECT_EQ(d, letter);
    }
    rest = rest.subspan(job.size);
  }
  const PclStream page = decode_pcl(rest);
  EXPECT_EQ(page.error, "");
  EXPECT_EQ(page.size, rest.size());

  r = run_surveyx(dir, "run " + shell_quote(examples + "print_to_file.prg"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "print to chart.prn: 2\n") << "chart.prn does not exist yet";
  EXPECT_FALSE(std::filesystem::exists(dir / "chart.prn"));
  write_file(dir / "chart.prn", "");
  r = run_surveyx(dir, "run " + shell_quote(examples + "print_to_file.prg"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "print to chart.prn: 0\n");
  EXPECT_EQ(r.err, "") << "nothing went to the printer";
  const Bytes appended = ascii(slurp(dir / "chart.prn"));
  const EscpStream job = decode_escp(appended);
  EXPECT_EQ(job.error, "");
  EXPECT_EQ(job.size, appended.size());
}

}  // namespace
