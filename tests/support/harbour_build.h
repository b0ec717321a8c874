// Harbour programs of the project built with hbmk2 against this build's
// libraries (harbour/CMakeLists.txt tells the tests where hbmk2 is), for
// the tests that run them as a person would.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace testing_support {

// Whether this build has a Harbour install to build with; why not, when not.
bool harbour_at_hand(std::string& why_not);

// Builds `source` (relative to the project's root) with -gtsx (and GTNUL
// beside it, and Harbour's GTTRM with GTSX) once a test process, in a
// folder of the process's own (ctest runs the tests as processes side by
// side); gives the path of the program, or an empty path and why not.
std::pair<std::filesystem::path, std::string> built(const std::string& source);

}  // namespace testing_support
