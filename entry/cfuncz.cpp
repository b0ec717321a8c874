#include "entry/cfuncz.h"

#include <array>

#include "chart/bars.h"
#include "chart/frame.h"
#include "chart/legend.h"
#include "chart/screen.h"
#include "dos/dos.h"
#include "gfx/gfx.h"
#include "host/host.h"
#include "entry/routines.h"
#include "print/chart_print.h"

namespace {

using K = chart_fetch_kind;

// CHART_WAIT_KEY: poll DOS function 0Bh until a key waits. The key stays in
// the buffer for the application's next key read. dos_key_waiting may
// unwind when no key can come or the window is closed; nothing is held here.
int16_t wait_key(const chart_args&) {
  while (!dos_key_waiting()) {
  }
  return 0;
}

// CHART_OPEN hands back the mode in the chart screen's configuration, so a
// failed or skipped set-up hands back the mode that is still set.
int16_t open(const chart_args&) {
  chart_open();
  return chart_screen.config.mode;
}

int16_t close(const chart_args&) {
  chart_close();
  return 0;
}

int16_t text(const chart_args& a) {
  chart_text(a.integer[2], a.integer[3], a.text[5], a.integer[4]);
  return 0;
}

// CHART_FRAME: parameter 3 is fetched but has no effect.
int16_t frame(const chart_args& a) {
  chart_frame(a.integer[2], a.integer[3]);
  return 0;
}

int16_t grid(const chart_args& a) {
  chart_grid(a.integer[2]);
  return 0;
}

int16_t column_label(const chart_args& a) {
  chart_column_label(a.text[2], a.integer[3]);
  return 0;
}

// CHART_BOX joins the centres of its two corner cells.
int16_t box(const chart_args& a) {
  chart_box(a.integer[2], a.integer[3], a.integer[4], a.integer[5], a.integer[6], 1);
  return 0;
}

int16_t bars(const chart_args& a) {
  chart_bars(a.integer[2], a.integer[3], a.integer[4], a.integer[5], a.integer[6], a.integer[7], a.integer[8],
             a.integer[9], a.integer[10], a.integer[11], a.integer[12], a.flag[13]);
  return 0;
}

int16_t swatch(const chart_args& a) {
  chart_swatch(a.integer[2], a.integer[3], a.integer[4]);
  return 0;
}

int16_t for_box(const chart_args& a) {
  chart_for_box(a.integer[2], a.integer[3]);
  return 0;
}

// CHART_FOR_ENTRY writes its first text before it fetches the second one;
// parameter 3 is fetched but not used.
int16_t for_entry_first(const chart_args& a) {
  chart_for_entry_first(a.integer[2], a.text[4], a.integer[6]);
  return 0;
}

int16_t for_entry_second(const chart_args& a) {
  chart_for_entry_second(a.integer[2], a.text[5], a.integer[7]);
  return 0;
}

int16_t row_label(const chart_args& a) {
  chart_row_label(a.integer[2], a.text[3]);
  return 0;
}

// CHART_PRINT: print mode, density, target. A missing target arrives as ""
// and fails to open (2).
int16_t print(const chart_args& a) { return chart_print(a.integer[2], a.integer[3], a.text[4]); }

// CHART_CLEAR clears whatever mode is set, chart or text.
int16_t clear(const chart_args&) {
  gfx_clear_screen();
  return 0;
}

constexpr std::array<chart_fetch, 0> no_fetches{};
constexpr std::array<chart_fetch, 1> open_fetches{{{2, K::integer}}};  // has no effect
constexpr std::array<chart_fetch, 4> text_fetches{{{2, K::integer}, {3, K::integer}, {4, K::integer}, {5, K::text}}};
constexpr std::array<chart_fetch, 3> print_fetches{{{2, K::integer}, {3, K::integer}, {4, K::text}}};

constexpr std::array<chart_fetch, 2> frame_fetches{{{2, K::integer}, {3, K::integer}}};
constexpr std::array<chart_fetch, 1> grid_fetches{{{2, K::integer}}};
constexpr std::array<chart_fetch, 2> column_label_fetches{{{2, K::text}, {3, K::integer}}};
constexpr std::array<chart_fetch, 5> box_fetches{
    {{2, K::integer}, {3, K::integer}, {4, K::integer}, {5, K::integer}, {6, K::integer}}};
constexpr std::array<chart_fetch, 12> bars_fetches{{{2, K::integer},
                                                    {3, K::integer},
                                                    {4, K::integer},
                                                    {5, K::integer},
                                                    {6, K::integer},
                                                    {7, K::integer},
                                                    {8, K::integer},
                                                    {9, K::integer},
                                                    {10, K::integer},
                                                    {11, K::integer},
                                                    {12, K::integer},
                                                    {13, K::flag}}};
constexpr std::array<chart_fetch, 3> swatch_fetches{{{2, K::integer}, {3, K::integer}, {4, K::integer}}};
constexpr std::array<chart_fetch, 2> for_box_fetches{{{2, K::integer}, {3, K::integer}}};
constexpr std::array<chart_fetch, 4> for_entry_first_fetches{
    {{2, K::integer}, {3, K::integer}, {4, K::text}, {6, K::integer}}};
constexpr std::array<chart_fetch, 2> for_entry_second_fetches{{{5, K::text}, {7, K::integer}}};
constexpr std::array<chart_fetch, 2> row_label_fetches{{{2, K::integer}, {3, K::text}}};

constexpr std::array<chart_stage, 1> open_stages{{{open_fetches, &open}}};
constexpr std::array<chart_stage, 1> close_stages{{{no_fetches, &close}}};
constexpr std::array<chart_stage, 1> text_stages{{{text_fetches, &text}}};
constexpr std::array<chart_stage, 1> frame_stages{{{frame_fetches, &frame}}};
constexpr std::array<chart_stage, 1> grid_stages{{{grid_fetches, &grid}}};
constexpr std::array<chart_stage, 1> column_label_stages{{{column_label_fetches, &column_label}}};
constexpr std::array<chart_stage, 1> box_stages{{{box_fetches, &box}}};
constexpr std::array<chart_stage, 1> bars_stages{{{bars_fetches, &bars}}};
constexpr std::array<chart_stage, 1> swatch_stages{{{swatch_fetches, &swatch}}};
constexpr std::array<chart_stage, 1> for_box_stages{{{for_box_fetches, &for_box}}};
constexpr std::array<chart_stage, 2> for_entry_stages{
    {{for_entry_first_fetches, &for_entry_first}, {for_entry_second_fetches, &for_entry_second}}};
constexpr std::array<chart_stage, 1> row_label_stages{{{row_label_fetches, &row_label}}};
constexpr std::array<chart_stage, 1> clear_stages{{{no_fetches, &clear}}};
constexpr std::array<chart_stage, 1> print_stages{{{print_fetches, &print}}};

constexpr std::array<chart_stage, 1> wait_key_stages{{{no_fetches, &wait_key}}};

// Rows in code order. A row with no stages is a command whose routine is not
// bound: it behaves as a code without a handler (no fetch, no result).
constexpr std::array<chart_command_row, 16> table{{
    {CHART_OPEN, "CHART_OPEN", open_stages, true},
    {CHART_FRAME, "CHART_FRAME", frame_stages, false},
    {CHART_GRID, "CHART_GRID", grid_stages, false},
    {CHART_CLOSE, "CHART_CLOSE", close_stages, false},
    {CHART_COLUMN_LABEL, "CHART_COLUMN_LABEL", column_label_stages, false},
    {CHART_BOX, "CHART_BOX", box_stages, false},
    {CHART_BARS, "CHART_BARS", bars_stages, false},
    {CHART_TEXT, "CHART_TEXT", text_stages, false},
    {CHART_SWATCH, "CHART_SWATCH", swatch_stages, false},
    {CHART_FOR_BOX, "CHART_FOR_BOX", for_box_stages, false},
    {CHART_FOR_ENTRY, "CHART_FOR_ENTRY", for_entry_stages, false},
    {CHART_ROW_LABEL, "CHART_ROW_LABEL", row_label_stages, false},
    {CHART_PRINT, "CHART_PRINT", print_stages, true},
    {CHART_WAIT_KEY, "CHART_WAIT_KEY", wait_key_stages, false},
    {CHART_CLEAR, "CHART_CLEAR", clear_stages, false},
    {CHART_TEXT_MODE, "CHART_TEXT_MODE", close_stages, false},
}};

}  // namespace

std::span<const chart_command_row> chart_command_table() { return table; }

const chart_command_row* chart_find_command(int16_t code) {
  for (const chart_command_row& row : table) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

void CFUNCZ() {
  const int16_t code = host_param_int(1);
  const chart_command_row* row = chart_find_command(code);
  if (row == nullptr || row->stages.empty()) return;

  chart_args args{};
  int16_t result = 0;
  for (const chart_stage& stage : row->stages) {
    for (const chart_fetch& f : stage.fetches) {
      const auto p = static_cast<std::size_t>(f.position);
      switch (f.kind) {
        case K::integer: args.integer[p] = host_param_int(f.position); break;
        case K::flag: args.flag[p] = host_param_flag(f.position); break;
        case K::text: {
          // A missing or non-character text is drawn as an empty text rather
          // than followed as a null pointer.
          const char* t = host_param_text(f.position);
          args.text[p] = t != nullptr ? t : "";
          break;
        }
      }
    }
    result = stage.action(args);
  }
  if (row->has_result) host_return_int(result);
}
