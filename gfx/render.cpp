#include "gfx/render.h"

#include <algorithm>

namespace gfx {
namespace {

// The phosphor of a monochrome monitor: black, normal and intensified video.
const std::vector<Rgb> mono_palette{{0x00, 0x00, 0x00}, {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}};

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

Image render_text(const Adapter& adapter) {
  const ModeInfo& info = adapter.info();
  const TextLook look = text_look(adapter.kind(), adapter.monitor(), info.mode);
  const int cw = look.cell_width, ch = look.cell_height;
  Image image;
  image.width = info.columns * cw * look.x_repeat;
  image.height = info.rows * ch;
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
  if (look.monochrome) {
    image.palette = mono_palette;
  } else {
    const auto p = adapter.palette();
    image.palette.assign(p.begin(), p.end());
  }
  const GlyphTable* glyphs = adapter.glyphs(ch);
  const auto cells = adapter.text_cells();
  for (int row = 0; row < info.rows; ++row) {
    for (int column = 0; column < info.columns; ++column) {
      const TextCell cell = cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(info.columns) +
                                  static_cast<std::size_t>(column)];
      const CellColours colours = look.monochrome ? mono_cell(cell.attribute) : colour_cell(cell.attribute);
      // The line drawing characters join up across the 9th column.
      const bool line_drawing = cell.character >= 0xC0 && cell.character <= 0xDF;
      for (int r = 0; r < ch; ++r) {
        const uint8_t bits = glyphs ? glyphs->glyph(cell.character)[static_cast<std::size_t>(r)] : 0;
        const bool underlined = colours.underline && r == underline_row(ch);
        uint8_t* out = &image.pixels[static_cast<std::size_t>(row * ch + r) * static_cast<std::size_t>(image.width) +
                                     static_cast<std::size_t>(column * cw * look.x_repeat)];
        for (int x = 0; x < cw; ++x) {
          const bool on = underlined || (x < 8 ? (bits & (0x80u >> x)) != 0 : line_drawing && (bits & 1) != 0);
          const uint8_t value = on ? colours.foreground : colours.background;
          for (int k = 0; k < look.x_repeat; ++k) *out++ = value;
        }
      }
    }
  }
  return image;
}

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
  return adapter.graphics() ? render_graphics(adapter) : render_text(adapter);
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
