// The benchmarks' own main: runs them as Google Benchmark does, then
// prints each target as the ratio of two benchmarks of this run (absolute
// times drift from run to run on a shared machine; ratios measured side by
// side hold). Targets against the peers (netpbm, gnuplot) are measured by
// scripts/bench-peers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

class TargetReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) continue;
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const std::string name = run.run_name.str();
      auto [it, fresh] = seconds_.try_emplace(name, seconds);
      // With repetitions the median stands for the name; without, the
      // fastest run.
      if (run.run_type == Run::RT_Aggregate) it->second = seconds, medians_[name] = true;
      else if (!fresh && !medians_[name] && seconds < it->second) it->second = seconds;
    }
    // Of repeated runs only the median is shown (the JSON file has them
    // all); the fits of the complexity as they come.
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median" || run.aggregate_name == "BigO" ||
          run.aggregate_name == "RMS")
        shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nTargets, as ratios of benchmarks of this run:\n");
    for (const char* density : {"mode0_density1", "mode0_density2", "mode2"}) {
      const std::string print = std::string("CHART_PRINT/vga/chart/") + density;
      at_most(print + " / limit/bitpack_plain/vga", ratio(print, "limit/bitpack_plain/vga"), 2.0);
    }
    for (const char* rows : {"25", "50"}) {
      const std::string copy = std::string("limit/memcpy/") + (rows[0] == '2' ? "4000" : "8000");
      for (const char* run : {"literal/16", "literal/127", "repeat/16", "repeat/128"}) {
        const std::string screen = std::string("X_SCREEN/80x") + rows + "/" + run;
        // Speed is bytes over time, so speed over speed is time over time
        // the other way round.
        at_least("speed of " + screen + " / speed of " + copy, ratio(copy, screen), 0.25);
        const std::string core = std::string("screen_unpack/80x") + rows + "/" + run;
        info("  the unpacking alone, speed of " + core + " / the same", ratio(copy, core));
      }
    }
    // The literal algorithm costs a copy of the whole text for every
    // replacement: the dense text, with as many as the 16 KB text
    // (about 1,500), is where it is held to 50 times; the sentences show it
    // with few.
    at_least("X_REWORD_LITERAL/dense/16384 / X_REWORD/dense/16384",
             ratio("X_REWORD_LITERAL/dense/16384", "X_REWORD/dense/16384"), 50.0);
    info("X_REWORD_LITERAL/sparse/16384 / X_REWORD/sparse/16384",
         ratio("X_REWORD_LITERAL/sparse/16384", "X_REWORD/sparse/16384"));
    for (const char* kind : {"sparse", "dense"}) {
      const std::string k = kind;
      // Linear: the time per byte of the longest text over that of the
      // shortest stays near 1.
      const std::string longest = k == "sparse" ? "61440" : "16384";
      const double length_ratio = k == "sparse" ? 60.0 : 16.0;
      const auto per_byte = ratio("X_REWORD/" + k + "/" + longest, "X_REWORD/" + k + "/1024");
      at_most("X_REWORD/" + k + " time per byte, " + longest + " bytes / 1024 bytes",
              per_byte ? std::optional<double>(*per_byte / length_ratio) : std::nullopt, 1.5);
    }
  }

 private:
  std::optional<double> ratio(const std::string& a, const std::string& b) const {
    const auto x = seconds_.find(a), y = seconds_.find(b);
    if (x == seconds_.end() || y == seconds_.end() || y->second <= 0) return std::nullopt;
    return x->second / y->second;
  }
  void line(const std::string& what, std::optional<double> value, const char* bound, double limit, bool met) {
    if (!value) return;  // one of the two was not run (a filter) or failed
    std::printf("  %-78s %8.2f  (%s %g)  %s\n", what.c_str(), *value, bound, limit, met ? "met" : "MISSED");
  }
  void info(const std::string& what, std::optional<double> value) {
    if (value) std::printf("  %-78s %8.2f  (no target)\n", what.c_str(), *value);
  }
  void at_most(const std::string& what, std::optional<double> value, double limit) {
    line(what, value, "at most", limit, value && *value <= limit);
  }
  void at_least(const std::string& what, std::optional<double> value, double limit) {
    line(what, value, "at least", limit, value && *value >= limit);
  }

  std::map<std::string, double> seconds_;
  std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  // Asked for JSON or CSV on standard output, the library's own reporter
  // writes it, without the targets.
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_format=", 0) == 0) console = arg == "--benchmark_format=console";
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!console) {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
