// HP-GL/2, the plotter language of a PCL 5 printer, entered from PCL by
// ESC % n B and left by ESC % n A (pcl_other_languages.cpp).
//
// A command is two letters (either case) and its parameters: numbers
// (sign, digits, decimals) apart by commas or blanks, up to the next
// command's letters or a semicolon. LB carries text up to its terminator
// (DT), PE encoded coordinates up to a semicolon, CO a quoted comment. An
// ESC hands the data back to PCL. Commands are looked up in a table (one
// row a command, each in its group's file, hpgl_GROUP.cpp, named as the
// chapters of the manual are); a command that is not in it is stepped
// over by this syntax and named once a job.
//
// The reader never fails: HP-GL/2 printers ignore a command they cannot
// carry out, and so does this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "pages/feeder.h"
#include "pages/hpgl_state.h"

namespace preview::hpgl {

class Hpgl;
struct LabelLayout;
using Handler = void (Hpgl::*)();

// A row of the command table. `raw` commands read their own parameters
// (LB, PE, DT, CO); the others find theirs in args_.
struct Command {
  char a;
  char b;
  Handler run;
  bool raw = false;
};

class Hpgl final : private HpglState {
 public:
  // Notes what is not drawn: (offset, message).
  using Note = std::function<void(std::size_t, std::string)>;

  // hpgl_parser.cpp
  // Reads commands from `pos` to an ESC or the end of the data, drawing on
  // `paper` in `frame`. Returns where it stopped.
  std::size_t read(std::span<const std::uint8_t> data, std::size_t pos, PageFeeder& paper, const Frame& frame,
                   const Note& note);
  // A new job: commands not drawn are named again.
  void new_job() { noted_.clear(); }

  // hpgl_config.cpp
  // The power-on state in `frame` (a PCL reset, IN).
  void power_on(const Frame& frame);
  // A new picture frame or plot size: P1 and P2, the window and the
  // polygon buffer as for a new frame; the rest stays.
  void frame_changed(const Frame& frame);
  // The pen on the page (1/600 inch from the printable area's top left),
  // and the pen moved there: the PCL cursor and the pen are handed over
  // by ESC % 1 A and ESC % 1 B.
  Vec pen_on_page() const { return to_page(pen_); }
  void move_pen_to_page(Vec page);
  // The palette the pens take their colours from, and the user-defined
  // patterns, both PCL's own (ESC * r U, ESC * v W, ESC * v I; ESC * c W).
  Palette& palette() {
    style_changed();
    return palette_;
  }
  std::map<int, UserPattern>& user_patterns() {
    style_changed();
    return user_patterns_;
  }
  const std::map<int, UserPattern>& user_patterns() const { return user_patterns_; }

 private:
  // hpgl_parser.cpp
  void command(std::size_t at, char a, char b);
  void numbers();
  bool at_end() const { return pos_ >= data_.size() || data_[pos_] == 0x1B; }
  std::size_t count() const { return args_.size(); }
  double arg(std::size_t i, double otherwise = 0) const { return i < args_.size() ? args_[i] : otherwise; }
  int int_arg(std::size_t i, int otherwise = 0) const;
  void skip_label();
  void skip_quoted();

  // hpgl_config.cpp: IN DF IP IR SC IW RO, and the transforms.
  void on_in();
  void on_df();
  void on_ip();
  void on_ir();
  void on_sc();
  void on_iw();
  void on_ro();
  void on_bp();
  void on_pg();
  void default_p1_p2();
  // plotter units in the turned axes, and their size.
  Vec frame_plu() const;
  Vec to_page(Vec plu) const;
  Vec from_page(Vec page) const;
  Vec to_plu(Vec user) const;
  Vec delta_to_plu(Vec user) const;
  Vec to_user(Vec plu) const;
  Rect clip_on_page() const;
  double diagonal_plu() const;
  double page_units_per_plu() const;

  // hpgl_vector.cpp: PU PD PA PR PE.
  void on_pu();
  void on_pd();
  void on_pa();
  void on_pr();
  void on_pe();
  void plot_pairs(bool relative);
  void move_to(Vec plu);
  void line_to(Vec plu);
  bool pe_value(bool seven_bit, std::int64_t& value);

  // hpgl_lines_fills.cpp: PW WU LT LA FT PC NP SP TR CT RF MC, and the strokes.
  void on_pw();
  void on_wu();
  void on_lt();
  void on_la();
  void on_ft();
  void on_pc();
  void on_np();
  void on_sp();
  void on_tr();
  void on_ct();
  void on_rf();
  void on_mc();
  void on_sv();
  void on_ac();
  void on_cr();
  void style_changed() { ++style_version_; }
  Path stroke_style() const;
  Path fill_style() const;
  // What SV's or FT's type stands for, laid on `p`: a shade of `f`'s
  // level, a PCL cross-hatch of its number, or its pattern's cells.
  enum class Screen { shading, hatch, cells };
  void lay_screen(Path& p, Screen s, const FillType& f) const;
  // The pattern of FT or SV, `f`, as cells on the page; none when it has
  // none (solid, shading, hatch) or is not defined.
  Tile pattern_tile(const FillType& f) const;
  Tile made_tile(const FillType& f) const;
  // The last pattern made, for the style it was made in: the shapes
  // filled with it share its cells.
  mutable Tile last_tile_{};
  mutable std::uint64_t last_tile_version_ = ~std::uint64_t{0};
  mutable FillType last_tile_of_{};
  double pen_width_page() const;
  std::uint32_t pen_colour() const { return palette_.at(pen_number_); }
  // A white pen, and one that lays nothing: white is transparent in the
  // transparency mode (TR 1), opaque otherwise.
  bool white_pen() const { return pen_colour() == white_rgb; }
  bool lays_nothing() const { return white_pen() && transparent_; }
  void flush_stroke();
  void put_path(Path p);

  // hpgl_arcs.cpp: AA AR AT RT, and the chords of curves.
  void on_aa();
  void on_ar();
  void on_at();
  void on_rt();
  void arc_around(Vec center_user, double sweep_degrees, double chord);
  void three_point_arc(Vec through_user, Vec end_user, double chord);
  std::vector<Vec> arc_points(Vec center_user, Vec from_user, double sweep_degrees, double chord) const;
  double chord_of(std::size_t i) const;

  // hpgl_polygon.cpp: PM EP FP RA RR EA ER EW WG CI.
  void on_pm();
  void on_ep();
  void on_fp();
  void on_ra();
  void on_rr();
  void on_ea();
  void on_er();
  void on_wg();
  void on_ew();
  void on_ci();
  void rectangle(bool relative, bool fill);
  void wedge(bool fill);
  std::vector<PathPoint> shape_on_page(const std::vector<Vec>& user_points) const;
  void fill_shape(std::vector<PathPoint> points, bool even_odd);
  void edge_shape(std::vector<PathPoint> points);

  // hpgl_label.cpp: LB DT SI SR DI DR DV LO CP ES TD SD AD SS SA.
  void on_lb();
  void on_dt();
  void on_si();
  void on_sr();
  void on_di();
  void on_dr();
  void on_lo();
  void on_cp();
  void on_sd();
  void on_ad();
  void on_ss();
  void on_sa();
  void on_dv();
  void on_es();
  void on_td();
  void font_definition(LabelFont& f);
  bool stick_font() const;
  double em_plu() const;
  Vec cell_plu() const;  // the character cell: advance, line spacing
  Vec label_direction() const;
  void label(const std::u32string& text);
  void label_part(const std::u32string& text, LabelLayout& m);

  // While read() runs.
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::size_t at_ = 0;
  PageFeeder* paper_ = nullptr;
  const Note* note_ = nullptr;
  std::vector<double> args_;

  friend std::span<const Command> config_commands();
  friend std::span<const Command> vector_commands();
  friend std::span<const Command> lines_fills_commands();
  friend std::span<const Command> arcs_commands();
  friend std::span<const Command> polygon_commands();
  friend std::span<const Command> label_commands();
};

std::span<const Command> config_commands();
std::span<const Command> vector_commands();
std::span<const Command> lines_fills_commands();
std::span<const Command> arcs_commands();
std::span<const Command> polygon_commands();
std::span<const Command> label_commands();

}  // namespace preview::hpgl
