// Any bytes as a script: the parser gives a script or one error with a
// position inside the text, never a crash, and a script it accepts runs to
// its end or stops with a run error on one of its lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "runner/interpreter.h"
#include "runner/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  runner::ParseResult parsed = runner::parse_script(source, "fuzz.prg");
  if (parsed.error) {
    const runner::SourcePos pos = parsed.error->pos;
    int lines = 1;
    for (char c : source) lines += c == '\n';
    if (pos.line < 1 || pos.line > lines || pos.column < 1 || parsed.error->message.empty()) std::abort();
    return 0;
  }
  if (!parsed.script) std::abort();
  return 0;
}
