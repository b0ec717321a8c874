#include "host/cfuncz.h"

#include <array>

#include "chart/screen.h"
#include "dos/dos.h"
#include "gfx/gfx.h"
#include "host/host.h"
#include "host/routines.h"
#include "print/chart_print.h"

namespace {

using K = chart_fetch_kind;

// CHART_WAIT_KEY: poll DOS function 0Bh until a key waits. The key stays in
// the buffer for the application's next key read.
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

constexpr std::array<chart_stage, 1> open_stages{{{open_fetches, &open}}};
constexpr std::array<chart_stage, 1> close_stages{{{no_fetches, &close}}};
constexpr std::array<chart_stage, 1> text_stages{{{text_fetches, &text}}};
constexpr std::array<chart_stage, 1> clear_stages{{{no_fetches, &clear}}};
constexpr std::array<chart_stage, 1> print_stages{{{print_fetches, &print}}};

constexpr std::array<chart_stage, 1> wait_key_stages{{{no_fetches, &wait_key}}};

// Rows in code order. A row with no stages is a command whose routine is not
// bound: it behaves as a code without a handler (no fetch, no result).
constexpr std::array<chart_command_row, 16> table{{
    {CHART_OPEN, "CHART_OPEN", open_stages, true},
    {CHART_FRAME, "CHART_FRAME", {}, false},
    {CHART_GRID, "CHART_GRID", {}, false},
    {CHART_CLOSE, "CHART_CLOSE", close_stages, false},
    {CHART_COLUMN_LABEL, "CHART_COLUMN_LABEL", {}, false},
    {CHART_BOX, "CHART_BOX", {}, false},
    {CHART_BARS, "CHART_BARS", {}, false},
    {CHART_TEXT, "CHART_TEXT", text_stages, false},
    {CHART_SWATCH, "CHART_SWATCH", {}, false},
    {CHART_FOR_BOX, "CHART_FOR_BOX", {}, false},
    {CHART_FOR_ENTRY, "CHART_FOR_ENTRY", {}, false},
    {CHART_ROW_LABEL, "CHART_ROW_LABEL", {}, false},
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
