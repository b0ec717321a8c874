// Where the printer hears that a job ended: after each routine call that
// printed, and at the end of the run; never after a call that printed
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "entry/cfuncz.h"
#include "printers/printer.h"
#include "support/harness.h"
#include "support/printed_chart.h"

namespace {

using namespace testing_support;

TEST(PrinterJobs, EachRoutineCallThatPrintedEndsOneJob) {
  auto h = chart_drawn_on(gfx::AdapterKind::vga);
  h->printer().clear();
  EXPECT_EQ(h->cfuncz({N(CHART_PRINT), N(0), N(1), C(" ")}), Value(0.0));
  const std::size_t first = h->printer().bytes().size();
  ASSERT_GT(first, 0u);
  EXPECT_EQ(h->printer().job_ends(), std::vector<std::size_t>{first});

  // Calls that print nothing end no job.
  h->call("X_REWORD", {C(" you ")});
  h->cfuncz({N(CHART_FRAME)});
  EXPECT_EQ(h->printer().job_ends(), std::vector<std::size_t>{first});

  EXPECT_EQ(h->cfuncz({N(CHART_PRINT), N(2), N(0), C(" ")}), Value(0.0));
  const std::size_t second = h->printer().bytes().size();
  ASSERT_GT(second, first);
  EXPECT_EQ(h->printer().job_ends(), (std::vector<std::size_t>{first, second}));

  // The end of the run has no job left to end.
  h->machine().end_printer_job();
  EXPECT_EQ(h->printer().job_ends(), (std::vector<std::size_t>{first, second}));
}

TEST(PrinterJobs, ScriptPrintsEndTheirJobsAsTheyReturn) {
  Harness h;
  h.run("CFUNCZ(0, 1)\nCFUNCZ(31, 0, 1, \" \")\nCFUNCZ(31, 0, 1, \" \")\nCFUNCZ(3)\n");
  ASSERT_EQ(h.printer().job_ends().size(), 2u);
  EXPECT_EQ(h.printer().job_ends()[1], h.printer().bytes().size());
  EXPECT_EQ(h.printer().job_ends()[0] * 2, h.printer().job_ends()[1]) << "two prints of the same screen";
}

// What went to the printer outside a routine call (a routine the host ended
// in the middle of a print) is a job the end of the run ends.
TEST(PrinterJobs, TheEndOfTheRunEndsWhatIsLeft) {
  Harness h;
  const std::string bytes = "\x1B@tail";
  uint16_t written = 0;
  ASSERT_EQ(dos_write(dos_printer_handle, bytes.data(), static_cast<uint16_t>(bytes.size()), &written), 0);
  EXPECT_TRUE(h.machine().files().printed_since_job_end());
  EXPECT_TRUE(h.printer().job_ends().empty());
  h.machine().end_printer_job();
  EXPECT_EQ(h.printer().job_ends(), std::vector<std::size_t>{bytes.size()});
  EXPECT_FALSE(h.machine().files().printed_since_job_end());
  h.machine().end_printer_job();
  EXPECT_EQ(h.printer().job_ends().size(), 1u) << "nothing printed since: no second job";
}

TEST(PrinterTargets, APathIsAPortAndNoTargetIsAnError) {
  const printers::OpenedPrinter file = printers::open_printer("some/printer.prn");
  ASSERT_NE(file.printer, nullptr) << file.error;
  EXPECT_EQ(file.printer->target(), "some/printer.prn");
  EXPECT_EQ(file.printer->bytes_taken(), 0u) << "nothing is opened before the first write";
  EXPECT_EQ(file.printer->end_job(), std::nullopt) << "a file takes the stream as it comes";

  const printers::OpenedPrinter none = printers::open_printer("");
  EXPECT_EQ(none.printer, nullptr);
  EXPECT_FALSE(none.error.empty());
}

}  // namespace
