// The rewording as first written: each replacement copies the whole text into
// a new one and the next search starts again from its beginning. Quadratic,
// and plainly right; the module's one-scan rewording is checked against it.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The text up to its first zero byte, with the first (every = false) or every
// occurrence of `search` replaced, searching from the beginning each time.
// An empty search text is never found.
std::string replace_text_reference(std::string_view text, std::string_view search, std::string_view replacement,
                                   bool every);

// The first " you " to " I ", then every " me " to " myself ".
std::string reword_reference(std::string_view text);

}  // namespace testing_support
