// X_SCREEN on packed text-screen images of 80x25 and 80x50 cells, made of
// literal runs or of repeat runs of one length, called through the host
// runtime; beside it the limit it is held to, memcpy of the same number of
// bytes as the unpacked image.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "entry/routines.h"
#include "host/runtime.h"
#include "text/x_screen.h"

namespace {

using host::Value;

struct PackedImage {
  std::string packed;
  std::string expected;  // the unpacked image, character and attribute byte a cell
};

// Both planes in runs of `run` cells (the last run of a plane shorter),
// literal runs with bytes that change from cell to cell, or repeat runs.
PackedImage make_image(int cells, bool repeat, int run) {
  PackedImage image;
  image.expected.assign(static_cast<std::size_t>(2 * cells), '\0');
  uint32_t seed = 12345;
  auto next_byte = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<char>(0x20 + (seed >> 16) % 0x5F);
  };
  for (int plane = 0; plane < 2; ++plane) {
    for (int h = 0; h < cells;) {
      const int n = std::min(run, cells - h);
      if (repeat) {
        const char v = next_byte();
        image.packed += static_cast<char>(static_cast<int8_t>(-n));
        image.packed += v;
        for (int k = 0; k < n; ++k) image.expected[static_cast<std::size_t>(2 * (h + k) + plane)] = v;
      } else {
        image.packed += static_cast<char>(n);
        for (int k = 0; k < n; ++k) {
          const char v = next_byte();
          image.packed += v;
          image.expected[static_cast<std::size_t>(2 * (h + k) + plane)] = v;
        }
      }
      h += n;
    }
  }
  return image;
}

std::vector<Value> params(int rows, int columns, const std::string& packed) {
  return {Value{double(rows)}, Value{double(columns)}, Value{double(packed.size())}, Value{packed}};
}

void x_screen(benchmark::State& state, int rows, bool repeat, int run) {
  const int columns = 80;
  const PackedImage image = make_image(rows * columns, repeat, run);
  host::Runtime host;
  const auto check = host.call(X_SCREEN, params(rows, columns, image.packed));
  if (!check || std::get<std::string>(*check) != image.expected) {
    state.SkipWithError("X_SCREEN does not give the image the runs describe");
    return;
  }
  for (auto _ : state) {
    auto result = host.call(X_SCREEN, params(rows, columns, image.packed));
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.expected.size()));
  state.counters["packed_bytes"] = static_cast<double>(image.packed.size());
}

// The unpacking alone, into a block that is zeroed for every image as the
// host's block is: what X_SCREEN costs without the host around it.
void unpack_only(benchmark::State& state, int rows, bool repeat, int run) {
  const int columns = 80;
  const PackedImage image = make_image(rows * columns, repeat, run);
  std::string out(image.expected.size(), '\0');
  const auto* packed = reinterpret_cast<const unsigned char*>(image.packed.data());
  auto* block = reinterpret_cast<unsigned char*>(out.data());
  const auto length = static_cast<uint16_t>(image.packed.size());
  const auto cells = static_cast<int16_t>(rows * columns);
  screen_unpack(packed, length, block, cells);
  if (out != image.expected) {
    state.SkipWithError("screen_unpack does not give the image the runs describe");
    return;
  }
  for (auto _ : state) {
    std::memset(block, 0, out.size());
    screen_unpack(packed, length, block, cells);
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.expected.size()));
}

// The host around it: an X_SCREEN call for an image of no cells takes the
// same four parameters, copies the same packed text in, and hands an empty
// result back.
void host_call_only(benchmark::State& state, int rows) {
  const PackedImage image = make_image(rows * 80, false, 16);
  host::Runtime host;
  for (auto _ : state) {
    auto result = host.call(X_SCREEN, params(0, 80, image.packed));
    benchmark::DoNotOptimize(result);
  }
}

void copy(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<char> from(size, 'x'), to(size);
  for (auto _ : state) {
    benchmark::DoNotOptimize(from.data());
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

const bool registered = [] {
  for (const int rows : {25, 50}) {
    for (const bool repeat : {false, true}) {
      for (const int run : {4, 16, repeat ? 128 : 127}) {
        const std::string name = "X_SCREEN/80x" + std::to_string(rows) + (repeat ? "/repeat/" : "/literal/") +
                                 std::to_string(run);
        benchmark::RegisterBenchmark(name.c_str(), x_screen, rows, repeat, run);
        const std::string core = "screen_unpack/80x" + std::to_string(rows) + (repeat ? "/repeat/" : "/literal/") +
                                 std::to_string(run);
        benchmark::RegisterBenchmark(core.c_str(), unpack_only, rows, repeat, run);
      }
    }
  }
  for (const int rows : {25, 50})
    benchmark::RegisterBenchmark(("X_SCREEN/80x" + std::to_string(rows) + "/host_only").c_str(), host_call_only, rows);
  benchmark::RegisterBenchmark("limit/memcpy", copy)->Arg(4000)->Arg(8000);
  return true;
}();

}  // namespace
