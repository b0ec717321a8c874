// Run by the sanitizer build's tests: each case does one thing that is
// undefined behaviour, which the build must stop at with its report. If
// the build ever stops checking (a flag dropped, a check suppressed), the
// case runs through, prints "not caught" and its test fails.
#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  volatile int big = INT32_MAX;
  volatile double huge = 1e10;
  volatile int16_t narrow = INT16_MAX;
  if (std::strcmp(argv[1], "signed-overflow") == 0) {
    const int sum = big + 1;
    std::printf("not caught: %d\n", sum);
  } else if (std::strcmp(argv[1], "float-to-int") == 0) {
    const int n = static_cast<int>(huge);
    std::printf("not caught: %d\n", n);
  } else if (std::strcmp(argv[1], "16-bit-product") == 0) {
    // The 16-bit arithmetic of the module is formed in int, where it cannot
    // overflow; the product of two such ints widened by hand can.
    const int product = narrow * narrow * narrow;
    std::printf("not caught: %d\n", product);
  } else {
    return 2;
  }
  return 0;
}
