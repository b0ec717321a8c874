// The whole CHART_PRINT job, called through the host runtime as the
// application calls it, on each chart screen, for both dot-matrix
// densities and the page printer, on an empty screen and on the demo
// chart; the printer is a capture in memory. Beside it, the limit it is
// held to: packing the same framebuffer to one bit a pixel in a plain loop.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "bench/support.h"
#include "entry/cfuncz.h"
#include "entry/routines.h"

namespace {

using host::Value;

struct Screen {
  const char* name;
  gfx::AdapterKind adapter;
};

constexpr std::array<Screen, 4> screens{{
    {"cga", gfx::AdapterKind::cga},
    {"ega", gfx::AdapterKind::ega},
    {"vga", gfx::AdapterKind::vga},
    {"hercules", gfx::AdapterKind::hercules},
}};

struct Job {
  const char* name;
  int16_t print_mode;
  int16_t density;
};

constexpr std::array<Job, 3> jobs{{
    {"mode0_density1", 0, 1},
    {"mode0_density2", 0, 2},
    {"mode2", 2, 0},
}};

// A machine with the demo chart drawn, or with only the chart screen set
// up (an empty chart screen).
void prepare(bench::BenchMachine& m, bool with_chart) {
  if (with_chart) {
    m.run(bench::demo_chart());
  } else {
    m.call(CFUNCZ, {Value{double{CHART_OPEN}}});
  }
}

// CHART_PRINT to the printer: a target whose first character is a blank.
std::vector<Value> print_params(const Job& job) {
  return {Value{double{CHART_PRINT}}, Value{static_cast<double>(job.print_mode)}, Value{static_cast<double>(job.density)},
          Value{" "}};
}

void print_job(benchmark::State& state, gfx::AdapterKind adapter, bool with_chart, Job job) {
  bench::BenchMachine m(adapter);
  prepare(m, with_chart);
  const bench::PrintedArea area = bench::printed_area(m.display().config());
  // One job's stream, so that the capture never grows while it is timed.
  m.printer().reserve(1u << 21);
  std::size_t bytes = 0;
  for (auto _ : state) {
    m.printer().clear();
    const auto result = m.call(CFUNCZ, print_params(job));
    benchmark::DoNotOptimize(result);
    bytes = m.printer().bytes().size();
  }
  const auto result = m.call(CFUNCZ, print_params(job));
  if (!result || std::get<double>(*result) != 0 || bytes == 0) state.SkipWithError("the print job failed");
  state.SetItemsProcessed(state.iterations() * area.width * area.printed_rows);  // pixels read
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));     // printer bytes
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}

// The plain loop: every pixel of the framebuffer, row by row, to one bit,
// 8 pixels a byte, the first the highest bit. Every screen is a whole
// number of bytes wide.
void pack_plain(std::span<const uint8_t> pixels, std::vector<uint8_t>& packed) {
  uint8_t* out = packed.data();
  for (std::size_t i = 0; i < pixels.size(); i += 8) {
    uint8_t byte = 0;
    for (std::size_t b = 0; b < 8; ++b) byte = static_cast<uint8_t>(byte << 1 | (pixels[i + b] != 0));
    *out++ = byte;
  }
}

// The same, 8 pixels at a time in one 64-bit word.
void pack_words(std::span<const uint8_t> pixels, std::vector<uint8_t>& packed) {
  for (std::size_t i = 0; i < pixels.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, pixels.data() + i, 8);
    // The first pixel into the highest byte; any non-zero byte to 0x80 in
    // its own byte; then the 8 high bits gathered into the top byte.
    word = __builtin_bswap64(word);
    word = (((word & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | word) & 0x8080808080808080ull;
    packed[i / 8] = static_cast<uint8_t>((word * 0x0002040810204081ull) >> 56);
  }
}

template <void (*pack)(std::span<const uint8_t>, std::vector<uint8_t>&)>
void bitpack(benchmark::State& state, gfx::AdapterKind adapter) {
  bench::BenchMachine m(adapter);
  prepare(m, true);
  const std::span<const uint8_t> pixels = m.display().pixels();
  std::vector<uint8_t> packed(pixels.size() / 8), expected(pixels.size() / 8);
  pack_plain(pixels, expected);
  pack(pixels, packed);
  if (packed != expected) state.SkipWithError("the packed bits differ from the plain loop's");
  for (auto _ : state) {
    pack(pixels, packed);
    benchmark::DoNotOptimize(packed.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels.size()));
}

const bool registered = [] {
  for (const Screen& s : screens) {
    for (const bool chart : {true, false}) {
      for (const Job& j : jobs) {
        const std::string name = std::string("CHART_PRINT/") + s.name + (chart ? "/chart/" : "/empty/") + j.name;
        benchmark::RegisterBenchmark(name.c_str(), print_job, s.adapter, chart, j)->Unit(benchmark::kMicrosecond);
      }
    }
    benchmark::RegisterBenchmark((std::string("limit/bitpack_plain/") + s.name).c_str(), bitpack<pack_plain>, s.adapter)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("limit/bitpack_words/") + s.name).c_str(), bitpack<pack_words>, s.adapter)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
