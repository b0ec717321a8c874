// A Harbour application's printing as a person meets it: the report of
// harbour/tests/cups/report.prg (two lines, a chart print, a closing line,
// @ ... SAY, EJECT), built with hbmk2 and surveyx.hbc, printed under Harbour's
// default printer on a private CUPS server of the test's own whose default
// destination is a raw queue: one job, with the bytes the same program
// writes with SET PRINTER TO report.prn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/cupsd.h"
#include "support/desktop.h"
#include "support/harbour_build.h"
#include "support/window_checks.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A private server whose default destination is a raw queue.
std::string add_default_raw_queue(const PrivateCupsd& server) {
  if (std::string error = server.add_queue("raw"); !error.empty()) return error;
  std::string out;
  if (server.run("lpadmin -d raw", &out) != 0) return "lpadmin -d raw: " + out;
  return "";
}

class HarbourPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why_not;
    if (!harbour_at_hand(why_not)) GTEST_SKIP() << why_not;
    const auto [path, error] = built("harbour/tests/cups/report.prg");
    ASSERT_FALSE(path.empty()) << error;
    program_ = path;
    server_.emplace();
    if (!server_->running()) GTEST_SKIP() << "no private CUPS server: " << server_->skip_reason();
    ASSERT_EQ(add_default_raw_queue(*server_), "");
    // What the program writes with SET PRINTER TO report.prn: the bytes
    // every printer must get.
    ASSERT_EQ(run({"report.prn"}, {"CUPS_SERVER=" + (dir_ / "no-server.sock").string()}), 0) << err();
    expected_ = slurp(dir_ / "report.prn");
    ASSERT_GT(expected_.size(), 1000u) << "two lines, a chart, a line and a form feed";
    ASSERT_NE(expected_.find("End of the report"), std::string::npos);
    ASSERT_NE(expected_.find("          Signed:"), std::string::npos) << "@ ... SAY on the printer";
    ASSERT_EQ(expected_.substr(0, 24), "\nSurvey results, ward 4\n") << "Harbour starts a line with its EOL";
    ASSERT_EQ(expected_.substr(expected_.size() - 2), "\f\r") << "Harbour's EJECT: a form feed, the head back";
  }

  // Starts the program in the scratch folder with `args`.
  ChildProcess& start(const std::vector<std::string>& args, std::vector<std::string> environment) {
    // The null terminal driver: the report needs no screen.
    std::string shell = "cd '" + dir_.path().string() + "' && exec '" + program_.string() + "' //GTNUL";
    for (const std::string& a : args) shell += " '" + a + "'";
    child_.reset();
    child_.emplace(std::vector<std::string>{"/bin/sh", "-c", shell}, environment, dir_ / "out.txt", dir_ / "err.txt");
    return *child_;
  }
  // Runs it to its end; gives its exit status (-1 when it did not end).
  int run(const std::vector<std::string>& args, std::vector<std::string> environment) {
    return start(args, std::move(environment)).wait_for_exit(60s).value_or(-1);
  }
  std::string cups_server() const { return "CUPS_SERVER=" + server_->server(); }
  std::string out() const { return slurp(dir_ / "out.txt"); }
  std::string err() const { return slurp(dir_ / "err.txt"); }

  fs::path program_;
  ScratchDir dir_;
  std::optional<PrivateCupsd> server_;
  std::optional<ChildProcess> child_;
  std::string expected_;
};

// Harbour's default printer is the server's default destination: one job
// of exactly the file's bytes, sent as raw data to the raw queue; the same
// with SET PRINTER TO PRN or LPT1:, cups: and cups:raw, and on a PATH
// without lpr, where Harbour's own default would die of a broken pipe.
TEST_F(HarbourPrint, TheDefaultPrinterGetsTheReportAsOneJob) {
  const fs::path no_lpr = dir_ / "empty-bin";
  fs::create_directories(no_lpr);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {{}, {}},
      {{}, {"PATH=" + no_lpr.string()}},
      {{"PRN"}, {}},
      {{"LPT1:"}, {}},
      {{"cups:"}, {}},
      {{"cups:raw"}, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = c.args.empty() ? std::string("default") + (c.environment.empty() ? "" : ", no lpr")
                                            : c.args[0];
    SCOPED_TRACE(name);
    std::vector<std::string> environment = c.environment;
    environment.push_back(cups_server());
    ASSERT_EQ(run(c.args, environment), 0) << err();
    auto job = server_->wait_for_job("raw", ++n);
    ASSERT_TRUE(job) << err();
    EXPECT_TRUE(job->data == expected_) << "the bytes SET PRINTER TO report.prn gets (" << job->data.size() << " of "
                                        << expected_.size() << ")";
    EXPECT_EQ(job->content_type, "application/vnd.cups-raw");
    EXPECT_EQ(job->title, "report");
    ASSERT_TRUE(server_->wait_until_idle("raw"));
    EXPECT_EQ(server_->jobs_captured("raw"), n) << "one job for the whole report";
    EXPECT_FALSE(fs::exists(dir_ / "printer.prn"));
  }
}

// A program that waits after printing has its job on the queue when the
// printer has idled for the idle time, while it still waits.
TEST_F(HarbourPrint, AnIdlePrinterEndsTheJobWhileTheProgramWaits) {
  ChildProcess& child = start({"-", "WAIT"}, {cups_server(), "SURVEYX_PRINT_IDLE=2"});
  ASSERT_TRUE(wait_for_text(dir_ / "out.txt", "printed", 30s)) << err();
  const auto printed = std::chrono::steady_clock::now();
  // The upper bound leaves a busy machine's cupsd its time to take the
  // job: what it must show is that the job did not wait for the program's
  // end, 30 s after the print.
  auto job = server_->wait_for_job("raw", 1, std::chrono::seconds(20));
  const auto took = std::chrono::steady_clock::now() - printed;
  ASSERT_TRUE(job) << err();
  EXPECT_TRUE(job->data == expected_);
  EXPECT_LT(took, 20s) << "within the idle time (2 s), long before the program ends";
  EXPECT_GE(took, 1500ms) << "not before the printer idled";
  EXPECT_EQ(child.wait_for_exit(0ms), std::nullopt) << "the program still waits in INKEY( 30 )";
}

// A server that stops before the job ends: the whole job (text and chart)
// is kept as surveyx-unsent-N.prn, never over an older one; closing the
// printer raises SURVEYX/5, and standard error names the file and the lp
// command that prints it.
TEST_F(HarbourPrint, AStoppedServerKeepsTheWholeJob) {
  write_file(dir_ / "surveyx-unsent-1.prn", "an older one");
  ChildProcess& child = start({"-", "HOLD"}, {cups_server(), "SURVEYX_PRINT_IDLE=0"});
  ASSERT_TRUE(wait_for_text(dir_ / "out.txt", "printed", 30s)) << err();
  server_->stop();
  write_file(dir_ / "go", "");
  ASSERT_EQ(child.wait_for_exit(60s), std::optional<int>(0)) << err();
  EXPECT_NE(out().find("raised SURVEYX/5"), std::string::npos) << out();
  EXPECT_TRUE(slurp(dir_ / "surveyx-unsent-2.prn") == expected_) << "the whole job";
  EXPECT_EQ(slurp(dir_ / "surveyx-unsent-1.prn"), "an older one");
  EXPECT_NE(err().find("is kept in surveyx-unsent-2.prn; print it later with: lp "), std::string::npos) << err();
  EXPECT_NE(err().find(" surveyx-unsent-2.prn\n"), std::string::npos) << err();
}

// A raw queue on a server that has none of surveyx's filter and MIME files
// prints the job's bytes as they are.
TEST_F(HarbourPrint, ARawQueueWithoutTheProjectsFilesGetsTheBytes) {
  PrivateCupsd bare(false);
  ASSERT_TRUE(bare.running()) << bare.skip_reason();
  ASSERT_EQ(add_default_raw_queue(bare), "");
  ASSERT_EQ(run({}, {"CUPS_SERVER=" + bare.server()}), 0) << err();
  auto job = bare.wait_for_job("raw", 1);
  ASSERT_TRUE(job) << err();
  EXPECT_TRUE(job->data == expected_);
  EXPECT_EQ(err(), "");
}

// SX_PRINTER's language is what a job of plain text goes to a queue with
// a driver as, for the default printer too, which was open already.
TEST_F(HarbourPrint, PlainTextGoesAsTheProgramsPrinterLanguage) {
  const auto [plain, error] = built("harbour/tests/cups/plain.prg");
  ASSERT_FALSE(plain.empty()) << error;
  ASSERT_EQ(server_->add_queue("pdf", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"), "");
  std::string out;
  ASSERT_EQ(server_->run("lpadmin -d pdf", &out), 0) << out;
  const std::string shell = "cd '" + dir_.path().string() + "' && exec '" + plain.string() + "' //GTNUL";
  ChildProcess child({"/bin/sh", "-c", shell}, {cups_server()}, dir_ / "out.txt", dir_ / "err.txt");
  ASSERT_EQ(child.wait_for_exit(60s), std::optional<int>(0)) << err();
  auto job = server_->wait_for_job("pdf", 1);
  ASSERT_TRUE(job) << err();
  EXPECT_EQ(job->content_type, "application/vnd.hp-pcl");
  EXPECT_NE(job->data.find("%PDF-"), std::string::npos) << "the filter printed it";
}

// Without a CUPS server the default printer is printer.prn in the working
// directory, said once on standard error.
TEST_F(HarbourPrint, WithoutAServerTheDefaultPrinterIsPrinterPrn) {
  ASSERT_EQ(run({}, {"CUPS_SERVER=" + (dir_ / "no-server.sock").string()}), 0) << err();
  EXPECT_TRUE(slurp(dir_ / "printer.prn") == expected_);
  const std::string said = err();
  const std::string line = "the printer is printer.prn in the working directory";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line), said.rfind(line)) << "said once: " << said;
}

}  // namespace
