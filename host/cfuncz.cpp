#include "host/cfuncz.h"

#include <array>

#include "dos/dos.h"
#include "host/host.h"
#include "host/routines.h"

namespace {

using K = chart_fetch_kind;

// CHART_WAIT_KEY: poll DOS function 0Bh until a key waits. The key stays in
// the buffer for the application's next key read.
int16_t wait_key(const chart_args&) {
  while (!dos_key_waiting()) {
  }
  return 0;
}

constexpr std::array<chart_fetch, 0> no_fetches{};

constexpr std::array<chart_stage, 1> wait_key_stages{{{no_fetches, &wait_key}}};

// Rows in code order. A row with no stages is a command whose routine is not
// bound: it behaves as a code without a handler (no fetch, no result).
constexpr std::array<chart_command_row, 16> table{{
    {CHART_OPEN, "CHART_OPEN", {}, true},
    {CHART_FRAME, "CHART_FRAME", {}, false},
    {CHART_GRID, "CHART_GRID", {}, false},
    {CHART_CLOSE, "CHART_CLOSE", {}, false},
    {CHART_COLUMN_LABEL, "CHART_COLUMN_LABEL", {}, false},
    {CHART_BOX, "CHART_BOX", {}, false},
    {CHART_BARS, "CHART_BARS", {}, false},
    {CHART_TEXT, "CHART_TEXT", {}, false},
    {CHART_SWATCH, "CHART_SWATCH", {}, false},
    {CHART_FOR_BOX, "CHART_FOR_BOX", {}, false},
    {CHART_FOR_ENTRY, "CHART_FOR_ENTRY", {}, false},
    {CHART_ROW_LABEL, "CHART_ROW_LABEL", {}, false},
    {CHART_PRINT, "CHART_PRINT", {}, true},
    {CHART_WAIT_KEY, "CHART_WAIT_KEY", wait_key_stages, false},
    {CHART_CLEAR, "CHART_CLEAR", {}, false},
    {CHART_TEXT_MODE, "CHART_TEXT_MODE", {}, false},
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
