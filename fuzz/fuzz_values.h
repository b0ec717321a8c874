// Host values of every kind from fuzz input, for the targets that call the
// module's routines as the host does, and the checks every such call must
// pass.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// The fuzz input read from its front, a few bytes a decision, so that a
// seed can be written by hand (fuzz/make_seeds.py). Past the end every
// read gives 0.
class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t u16() {
    const uint16_t low = u8();
    return static_cast<uint16_t>(low | (u8() << 8));
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() {
    const uint32_t low = u16();
    return static_cast<int32_t>(low | (static_cast<uint32_t>(u16()) << 16));
  }
  double f64() {
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= uint64_t{u8()} << (8 * k);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // One of `count` choices, 0 to count - 1 (count at most 256).
  int choice(int count) { return u8() % count; }
  bool flag() { return (u8() & 1) != 0; }
  // A length byte (two bytes when max_length is above 255), then the bytes.
  std::string text(std::size_t max_length) {
    const std::size_t wanted = (max_length > 255 ? u16() : u8()) % (max_length + 1);
    return bytes(wanted);
  }
  std::string bytes(std::size_t wanted) {
    const std::size_t n = std::min(wanted, size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + std::min(at_, size_)), n);
    at_ += n;
    return out;
  }
  std::string rest() { return bytes(size_); }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A numeric value: mostly small whole numbers such as the routines take,
// and also fractions, the edges of the 16-bit range and beyond, huge
// values, the infinities and NaN (the host turns each into 16 bits).
inline double number(Reader& in) {
  static constexpr std::array<double, 16> edges{
      32767, 32768, -32768, -32769, 65535, 65536, 65537, -65536, 1e10, -1e10, 1e300, -0.0, 0.5, -0.5,
      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  switch (in.choice(8)) {
    case 0: return in.choice(44) - 3;
    case 1: return in.i16();
    case 2: {
      const double whole = in.i16();
      const double fraction = in.u8() / 256.0;
      return in.flag() ? whole - fraction : whole + fraction;
    }
    case 3: return in.i32();
    case 4: return in.f64();
    case 5: {
      const double e = edges[in.choice(static_cast<int>(edges.size()))];
      return in.flag() ? -e : e;
    }
    case 6: return in.u16() % 2001 - 1000;
    default: return in.u16() % 701;
  }
}

// A value of any kind, numeric most often; texts may hold zero bytes.
inline host::Value value(Reader& in) {
  switch (in.choice(10)) {
    case 0: return host::Nil{};
    case 1: return in.flag();
    case 2:
    case 3: return in.text(64);
    default: return number(in);
  }
}

// A value as a script would write it, for traces of a finding.
inline std::string describe(const host::Value& v) {
  switch (v.index()) {
    case 1: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v));
      return buf;
    }
    case 2: {
      std::string out = "\"";
      for (unsigned char c : std::get<std::string>(v)) {
        if (c >= 0x20 && c < 0x7F && c != '"') {
          out += static_cast<char>(c);
        } else {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\" + CHR(%d) + \"", c);
          out += buf;
        }
      }
      return out + "\"";
    }
    case 3: return std::get<bool>(v) ? ".T." : ".F.";
    default: return "NIL";
  }
}

// Where a target keeps the files it makes: memory (/dev/shm) when the
// machine has it, so that a snapshot's fsync costs nothing; else the
// temporary directory.
inline std::filesystem::path scratch_root() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// The runtime's ledger after a call: nothing left alive.
inline void check_ledger(const host::Runtime& runtime) {
  check(runtime.blocks_alive() == 0, "a memory block is still alive after the call");
}

}  // namespace fuzz
