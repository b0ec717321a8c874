// X_REWORD against the rewording as first written (bench/reword_literal.h),
// both called through the host runtime, on texts of 1 KB, 16 KB and 60 KB.
// Two kinds of text: sentences with a " me " every 80 bytes or so, which
// keeps the 60 KB text within the host's string limit once reworded, and a
// dense one with a " me " every 10 bytes (about 1,500 in 16 KB), whose 60 KB
// text would pass the limit. Before it is timed every text is reworded by
// both and by the tests' reference, and the three results must agree.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench/reword_literal.h"
#include "entry/routines.h"
#include "host/runtime.h"
#include "support/reword_reference.h"

namespace {

using host::Value;

// Sentences chosen at random (a fixed sequence) until the text is long
// enough, then cut to the length.
std::string make_text(std::size_t length, bool dense) {
  static constexpr std::array<std::string_view, 6> sparse{{
      "The nurse told me that the ward would be quiet at night. ",
      "Did you get the forms in time for the visit? ",
      "The doctor saw me within the hour and explained everything. ",
      "They asked me about the food, the room and the waiting time. ",
      "If you ask, the staff will help with the forms. ",
      "Nobody gave me a leaflet about the operation beforehand. ",
  }};
  static constexpr std::array<std::string_view, 4> dense_sentences{{
      "help me let me ",
      "you and me ",
      "tell me why you ask me ",
      "the ward ",
  }};
  std::string text;
  uint32_t seed = 2024;
  while (text.size() < length) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t pick = seed >> 16;
    text += dense ? dense_sentences[pick % dense_sentences.size()] : sparse[pick % sparse.size()];
  }
  text.resize(length);
  return text;
}

std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

void reword(benchmark::State& state, host::Runtime::Routine routine, bool dense) {
  const std::string text = make_text(static_cast<std::size_t>(state.range(0)), dense);
  host::Runtime host;
  std::string result;
  try {
    const auto module = host.call(X_REWORD, {Value{text}});
    const auto literal = host.call(X_REWORD_LITERAL, {Value{text}});
    result = std::get<std::string>(*module);
    if (result != std::get<std::string>(*literal) || result != testing_support::reword_reference(text)) {
      state.SkipWithError("X_REWORD and the literal algorithm give different texts");
      return;
    }
  } catch (const host::HostError& e) {
    state.SkipWithError(e.what());
    return;
  }
  for (auto _ : state) {
    auto reworded = host.call(routine, {Value{text}});
    benchmark::DoNotOptimize(reworded);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["replacements"] = static_cast<double>(occurrences(text, " me "));
  state.counters["result_bytes"] = static_cast<double>(result.size());
}

const bool registered = [] {
  for (const bool dense : {false, true}) {
    const std::string kind = dense ? "dense" : "sparse";
    auto* module = benchmark::RegisterBenchmark(("X_REWORD/" + kind).c_str(), reword, X_REWORD, dense);
    auto* literal = benchmark::RegisterBenchmark(("X_REWORD_LITERAL/" + kind).c_str(), reword, X_REWORD_LITERAL, dense);
    for (auto* b : {module, literal}) {
      b->Arg(1024)->Arg(16384);
      if (!dense) b->Arg(61440);
      b->Complexity()->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace
