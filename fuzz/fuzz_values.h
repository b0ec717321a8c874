// Host values of every kind from fuzz input, for the targets that call the
// module's routines as the host does, and the checks every such call must
// pass.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "host/runtime.h"

namespace fuzz {

// Stops the run with a message libFuzzer keeps beside the crashing input.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// A numeric value: mostly small whole numbers such as the routines take,
// and also fractions, the edges of the 16-bit range and beyond, huge
// values, the infinities and NaN (the host turns each into 16 bits).
inline double number(FuzzedDataProvider& in) {
  static constexpr std::array<double, 16> edges{
      32767, 32768, -32768, -32769, 65535, 65536, 65537, -65536, 1e10, -1e10, 1e300, -0.0, 0.5, -0.5,
      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return in.ConsumeIntegralInRange<int>(-3, 40);
    case 1: return in.ConsumeIntegral<int16_t>();
    case 2: {
      const double whole = in.ConsumeIntegral<int16_t>();
      const double fraction = in.ConsumeProbability<double>();
      return in.ConsumeBool() ? whole + fraction : whole - fraction;
    }
    case 3: return static_cast<double>(in.ConsumeIntegral<int32_t>());
    case 4: return in.ConsumeFloatingPoint<double>();
    case 5: {
      const double e = edges[in.ConsumeIntegralInRange<std::size_t>(0, edges.size() - 1)];
      return in.ConsumeBool() ? -e : e;
    }
    case 6: return in.ConsumeIntegralInRange<int>(-1000, 1000);
    default: return in.ConsumeIntegralInRange<int>(0, 700);
  }
}

// Any bytes, zero bytes included.
inline std::string text(FuzzedDataProvider& in, std::size_t max_length = 64) {
  return in.ConsumeRandomLengthString(max_length);
}

// A value of any kind, numeric most often.
inline host::Value value(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: return host::Nil{};
    case 1: return in.ConsumeBool();
    case 2:
    case 3: return text(in);
    default: return number(in);
  }
}

// The runtime's ledger after a call: nothing left alive.
inline void check_ledger(const host::Runtime& runtime) {
  check(runtime.blocks_alive() == 0, "a memory block is still alive after the call");
}

}  // namespace fuzz
