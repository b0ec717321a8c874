#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "runner/cli.h"
#include "runner/preview_module.h"
#include "window/leak_suppressions.h"

int main(int argc, char** argv) {
  std::atexit(runner::release_preview_fonts);
  std::vector<std::string> args(argv + 1, argv + argc);
  return runner::surveyx_main(args, std::cout, std::cerr);
}
