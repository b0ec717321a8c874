// chart_pbm: draws a chart script on surveyx's own screen and writes the
// part a chart print puts on paper as a PBM image, turned a quarter turn
// clockwise as the print turns it, for the converters surveyx is compared
// with (netpbm's pbmtoepson and pbmtolj) in scripts/bench-peers.
//
//   chart_pbm [--adapter NAME] SCRIPT OUT.pbm
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bench/support.h"

namespace {

constexpr const char* usage = "usage: chart_pbm [--adapter vga|ega|cga|mcga|hercules] SCRIPT OUT.pbm\n";

// Writes beside `path` and renames into place, so a failed run leaves no
// half-written picture.
bool write_whole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !written) {
    error = std::strerror(written ? errno : write_errno);
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  gfx::AdapterKind adapter = gfx::AdapterKind::vga;
  if (args.size() >= 2 && args[0] == "--adapter") {
    const auto kind = gfx::parse_adapter(args[1]);
    if (!kind || *kind == gfx::AdapterKind::mda) {
      std::cerr << "chart_pbm: '" << args[1] << "' is not a graphics adapter (vga, ega, cga, mcga, hercules)\n";
      return 2;
    }
    adapter = *kind;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2) {
    std::cerr << usage;
    return 2;
  }
  const runner::Script script = bench::load_script(args[0]);
  bench::BenchMachine machine(adapter);
  machine.run(script);
  if (!machine.display().graphics()) {
    std::cerr << "chart_pbm: " << args[0] << " leaves a text mode on the screen; nothing to print\n";
    return 1;
  }
  std::string error;
  if (!write_whole(args[1], bench::rotated_pbm(machine.display()), error)) {
    std::cerr << "chart_pbm: cannot write '" << args[1] << "': " << error << '\n';
    return 1;
  }
  return 0;
}
