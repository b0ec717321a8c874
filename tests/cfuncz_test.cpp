#include <gtest/gtest.h>

#include "dos/keyboard.h"
#include "entry/cfuncz.h"
#include "entry/routines.h"
#include "support/harness.h"
#include "support/recording_host.h"

namespace {

using namespace testing_support;

TEST(Cfuncz, CodesWithoutAHandlerFetchNothingAndHandNothingBack) {
  for (int code : {6, 7, 10, 12, 20, 26, 30, 32, 40, 42, 50, 52, 60, 62, 100, -1, -32768, 32767}) {
    RecordingHost rec({N(code), N(1), N(2), N(3), C("x"), N(5)});
    rec.run(&CFUNCZ);
    EXPECT_EQ(rec.log, std::vector<std::string>{"int 1"}) << "code " << code;
  }
}

TEST(Cfuncz, TableHoldsEveryCommandOnceWithResultsOnlyForOpenAndPrint) {
  std::vector<int> codes;
  for (const chart_command_row& row : chart_command_table()) {
    codes.push_back(row.code);
    EXPECT_EQ(row.has_result, row.code == CHART_OPEN || row.code == CHART_PRINT) << row.name;
    EXPECT_EQ(chart_find_command(row.code), &row);
  }
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 4, 5, 11, 21, 22, 23, 24, 25, 31, 41, 51, 61}));
}

TEST(Cfuncz, WaitKeyReturnsAtOnceWhenAKeyWaitsAndLeavesItInTheBuffer) {
  Harness h;
  h.machine().keyboard().type("x");
  auto result = h.cfuncz({N(CHART_WAIT_KEY)});
  EXPECT_FALSE(result.has_value());
  EXPECT_EQ(h.machine().keyboard().take(), 'x');
  EXPECT_EQ(h.machine().keyboard().take(), 0);
}

TEST(Cfuncz, WaitKeyWithNoPossibleKeyEndsTheCall) {
  Harness h;
  EXPECT_THROW(h.cfuncz({N(CHART_WAIT_KEY)}), dos::NoKeyPossible);
  EXPECT_EQ(h.machine().host().blocks_alive(), 0u);
}

// A key source that delivers its key only on the third poll, as a person
// typing a moment later would.
class LateKey final : public dos::KeySource {
 public:
  int polls = 0;
  void poll(std::deque<int>& buffer, int) override {
    if (++polls == 3) buffer.push_back('q');
  }
};

TEST(Cfuncz, WaitKeyPollsUntilAKeyArrivesWithoutTakingIt) {
  Harness h;
  LateKey source;
  h.machine().keyboard().attach(&source);
  h.cfuncz({N(CHART_WAIT_KEY)});
  EXPECT_EQ(source.polls, 3);
  EXPECT_EQ(h.machine().keyboard().take(), 'q');
  h.machine().keyboard().attach(nullptr);
}

}  // namespace
