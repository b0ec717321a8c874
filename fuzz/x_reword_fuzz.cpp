// X_REWORD with any text (zero bytes included) or a parameter of another
// kind: the result equals the rewording done literally, one copy a
// replacement and each search from the beginning
// (tests/support/reword_reference.h); at most one block is alive at a time,
// none after the call, and none is taken when nothing is replaced.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_values.h"
#include "entry/routines.h"
#include "host/runtime.h"
#include "support/reword_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static host::Runtime runtime;
  fuzz::Reader in(data, size);
  std::vector<host::Value> params;
  std::string text;  // what the routine should see: "" for another kind
  switch (in.choice(32)) {
    case 0: break;  // absent
    case 1: params.emplace_back(host::Nil{}); break;
    case 2: params.emplace_back(fuzz::number(in)); break;
    case 3: params.emplace_back(in.flag()); break;
    default:
      text = in.rest();
      params.emplace_back(text);
      break;
  }
  const std::string expected = testing_support::reword_reference(text);
  const std::string unchanged = text.substr(0, text.find('\0'));

  std::optional<host::Value> result;
  try {
    result = runtime.call(&X_REWORD, params);
  } catch (const host::HostError& e) {
    fuzz::fail(e.what());
  }
  fuzz::check_ledger(runtime);
  fuzz::check(result.has_value(), "X_REWORD handed nothing back");
  const std::string* got = std::get_if<std::string>(&*result);
  fuzz::check(got != nullptr, "X_REWORD's result is not a string");
  fuzz::check(*got == expected, "the rewording differs from the literal one");
  const host::CallStats& stats = runtime.last_call_stats();
  fuzz::check(stats.peak_blocks <= 1, "more than one block alive at once");
  // Each replacement changes the length, so an unchanged text means that
  // nothing was found.
  if (expected == unchanged) fuzz::check(stats.allocations == 0, "a block taken although nothing was replaced");
  // The block holds the result and its zero, and at most the 2 bytes that
  // a replaced " you " gives back.
  else fuzz::check(stats.peak_bytes <= expected.size() + 3, "a block larger than the result needs");
  return 0;
}
