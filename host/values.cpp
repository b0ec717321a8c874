#include "host/values.h"

#include <cmath>

namespace host {

int16_t numeric_to_int16(double value) {
  if (!std::isfinite(value)) return 0;
  // fmod keeps the exact low bits of any whole double, however large, and
  // avoids the undefined behaviour of converting an out-of-range double.
  double low = std::fmod(std::trunc(value), 65536.0);
  if (low < 0) low += 65536.0;
  const auto bits = static_cast<uint16_t>(static_cast<uint32_t>(low));
  return static_cast<int16_t>(bits);
}

}  // namespace host
