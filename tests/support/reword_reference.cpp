#include "support/reword_reference.h"

namespace testing_support {

std::string replace_text_reference(std::string_view text, std::string_view search, std::string_view replacement,
                                   bool every) {
  std::string current(text.substr(0, text.find('\0')));
  if (search.empty()) return current;
  std::size_t at = current.find(search);
  while (at != std::string::npos) {
    current = current.substr(0, at) + std::string(replacement) + current.substr(at + search.size());
    if (!every) break;
    at = current.find(search);
  }
  return current;
}

std::string reword_reference(std::string_view text) {
  return replace_text_reference(replace_text_reference(text, " you ", " I ", false), " me ", " myself ", true);
}

}  // namespace testing_support
