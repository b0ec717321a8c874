#include "bench/support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "gfx/font.h"
#include "runner/interpreter.h"

namespace bench {
namespace {

[[noreturn]] void die(const std::string& message) {
  std::cerr << message << '\n';
  std::exit(1);
}

runner::MachineOptions options_for(gfx::AdapterKind adapter) {
  runner::MachineOptions o;
  o.adapter = adapter;
  o.terminal_keys = false;
  return o;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die(path.string() + ": cannot read the script");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

runner::Script parse(const std::string& source, const std::string& name) {
  runner::ParseResult parsed = runner::parse_script(source, name);
  if (parsed.error) {
    die(name + ":" + std::to_string(parsed.error->pos.line) + ":" + std::to_string(parsed.error->pos.column) + ": " +
        parsed.error->message);
  }
  return std::move(*parsed.script);
}

}  // namespace

std::string demo_chart_source() {
  const std::filesystem::path path = std::filesystem::path(SURVEYX_SOURCE_DIR) / "examples/demo.prg";
  const std::string demo = read_text(path);
  for (std::size_t at = 0; at < demo.size();) {
    if (demo.compare(at, 12, "SX_SNAPSHOT(") == 0) return demo.substr(0, at);
    at = demo.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  die(path.string() + ": no SX_SNAPSHOT line ends the chart");
}

const runner::Script& demo_chart() {
  static const runner::Script script = parse(demo_chart_source(), "examples/demo.prg");
  return script;
}

runner::Script load_script(const std::filesystem::path& path) { return parse(read_text(path), path.string()); }

// Without its console fonts the machine cannot draw text; the benchmarks
// would measure a chart without its labels.
BenchMachine::BenchMachine(gfx::AdapterKind adapter) try : machine_(options_for(adapter)) {
  machine_.files().attach_printer(&printer_);
} catch (const gfx::FontError& e) {
  die(std::string("surveyx bench: ") + e.what());
}

void BenchMachine::run(const runner::Script& script) {
  std::ostringstream out;
  try {
    runner::run_script(script, machine_, runner::RunOutput{out});
  } catch (const runner::RunError& e) {
    die("script:" + std::to_string(e.line()) + ": " + e.what());
  }
}

PrintedArea printed_area(const gfx_config& config) {
  const int w = config.x_pixels, h = config.y_pixels, rows = config.text_rows;
  if (rows <= 0) return {w, h, h};
  // The pixel height of a text row as the graphics library places text.
  const int row_height = rows * (h / rows) == h ? h / rows : (h + rows) / (rows + 1);
  const int band = std::clamp(row_height * (rows - 23), 0, h);
  return {w, h, h - band};
}

std::vector<uint8_t> rotated_pbm(const gfx::Adapter& adapter) {
  const PrintedArea area = printed_area(adapter.config());
  const std::string header = "P4\n" + std::to_string(area.printed_rows) + " " + std::to_string(area.width) + "\n";
  const std::size_t row_bytes = (static_cast<std::size_t>(area.printed_rows) + 7) / 8;
  std::vector<uint8_t> pbm(header.begin(), header.end());
  pbm.resize(header.size() + row_bytes * static_cast<std::size_t>(area.width), 0);
  const std::span<const uint8_t> pixels = adapter.pixels();
  uint8_t* out = pbm.data() + header.size();
  for (int x = 0; x < area.width; ++x, out += row_bytes) {
    for (int j = 0; j < area.printed_rows; ++j) {
      const int y = area.printed_rows - 1 - j;
      // PBM: 1 is black, bit 128 the leftmost pixel of a byte.
      if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width) + static_cast<std::size_t>(x)] != 0)
        out[j / 8] |= static_cast<uint8_t>(0x80u >> (j % 8));
    }
  }
  return pbm;
}

}  // namespace bench
