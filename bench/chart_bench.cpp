// The demo chart: drawn by running its script on the emulated machine as
// `surveyx run` does, every command a call of CFUNCZ through the host
// runtime; and written as a PNG snapshot.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/support.h"
#include "gfx/snapshot.h"

namespace {

// A directory of its own for the snapshots, removed at exit: in memory
// (/dev/shm) where there is such a file system, so that what is timed is
// the encoding and the file operations, not how busy the disk is.
const std::filesystem::path& snapshot_dir() {
  struct Dir {
    std::filesystem::path path;
    Dir() {
      std::error_code ec;
      const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
      std::string name = (base / "surveyx-bench-XXXXXX").string();
      if (::mkdtemp(name.data()) == nullptr) std::abort();
      path = name;
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Dir dir;
  return dir.path;
}

void draw(benchmark::State& state) {
  bench::BenchMachine m(gfx::AdapterKind::vga);
  for (auto _ : state) m.run(bench::demo_chart());
  if (!m.display().graphics()) state.SkipWithError("the chart left a text mode on the screen");
}

void png(benchmark::State& state) {
  bench::BenchMachine m(gfx::AdapterKind::vga);
  m.run(bench::demo_chart());
  const std::filesystem::path path = snapshot_dir() / "chart.png";
  for (auto _ : state) {
    if (auto error = gfx::write_snapshot(m.display(), path)) {
      state.SkipWithError(error->c_str());
      break;
    }
  }
  std::error_code ec;
  state.counters["png_bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
}

void draw_and_png(benchmark::State& state) {
  bench::BenchMachine m(gfx::AdapterKind::vga);
  const std::filesystem::path path = snapshot_dir() / "chart.png";
  for (auto _ : state) {
    m.run(bench::demo_chart());
    if (auto error = gfx::write_snapshot(m.display(), path)) {
      state.SkipWithError(error->c_str());
      break;
    }
  }
}

BENCHMARK(draw)->Name("chart/draw")->Unit(benchmark::kMicrosecond);
BENCHMARK(png)->Name("chart/png")->Unit(benchmark::kMicrosecond);
BENCHMARK(draw_and_png)->Name("chart/draw_png")->Unit(benchmark::kMicrosecond);

}  // namespace
