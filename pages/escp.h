// Epson ESC/P, as an 8-pin dot-matrix printer (FX, LX, MX families)
// understands it.
//
// Units: the head position across in 1/720 inch from the left edge of the
// printable area, the paper position down in 1/216 inch from the top of
// form. The 8 pins are 1/72 inch (3 units) apart; bit 128 of a column byte
// fires the top pin.
//
// The commands are read through two tables: one for the control codes,
// one for the ESC sequences, each row giving the parameter bytes a command
// takes and what it does. A command the printer does not act on is skipped
// with its parameters.
//
// The interpreter is one class over the printer's state record
// (escp_state.h), its code one file a command group, escp_GROUP.cpp; each
// group lists its commands in tables of its own, which the command reader
// (escp_reader.cpp) indexes by code.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pages/escp_state.h"
#include "pages/reader.h"

namespace preview::escp {

class Escp;
using Handler = void (Escp::*)(std::size_t at, std::uint8_t code, std::span<const std::uint8_t> params);

// An ESC sequence: its code, the fixed parameter bytes taken before the
// handler runs, the handler (nullptr: skipped with its parameters).
struct Command {
  std::uint8_t code;
  std::uint8_t params;
  Handler run;
};
// A control code and its handler.
struct Control {
  std::uint8_t code;
  Handler run;
};

class Escp final : public Reader, private EscpState {
 public:
  // escp_reader.cpp
  Escp(std::span<const std::uint8_t> data, std::size_t from, PageFeeder& paper_path);
  void step() override;
  bool take(std::size_t at, std::size_t count, std::uint8_t command);
  void on_escape(std::size_t at, std::uint8_t, std::span<const std::uint8_t>);
  void on_extended(std::size_t at, std::uint8_t, std::span<const std::uint8_t> p);

  // escp_resets.cpp
  void initialise();
  void on_reset(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { initialise(); }

  // escp_paper_feed.cpp
  void form_feed();
  void start_line();
  void line_feed();
  void on_ff(std::size_t at, std::uint8_t, std::span<const std::uint8_t>);
  void on_vt(std::size_t at, std::uint8_t, std::span<const std::uint8_t>);
  void on_spacing(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p);
  void on_feed(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p);
  void on_page_length(std::size_t at, std::uint8_t c, std::span<const std::uint8_t> p);
  void on_list(std::size_t at, std::uint8_t c, std::span<const std::uint8_t>);
  void on_cr(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { x_ = left_margin_; }
  void on_lf(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { line_feed(); }

  // escp_head_position.cpp
  void on_ht(std::size_t, std::uint8_t, std::span<const std::uint8_t>);
  void on_absolute(std::size_t, std::uint8_t, std::span<const std::uint8_t> p);
  void on_relative(std::size_t, std::uint8_t, std::span<const std::uint8_t> p);
  void on_tabs(std::size_t at, std::uint8_t c, std::span<const std::uint8_t>);
  void on_margin(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p);
  void on_bs(std::size_t, std::uint8_t, std::span<const std::uint8_t>) {
    x_ = std::max<std::int64_t>(left_margin_, x_ - character_width());
  }

  // escp_type.cpp
  std::int32_t character_width() const;
  void print_character(std::size_t at, std::uint8_t b);
  void on_type(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p);
  void on_master(std::size_t, std::uint8_t, std::span<const std::uint8_t> p);
  void on_table(std::size_t, std::uint8_t c, std::span<const std::uint8_t> p);
  bool upper_controls() const { return upper_controls_set_ || !graphics_table_; }
  void on_so(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { one_line_wide_ = true; }
  void on_si(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { condensed_ = true; }
  void on_dc2(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { condensed_ = false; }
  void on_dc4(std::size_t, std::uint8_t, std::span<const std::uint8_t>) { one_line_wide_ = false; }

  // escp_bit_images.cpp
  void on_reassign(std::size_t, std::uint8_t, std::span<const std::uint8_t> p);
  void on_klyz(std::size_t at, std::uint8_t c, std::span<const std::uint8_t>);
  void bit_image(std::size_t at, const std::string& name, std::uint8_t mode);
  void on_graphics(std::size_t at, std::uint8_t, std::span<const std::uint8_t> p) {
    bit_image(at, "ESC * " + std::to_string(p[0]), p[0]);
  }
};

// The command tables of the groups, each in its group's file, and all of
// them by code.
std::span<const Command> reader_escapes();
std::span<const Command> state_escapes();
std::span<const Command> paper_feed_escapes();
std::span<const Command> head_position_escapes();
std::span<const Command> type_escapes();
std::span<const Command> bit_images_escapes();
std::span<const Control> reader_controls();
std::span<const Control> paper_feed_controls();
std::span<const Control> head_position_controls();
std::span<const Control> type_controls();
const std::array<const Command*, 256>& escape_table();
const std::array<Handler, 32>& control_table();

// "ESC K", or "ESC 0x0E" for a code that is not a printable character.
std::string command_name(std::uint8_t command);

}  // namespace preview::escp
