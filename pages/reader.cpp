#include "pages/reader.h"

namespace preview {
namespace {

std::string counted(std::size_t count, std::string_view unit) {
  return std::to_string(count) + " " + std::string(unit) + (count == 1 ? "" : "s");
}

}  // namespace

void Reader::fail_cut_short(std::size_t at, std::string_view what, std::string_view missing, bool left_in_bytes) {
  fail(at, std::string(what) + " cut short: " + std::string(missing) + ", " +
               (left_in_bytes ? counted(left(), "byte") : std::to_string(left())) + " in the data");
}

void Reader::fail_cut_short_because(std::size_t at, std::string_view what, std::string_view why) {
  if (why.empty()) {
    fail(at, std::string(what) + " cut short at the end of the data");
  } else {
    fail(at, std::string(what) + " cut short: " + std::string(why));
  }
}

std::string Reader::announced(std::size_t count, std::string_view unit) {
  return std::to_string(count) + " " + std::string(unit) + "s announced";
}

std::string Reader::expected(std::size_t count, std::string_view unit) { return counted(count, unit) + " expected"; }

}  // namespace preview
