#include "window/layout.h"

#include <algorithm>

namespace window {
namespace {

std::string_view shown_name(gfx::AdapterKind kind) {
  switch (kind) {
    case gfx::AdapterKind::mda: return "MDA";
    case gfx::AdapterKind::cga: return "CGA";
    case gfx::AdapterKind::ega: return "EGA";
    case gfx::AdapterKind::vga: return "VGA";
    case gfx::AdapterKind::mcga: return "MCGA";
    case gfx::AdapterKind::hercules: return "Hercules";
  }
  return "?";
}

}  // namespace

Size picture_size(int screen_width, Size area) {
  if (screen_width <= 0 || area.width <= 0 || area.height <= 0) return {};
  const int by_width = area.width / screen_width;
  // 4:3 at k times the width is 3/4 of it high.
  const int by_height = area.height * 4 / (3 * screen_width);
  const int factor = std::min(by_width, by_height);
  if (factor >= 1) return {factor * screen_width, factor * screen_width * 3 / 4};
  const int width = std::min(area.width, area.height * 4 / 3);
  return {width, width * 3 / 4};
}

Rect picture_rect(int screen_width, Size window) {
  const Size picture = picture_size(screen_width, window);
  return {(window.width - picture.width) / 2, (window.height - picture.height) / 2, picture.width, picture.height};
}

std::string window_title(const gfx::Adapter& adapter) {
  const gfx::ModeInfo& info = adapter.info();
  std::string title = "surveyx — " + std::string(shown_name(adapter.kind())) + " mode " + std::to_string(info.mode) + ", ";
  const bool mono = adapter.monitor() == gfx::Monitor::mono;
  if (info.graphics) {
    title += std::to_string(info.width) + "x" + std::to_string(info.height);
    // A monochrome monitor shows the indexes of mode 15 as shades of one
    // phosphor, not as colours.
    title += mono ? std::string(", monochrome") : ", " + std::to_string(info.colours) + " colours";
  } else {
    title += std::to_string(info.columns) + "x" + std::to_string(info.rows) + " text";
    // Text attributes give the 16 colours on every colour monitor.
    title += mono ? ", monochrome" : ", 16 colours";
  }
  return title;
}

}  // namespace window
