// The chart commands' rows of the CFUNCZ table: which parameters each one
// fetches, in which order and how.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/cfuncz.h"
#include "entry/routines.h"
#include "support/recording_host.h"

namespace {

using namespace testing_support;

std::vector<std::string> ints(int from, int to) {
  std::vector<std::string> log;
  for (int p = from; p <= to; ++p) log.push_back("int " + std::to_string(p));
  return log;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ChartCommands, FetchTheirParametersInTheOrderOfTheTableAndHandNothingBack) {
  struct Case {
    int code;
    std::vector<std::string> fetches;  // after "int 1", the code itself
  };
  const Case cases[] = {
      {CHART_FRAME, ints(2, 3)},
      {CHART_GRID, ints(2, 2)},
      {CHART_COLUMN_LABEL, {"text 2", "int 3"}},
      {CHART_BOX, ints(2, 6)},
      {CHART_BARS, ints(2, 12) + std::vector<std::string>{"flag 13"}},
      {CHART_SWATCH, ints(2, 4)},
      {CHART_FOR_BOX, ints(2, 3)},
      // The first text is written before the second is fetched.
      {CHART_FOR_ENTRY, {"int 2", "int 3", "text 4", "int 6", "text 5", "int 7"}},
      {CHART_ROW_LABEL, {"int 2", "text 3"}},
  };
  for (const Case& c : cases) {
    RecordingHost rec({host::Value(double(c.code)), 1.0, 2.0, 3.0, std::string("x"), 5.0, 6.0, 7.0, 8.0, 9.0,
                       10.0, 11.0, 12.0, true});
    rec.run(&CFUNCZ);
    EXPECT_EQ(rec.log, std::vector<std::string>{"int 1"} + c.fetches) << "code " << c.code;
  }
}

}  // namespace
