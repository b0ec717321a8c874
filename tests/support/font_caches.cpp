// The tests' own start, beside GoogleTest's main: the fonts the preview's
// painter loads are given back at the end of the test program, so that the
// sanitizer build's leak check sees only the tests' own memory.
#include <cstdlib>

#include "preview/fonts.h"

namespace {

const bool released_at_exit = std::atexit(preview::release_font_caches) == 0;

}  // namespace
