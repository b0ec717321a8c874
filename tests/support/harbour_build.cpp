#include "support/harbour_build.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

#include "support/cli.h"

namespace testing_support {

bool harbour_at_hand(std::string& why_not) {
#ifdef SURVEYX_HBMK2
  why_not.clear();
  return true;
#else
  why_not = SURVEYX_HARBOUR_SKIP;
  return false;
#endif
}

#ifdef SURVEYX_HBMK2
std::pair<std::filesystem::path, std::string> built(const std::string& source) {
  static std::mutex mutex;
  static std::map<std::string, std::pair<std::filesystem::path, std::string>> done;
  const std::lock_guard lock(mutex);
  if (const auto it = done.find(source); it != done.end()) return it->second;
  const std::string name = std::filesystem::path(source).stem().string();
  static const ScratchDir programs;
  const std::filesystem::path dir = programs / name;
  std::filesystem::create_directories(dir);
  std::filesystem::path program = dir / name;
  std::string command = "SURVEYX_LIBDIR='" SURVEYX_HARBOUR_LIBDIR "/' '" SURVEYX_HBMK2 "' -q0 -w3 -es2 -gtsx -gtnul";
  std::istringstream flags(SURVEYX_HBMK2_LDFLAGS);
  for (std::string f; flags >> f;) command += " -ldflag=" + f;
  command += " '-o" + program.string() + "' '" SURVEYX_SOURCE_DIR "/" + source + "' '" SURVEYX_SOURCE_DIR
             "/surveyx.hbc' > '" + (dir / "build.log").string() + "' 2>&1";
  std::string error;
  if (std::system(command.c_str()) != 0) {
    error = source + " did not build: " + slurp(dir / "build.log");
    program.clear();
  }
  return done[source] = {program, error};
}
#else
std::pair<std::filesystem::path, std::string> built(const std::string&) { return {{}, SURVEYX_HARBOUR_SKIP}; }
#endif

}  // namespace testing_support
