#include "runner/builtins.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "base/ascii_case.h"
#include "gfx/snapshot.h"
#include "runner/machine.h"

namespace runner {
namespace {

using host::Value;

double number_arg(std::span<const Value> args, std::size_t i, std::string_view fn) {
  if (i < args.size()) {
    if (const double* n = std::get_if<double>(&args[i])) return *n;
  }
  throw ScriptError(std::string(fn) + ": argument " + std::to_string(i + 1) + " must be numeric");
}

const std::string& string_arg(std::span<const Value> args, std::size_t i, std::string_view fn) {
  if (i < args.size()) {
    if (const std::string* s = std::get_if<std::string>(&args[i])) return *s;
  }
  throw ScriptError(std::string(fn) + ": argument " + std::to_string(i + 1) + " must be a string");
}

// A repeat count: whole, not negative, and the result within the string limit.
std::size_t count_arg(double n, std::size_t unit, std::string_view fn) {
  if (!std::isfinite(n) || n <= 0) return 0;
  const double whole = std::trunc(n);
  if (whole * static_cast<double>(unit) > static_cast<double>(max_string_length)) {
    throw ScriptError(std::string(fn) + ": string overflow (result longer than 65535 bytes)");
  }
  return static_cast<std::size_t>(whole);
}

Value chr(Machine&, std::span<const Value> args) {
  const double n = number_arg(args, 0, "CHR");
  // As in the host language, only the low byte of the code counts.
  const auto code = static_cast<unsigned char>(host::numeric_to_int16(n) & 0xFF);
  return std::string(1, static_cast<char>(code));
}

Value replicate(Machine&, std::span<const Value> args) {
  const std::string& s = string_arg(args, 0, "REPLICATE");
  const std::size_t times = count_arg(number_arg(args, 1, "REPLICATE"), s.size(), "REPLICATE");
  std::string out;
  out.reserve(s.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += s;
  return out;
}

Value space(Machine&, std::span<const Value> args) {
  return std::string(count_arg(number_arg(args, 0, "SPACE"), 1, "SPACE"), ' ');
}

Value len(Machine&, std::span<const Value> args) {
  return static_cast<double>(string_arg(args, 0, "LEN").size());
}

Value inkey(Machine& machine, std::span<const Value>) { return static_cast<double>(machine.keyboard().take()); }

// A 0-based inclusive cell rectangle of the screen, as SAVESCREEN and
// RESTSCREEN take it: omitted corners default to the whole screen, and the
// rectangle is cut to the screen.
struct CellRect {
  int top, left, bottom, right;
  bool empty() const { return top > bottom || left > right; }
};

CellRect cell_rect(const gfx::Adapter& display, std::span<const Value> args, std::string_view fn) {
  const int rows = display.info().rows, columns = display.info().columns;
  auto corner = [&](std::size_t i, int fallback) {
    if (i >= args.size() || std::holds_alternative<host::Nil>(args[i])) return fallback;
    const double n = number_arg(args, i, fn);
    if (!std::isfinite(n)) return fallback;
    return static_cast<int>(std::clamp(std::trunc(n), -1.0, 1000.0));
  };
  CellRect r{corner(0, 0), corner(1, 0), corner(2, rows - 1), corner(3, columns - 1)};
  r.top = std::max(r.top, 0);
  r.left = std::max(r.left, 0);
  r.bottom = std::min(r.bottom, rows - 1);
  r.right = std::min(r.right, columns - 1);
  return r;
}

// SAVESCREEN(top, left, bottom, right): the cells of the rectangle, two
// bytes a cell (character, attribute), row by row.
Value savescreen(Machine& machine, std::span<const Value> args) {
  const gfx::Adapter& display = machine.display();
  const CellRect r = cell_rect(display, args, "SAVESCREEN");
  std::string image;
  if (r.empty()) return image;
  const auto cells = display.text_cells();
  const int columns = display.info().columns;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) {
      const gfx::TextCell& cell = cells[static_cast<std::size_t>(row * columns + col)];
      image += static_cast<char>(cell.character);
      image += static_cast<char>(cell.attribute);
    }
  }
  return image;
}

// RESTSCREEN(top, left, bottom, right, image): puts an image of that form
// back, row by row, as far as the image reaches. In a graphics mode the
// characters are drawn in their attribute's foreground colour.
Value restscreen(Machine& machine, std::span<const Value> args) {
  gfx::Adapter& display = machine.display();
  const CellRect r = cell_rect(display, args, "RESTSCREEN");
  const std::string& image = string_arg(args, 4, "RESTSCREEN");
  if (r.empty()) return host::Nil{};
  const int columns = display.info().columns;
  std::size_t at = 0;
  const int16_t keep_row = display.text_row(), keep_column = display.text_column();
  const int16_t keep_colour = display.text_colour();
  for (int row = r.top; row <= r.bottom && at + 2 <= image.size(); ++row) {
    for (int col = r.left; col <= r.right && at + 2 <= image.size(); ++col) {
      const auto character = static_cast<uint8_t>(image[at]);
      const auto attribute = static_cast<uint8_t>(image[at + 1]);
      at += 2;
      if (display.graphics()) {
        display.set_text_position(static_cast<int16_t>(row + 1), static_cast<int16_t>(col + 1));
        display.set_text_colour(static_cast<int16_t>(attribute & 0x0F));
        const char one = static_cast<char>(character);
        display.out_text(std::string_view(&one, 1));
      }
      display.text_cells()[static_cast<std::size_t>(row * columns + col)] = gfx::TextCell{character, attribute};
    }
  }
  display.set_text_position(keep_row, keep_column);
  display.set_text_colour(keep_colour);
  display.touch();
  return host::Nil{};
}

// SX_SNAPSHOT(name): writes the screen as it stands now as a PNG into the
// output directory the command line named (-o, default the working
// directory). The name must be a plain file name ending in .png, so a script
// cannot write anywhere else. Gives .T. once written.
Value sx_snapshot(Machine& machine, std::span<const Value> args) {
  const std::string& name = string_arg(args, 0, "SX_SNAPSHOT");
  const bool plain = plain_file_name(name);
  auto ends_png = [&] {
    if (name.size() < 5) return false;
    return base::lower(name.substr(name.size() - 4)) == ".png";
  };
  if (!plain || !ends_png()) {
    throw ScriptError("SX_SNAPSHOT: '" + name +
                      "' is not a plain file name ending in .png (letters, digits, '.', '_', '-')");
  }
  const std::filesystem::path path = machine.output_dir() / name;
  if (auto error = gfx::write_snapshot(machine.display(), path)) throw ScriptError("SX_SNAPSHOT: " + *error);
  return true;
}

// PROW(), PCOL(): the row and column the printer's head stands at, as the
// script's own printer output moved it (SET PRINTER ON, ?, ??, EJECT).
Value prow(Machine& machine, std::span<const Value>) { return static_cast<double>(machine.script_printer().prow()); }
Value pcol(Machine& machine, std::span<const Value>) { return static_cast<double>(machine.script_printer().pcol()); }

constexpr std::array kBuiltins{
    Builtin{"CHR", 1, 1, &chr},
    Builtin{"INKEY", 0, 0, &inkey},
    Builtin{"LEN", 1, 1, &len},
    Builtin{"PCOL", 0, 0, &pcol},
    Builtin{"PROW", 0, 0, &prow},
    Builtin{"REPLICATE", 2, 2, &replicate},
    Builtin{"RESTSCREEN", 5, 5, &restscreen},
    Builtin{"SAVESCREEN", 0, 4, &savescreen},
    Builtin{"SPACE", 1, 1, &space},
    Builtin{"SX_SNAPSHOT", 1, 1, &sx_snapshot},
};

}  // namespace

std::span<const Builtin> builtins() { return kBuiltins; }

int find_builtin(std::string_view name) {
  for (std::size_t i = 0; i < kBuiltins.size(); ++i) {
    if (base::same_ignoring_case(kBuiltins[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace runner
