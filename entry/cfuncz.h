// The chart command entry: CFUNCZ turns a command code (parameter 1) and the
// command's positional arguments into a call of a chart routine. The command
// table in cfuncz.cpp is the one place where codes meet routines.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Command codes of CFUNCZ.
enum chart_command : int16_t {
  CHART_OPEN = 0,
  CHART_FRAME = 1,
  CHART_GRID = 2,
  CHART_CLOSE = 3,
  CHART_COLUMN_LABEL = 4,
  CHART_BOX = 5,
  CHART_BARS = 11,
  CHART_TEXT = 21,
  CHART_SWATCH = 22,
  CHART_FOR_BOX = 23,
  CHART_FOR_ENTRY = 24,
  CHART_ROW_LABEL = 25,
  CHART_PRINT = 31,
  CHART_WAIT_KEY = 41,
  CHART_CLEAR = 51,
  CHART_TEXT_MODE = 61,
};

// How a command argument is fetched from the host.
enum class chart_fetch_kind : uint8_t { integer, text, flag };

struct chart_fetch {
  int8_t position;  // 2 to 13
  chart_fetch_kind kind;
};

// The arguments fetched for one command, indexed by position. A text that
// the host could not give (absent, or not a character value) is "".
struct chart_args {
  int16_t integer[14];
  const char* text[14];
  int16_t flag[14];
};

// One step of a command: fetch these positions in this order, then act.
// The action's value is handed back for commands that have a result.
using chart_action = int16_t (*)(const chart_args&);
struct chart_stage {
  std::span<const chart_fetch> fetches;
  chart_action action;
};

struct chart_command_row {
  int16_t code;
  std::string_view name;
  std::span<const chart_stage> stages;  // empty: not bound yet, does nothing
  bool has_result;
};

// The command table, for callers that list or check it.
std::span<const chart_command_row> chart_command_table();
const chart_command_row* chart_find_command(int16_t code);
