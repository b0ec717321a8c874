#include "gfx/render.h"

#include <algorithm>

namespace gfx {
namespace {

struct CellColours {
  uint8_t foreground, background;
  bool underline;
};

CellColours colour_cell(uint8_t attribute) {
  return {static_cast<uint8_t>(attribute & 0x0F), static_cast<uint8_t>((attribute >> 4) & 0x07), false};
}

CellColours mono_cell(uint8_t attribute) {
  const uint8_t look = attribute & 0x77;
  if (look == 0x00) return {mono_black, mono_black, false};
  if (look == 0x70) return {mono_black, mono_normal, false};
  return {(attribute & 0x08) ? mono_intense : mono_normal, mono_black, (attribute & 0x07) == 0x01};
}

// The scan line the underline is drawn on: the 13th of the VGA's 16-line
// cells, the 13th of the MDA's 14.
int underline_row(int cell_height) { return cell_height == 16 ? 13 : cell_height - 2; }

Image render_graphics(const Adapter& adapter) {
  const ModeInfo& info = adapter.info();
  Image image;
  image.width = info.width;
  image.height = info.height;
  const auto p = adapter.palette();
  image.palette.assign(p.begin(), p.end());
  const auto pixels = adapter.pixels();
  image.pixels.assign(pixels.begin(), pixels.end());
  // The adapter keeps its pixels within the mode's colours; a value beyond
  // the palette would make the image unreadable, so it shows the highest.
  const auto highest = static_cast<uint8_t>(image.palette.size() - 1);
  for (uint8_t& v : image.pixels) v = std::min(v, highest);
  return image;
}

}  // namespace

Image render_text(std::span<const TextCell> cells, int columns, int rows, const TextLook& look,
                  const GlyphTable* glyphs, std::span<const Rgb> palette, std::optional<TextCursor> cursor) {
  const int cw = look.cell_width, ch = look.cell_height;
  Image image;
  image.width = columns * cw * look.x_repeat;
  image.height = rows * ch;
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
  image.palette.assign(palette.begin(), palette.end());
  if (glyphs != nullptr && glyphs->height != ch) glyphs = nullptr;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const TextCell cell = cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                                  static_cast<std::size_t>(column)];
      const CellColours colours = look.monochrome ? mono_cell(cell.attribute) : colour_cell(cell.attribute);
      const bool ninth = repeats_8th_column(cell.character);
      const bool cursor_here = cursor && cursor->row == row && cursor->column == column;
      for (int r = 0; r < ch; ++r) {
        const uint8_t bits = glyphs ? glyphs->glyph(cell.character)[static_cast<std::size_t>(r)] : 0;
        const bool underlined = colours.underline && r == underline_row(ch);
        const bool cursor_line = cursor_here && r >= cursor->top && r <= cursor->bottom;
        uint8_t* out = &image.pixels[static_cast<std::size_t>(row * ch + r) * static_cast<std::size_t>(image.width) +
                                     static_cast<std::size_t>(column * cw * look.x_repeat)];
        for (int x = 0; x < cw; ++x) {
          const bool on = underlined || cursor_line || (x < 8 ? (bits & (0x80u >> x)) != 0 : ninth && (bits & 1) != 0);
          const uint8_t value = on ? colours.foreground : colours.background;
          for (int k = 0; k < look.x_repeat; ++k) *out++ = value;
        }
      }
    }
  }
  return image;
}

std::span<const Rgb> text_palette(const TextLook& look) {
  if (look.monochrome) return mono_text_palette;
  return sixteen_colours;
}

std::optional<TextLook> text_look_for_rows(AdapterKind kind, Monitor monitor, int16_t mode, int rows) {
  TextLook look = text_look(kind, monitor, mode);
  if (rows == 25) return look;
  const bool ega = kind == AdapterKind::ega && monitor == Monitor::enhanced && mode != 7;
  const bool vga = kind == AdapterKind::vga;
  if ((rows == 43 && (ega || vga)) || (rows == 50 && vga)) {
    if (mode == 1) return std::nullopt;
    look.cell_height = 8;
    return look;
  }
  return std::nullopt;
}

TextLook text_look(AdapterKind kind, Monitor monitor, int16_t mode) {
  TextLook look;
  look.x_repeat = mode == 1 ? 2 : 1;
  look.monochrome = mode == 7;
  switch (kind) {
    case AdapterKind::vga: look.cell_width = 9, look.cell_height = 16; break;
    case AdapterKind::mcga: look.cell_width = 8, look.cell_height = 16; break;
    case AdapterKind::ega:
      if (mode == 7) {
        look.cell_width = 9, look.cell_height = 14;
      } else if (monitor == Monitor::enhanced) {
        look.cell_width = 8, look.cell_height = 14;
      } else {
        // On a colour monitor the EGA runs at 200 lines, as a CGA.
        look.cell_width = 8, look.cell_height = 8;
      }
      break;
    case AdapterKind::cga: look.cell_width = 8, look.cell_height = 8; break;
    case AdapterKind::mda:
    case AdapterKind::hercules: look.cell_width = 9, look.cell_height = 14; break;
  }
  return look;
}

Image render_screen(const Adapter& adapter) {
  if (adapter.graphics()) return render_graphics(adapter);
  const ModeInfo& info = adapter.info();
  const TextLook look = text_look(adapter.kind(), adapter.monitor(), info.mode);
  return render_text(adapter.text_cells(), info.columns, info.rows, look, adapter.glyphs(look.cell_height),
                     text_palette(look));
}

std::vector<uint8_t> rgb_bytes(const Image& image) {
  std::vector<uint8_t> out;
  out.reserve(image.pixels.size() * 3);
  for (uint8_t v : image.pixels) {
    const Rgb c = image.palette[v];
    out.insert(out.end(), {c.r, c.g, c.b});
  }
  return out;
}

}  // namespace gfx
