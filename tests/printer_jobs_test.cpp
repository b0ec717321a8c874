// Where the printer hears that a job ended: when the printer is closed
// (SET PRINTER TO, the end of the run) or has been idle for a while; never
// at a routine call, a chart print included.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos.h"
#include "entry/cfuncz.h"
#include "machine/print_jobs.h"
#include "printers/printer.h"
#include "support/harness.h"
#include "support/printed_chart.h"

namespace {

using namespace testing_support;

TEST(PrinterJobs, RoutineCallsEndNoJob) {
  auto h = chart_drawn_on(gfx::AdapterKind::vga);
  h->printer().clear();
  EXPECT_EQ(h->cfuncz({N(CHART_PRINT), N(0), N(1), C(" ")}), Value(0.0));
  const std::size_t first = h->printer().bytes().size();
  ASSERT_GT(first, 0u);
  h->call("X_REWORD", {C(" you ")});
  EXPECT_EQ(h->cfuncz({N(CHART_PRINT), N(2), N(0), C(" ")}), Value(0.0));
  EXPECT_GT(h->printer().bytes().size(), first);
  EXPECT_TRUE(h->printer().job_ends().empty()) << "two chart prints are one job so far";

  // The end of the run ends it.
  h->machine().end_printer_job();
  EXPECT_EQ(h->printer().job_ends(), std::vector<std::size_t>{h->printer().bytes().size()});
}

TEST(PrinterJobs, AScriptsPrintsAreOneJob) {
  Harness h;
  h.run("CFUNCZ(0, 1)\nCFUNCZ(31, 0, 1, \" \")\nEJECT\nCFUNCZ(31, 0, 1, \" \")\nCFUNCZ(3)\n");
  EXPECT_EQ(h.printer().job_ends(), std::vector<std::size_t>{h.printer().bytes().size()});
}

// A printer whose jobs are counted from any thread.
class CountingPrinter final : public dos::PrinterDevice {
 public:
  dos::WriteResult write(std::span<const uint8_t> bytes) override {
    const std::lock_guard lock(mutex_);
    taken_ += bytes.size();
    return {bytes.size(), 0};
  }
  std::optional<std::string> end_job() override {
    const std::lock_guard lock(mutex_);
    if (taken_ == ended_at_) return std::nullopt;
    ends_.push_back(taken_);
    ended_at_ = taken_;
    return fail_ ? std::optional<std::string>("the queue refused it") : std::nullopt;
  }
  std::vector<std::size_t> ends() const {
    const std::lock_guard lock(mutex_);
    return ends_;
  }
  void set_fail(bool fail) { fail_ = fail; }

 private:
  mutable std::mutex mutex_;
  std::size_t taken_ = 0, ended_at_ = 0;
  std::vector<std::size_t> ends_;
  bool fail_ = false;
};

std::span<const uint8_t> text(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

bool comes_to(const CountingPrinter& p, const std::vector<std::size_t>& ends, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (p.ends() != ends) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The idle time ends a job while the application goes on; output that
// keeps coming keeps the job open; zero never ends one.
TEST(PrintSpooler, AnIdlePrinterEndsItsJob) {
  CountingPrinter printer;
  machine::PrintSpooler spooler(printer, std::chrono::milliseconds(200));
  spooler.write(text("report"));
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    spooler.write(text("."));
  }
  EXPECT_TRUE(printer.ends().empty()) << "output every 60 ms keeps the job open";
  EXPECT_TRUE(comes_to(printer, {11}, std::chrono::milliseconds(2000)));
  spooler.write(text("next"));
  EXPECT_TRUE(comes_to(printer, {11, 15}, std::chrono::milliseconds(2000))) << "the next output is a new job";
  spooler.write(text("!"));
  EXPECT_EQ(spooler.end_job(), std::nullopt);
  EXPECT_EQ(printer.ends(), (std::vector<std::size_t>{11, 15, 16})) << "closing the printer ends the job at once";

  CountingPrinter never;
  machine::PrintSpooler without(never, std::chrono::milliseconds(0));
  without.write(text("x"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(never.ends().empty());
  without.set_idle(std::chrono::milliseconds(50));
  EXPECT_TRUE(comes_to(never, {1}, std::chrono::milliseconds(2000))) << "an idle time set later applies";
}

TEST(PrintSpooler, AJobTheIdleTimeCouldNotSendIsReportedOnce) {
  // Kept for the host to take.
  CountingPrinter kept;
  kept.set_fail(true);
  machine::PrintSpooler spooler(kept, std::chrono::milliseconds(50));
  spooler.write(text("job"));
  ASSERT_TRUE(comes_to(kept, {3}, std::chrono::milliseconds(2000)));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(spooler.take_idle_failures(), std::vector<std::string>{"the queue refused it"});
  EXPECT_TRUE(spooler.take_idle_failures().empty());

  // Or told at once.
  CountingPrinter told;
  told.set_fail(true);
  machine::PrintSpooler reporting(told, std::chrono::milliseconds(50));
  std::mutex mutex;
  std::vector<std::string> heard;
  reporting.set_idle_report([&](const std::string& m) {
    const std::lock_guard lock(mutex);
    heard.push_back(m);
  });
  reporting.write(text("job"));
  ASSERT_TRUE(comes_to(told, {3}, std::chrono::milliseconds(2000)));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(reporting.take_idle_failures().empty());
  const std::lock_guard lock(mutex);
  EXPECT_EQ(heard, std::vector<std::string>{"the queue refused it"});
}

TEST(PrintSpooler, TheIdleTimeIsSecondsFromZeroToADay) {
  EXPECT_EQ(machine::parse_print_idle("5"), std::chrono::milliseconds(5000));
  EXPECT_EQ(machine::parse_print_idle("0.25"), std::chrono::milliseconds(250));
  EXPECT_EQ(machine::parse_print_idle("0"), std::chrono::milliseconds(0));
  for (const char* bad : {"", "-1", "x", "5s", "86401", "nan", "inf"}) {
    EXPECT_EQ(machine::parse_print_idle(bad), std::nullopt) << bad;
  }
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
