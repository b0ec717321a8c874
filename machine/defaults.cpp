#include "machine/defaults.h"

#include "gfx/font.h"

namespace machine {

std::string_view adapter_names() { return "vga, ega, cga, mcga, hercules, mda"; }
std::string_view monitor_names() { return "mono, colour, enhanced, analog"; }

MachineChoice choose_machine(gfx::AdapterKind adapter, std::optional<gfx::Monitor> monitor,
                             std::optional<int16_t> mode) {
  MachineChoice choice;
  choice.adapter = adapter;
  choice.monitor = monitor.value_or(gfx::default_monitor(adapter));
  choice.mode = mode.value_or(choice.monitor == gfx::Monitor::mono ? int16_t{7} : int16_t{3});
  return choice;
}

std::optional<std::string> load_console_fonts(gfx::Adapter& adapter) {
  try {
    for (const gfx::GlyphTable& table : gfx::standard_glyphs()) adapter.set_glyphs(table);
  } catch (const gfx::FontError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

std::string fonts_missing_message(std::string_view error) {
  return std::string(error) + "; text on the chart screen is left blank";
}

}  // namespace machine
