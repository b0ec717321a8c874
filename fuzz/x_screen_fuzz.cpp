// X_SCREEN with any rows, columns, packed length and bytes, and parameters
// of the wrong kind: the result is exactly 2 x rows x columns bytes when
// the product is 1 to 32767 cells and empty otherwise, equal byte for byte
// to a plain model of the unpacking below, and the routine gives back the
// one block it takes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_values.h"
#include "entry/routines.h"
#include "host/runtime.h"

namespace {

int16_t as_int(const host::Value& v) {
  const double* n = std::get_if<double>(&v);
  return n != nullptr ? host::numeric_to_int16(*n) : 0;
}

// The unpacking written as plainly as it can be: one byte at a time, every
// index checked where it is used. A run past the end of its plane writes
// up to the end and still takes its bytes from the stream; a run past the
// end of the data writes what the data holds.
std::string model(int16_t rows, int16_t columns, int16_t length, const std::string* packed) {
  const long product = long{rows} * long{columns};
  if (product < 1 || product > 32767) return {};
  const auto cells = static_cast<std::size_t>(product);
  std::string image(2 * cells, '\0');
  if (packed == nullptr || length <= 0) return image;
  const std::size_t end = std::min(static_cast<std::size_t>(length), packed->size());
  std::size_t i = 0;
  std::size_t cell = 0;
  std::size_t plane = 0;
  while (i < end) {
    if (cell == cells) {
      cell = 0;
      plane = 1;
    }
    const int count = static_cast<int8_t>((*packed)[i]);
    ++i;
    if (count > 0) {
      for (int k = 0; k < count && i < end; ++k, ++i) {
        if (cell < cells) image[2 * cell++ + plane] = (*packed)[i];
      }
    } else if (i < end) {
      for (int k = 0; k < -count; ++k) {
        if (cell < cells) image[2 * cell++ + plane] = (*packed)[i];
      }
      ++i;
    }
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static host::Runtime runtime;
  fuzz::Reader in(data, size);
  std::vector<host::Value> params;
  // Rows and columns near the sizes of real screens, or anything.
  for (int k = 0; k < 2; ++k) {
    switch (in.choice(4)) {
      case 0: params.emplace_back(static_cast<double>(in.choice(201))); break;
      case 1: params.emplace_back(fuzz::value(in)); break;
      default: params.emplace_back(static_cast<double>(in.choice(93) - 2)); break;
    }
  }
  // The packed length: most often the packed text's own, as the
  // application passes it, or near it, or anything.
  const int length_kind = in.choice(4);
  const int length_offset = in.choice(7) - 3;
  host::Value length = length_kind == 1 ? fuzz::value(in) : static_cast<double>(in.u16() % 301);
  const int kind = in.choice(16);
  host::Value packed_value = kind == 0 ? fuzz::value(in) : host::Value(in.rest());
  if (const auto* t = std::get_if<std::string>(&packed_value); t != nullptr && (length_kind == 0 || length_kind == 3)) {
    length = static_cast<double>(t->size()) + (length_kind == 3 ? length_offset : 0);
  }
  params.push_back(length);
  if (kind != 1) params.push_back(std::move(packed_value));  // kind 1: parameter 4 absent
  const auto* packed = params.size() > 3 ? std::get_if<std::string>(&params[3]) : nullptr;
  const std::string expected = model(as_int(params[0]), as_int(params[1]), as_int(params[2]), packed);

  std::optional<host::Value> result;
  try {
    result = runtime.call(&X_SCREEN, params);
  } catch (const host::HostError& e) {
    fuzz::fail(e.what());
  }
  fuzz::check_ledger(runtime);
  fuzz::check(result.has_value(), "X_SCREEN handed nothing back");
  const std::string* image = std::get_if<std::string>(&*result);
  fuzz::check(image != nullptr, "X_SCREEN's result is not a string");
  fuzz::check(image->size() == expected.size(), "the result is not 2 x rows x columns bytes (or empty)");
  fuzz::check(*image == expected, "the result differs from the model");
  const host::CallStats& stats = runtime.last_call_stats();
  fuzz::check(stats.allocations == (expected.empty() ? 0u : 1u), "not exactly one block for a usable image");
  fuzz::check(stats.peak_bytes == expected.size(), "the block is not the image's size");
  return 0;
}
