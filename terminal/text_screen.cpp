#include "terminal/text_screen.h"

#include "base/cp437.h"

namespace terminal {
namespace {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

// IBM colour order (bit 0 blue, 1 green, 2 red) to ANSI (bit 0 red).
constexpr int ansi_colour(int ibm) { return (ibm & 2) | ((ibm & 1) << 2) | ((ibm & 4) >> 2); }

void append_cell(std::string& out, gfx::TextCell cell) {
  // U+0000 (character 0) shows as a blank cell.
  const char32_t c = base::cp437_unicode[cell.character];
  append_utf8(out, c == 0 ? U' ' : c);
}

void move_to(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out.push_back(';');
  out += std::to_string(column + 1);
  out.push_back('H');
}

}  // namespace

std::string attribute_sgr(uint8_t a, bool monochrome) {
  if (monochrome) {
    const int low = a & 0x77;
    if (low == 0x00) return "\x1b[0;8m";   // invisible
    if (low == 0x70) return "\x1b[0;7m";   // reverse video: black on normal
    std::string s = "\x1b[0";
    if (a & 0x08) s += ";1";
    if ((a & 7) == 1) s += ";4";
    return s + "m";
  }
  const int fg = a & 0x0f, bg = (a >> 4) & 0x07;
  std::string s = "\x1b[0;";
  s += std::to_string((fg & 8 ? 90 : 30) + ansi_colour(fg & 7));
  s.push_back(';');
  s += std::to_string(40 + ansi_colour(bg));
  return s + "m";
}

void append_text_screen(const TextScreen& screen, const TextScreen* before, std::string& out) {
  const bool whole = before == nullptr || before->columns != screen.columns || before->rows != screen.rows ||
                     before->monochrome != screen.monochrome || before->cells.size() != screen.cells.size();
  const auto total = static_cast<std::size_t>(screen.columns) * static_cast<std::size_t>(screen.rows);
  if (screen.cells.size() < total) return;
  int attribute = -1;
  for (int row = 0; row < screen.rows; ++row) {
    bool placed = false;  // whether the terminal's cursor is at the next cell
    for (int column = 0; column < screen.columns; ++column) {
      const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(screen.columns) +
                            static_cast<std::size_t>(column);
      const gfx::TextCell cell = screen.cells[i];
      if (!whole && before->cells[i] == cell) {
        placed = false;
        continue;
      }
      if (!placed) move_to(out, row, column);
      placed = true;
      if (cell.attribute != attribute) {
        out += attribute_sgr(cell.attribute, screen.monochrome);
        attribute = cell.attribute;
      }
      append_cell(out, cell);
    }
  }
}

}  // namespace terminal
