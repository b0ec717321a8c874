// Printing through CUPS: the surveyxtopdf filter run by hand as the
// scheduler runs it, and jobs sent to a private CUPS server of the tests'
// own (tests/support/cupsd.h) through libcups and lp: raw queues get the
// exact bytes, a PDF queue gets the pages the print preview makes, and a
// job that cannot be sent is kept as an unsent file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "support/cli.h"
#include "support/cupsd.h"

#ifdef SURVEYX_HAVE_CUPS
#include <cups/cups.h>

#include "cups/queue.h"
#include "runner/machine.h"
#endif

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Runs a shell command in `dir`, giving its exit status; its standard
// output and error go to .stdout and .stderr there.
int shell(const ScratchDir& dir, const std::string& command) {
  const std::string cmd =
      "cd " + shell_quote(dir.path().string()) + " && { " + command + "; } </dev/null >.stdout 2>.stderr";
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The demo's printer data: the text report, the dot-matrix chart, the
// page-printer chart.
std::string demo_printer_data(const ScratchDir& dir) {
  if (!fs::exists(dir / "demo/printer.prn")) {
    EXPECT_EQ(run_surveyx(dir, "demo -o demo").status, 0);
  }
  return slurp(dir / "demo/printer.prn");
}

// A PDF without the moment it was made, which is all that differs between
// two PDFs of the same pages.
std::string undated(std::string pdf) {
  return std::regex_replace(pdf, std::regex("/CreationDate \\(D:[0-9]+Z?\\)"), "/CreationDate ()");
}

// A binary grey map as pdftoppm -gray writes it.
struct Pgm {
  int width = 0, height = 0;
  std::string pixels;
  int at(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]); }
};

Pgm read_pgm(const std::string& file) {
  Pgm pgm;
  std::smatch m;
  if (!std::regex_search(file, m, std::regex("^P5\\s+([0-9]+)\\s+([0-9]+)\\s+255\\s"))) return pgm;
  const int w = std::stoi(m[1]), h = std::stoi(m[2]);
  const std::size_t start = static_cast<std::size_t>(m.length(0));
  if (file.size() - start < static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return pgm;
  pgm.width = w;
  pgm.height = h;
  pgm.pixels = file.substr(start);
  return pgm;
}

struct PdfFacts {
  int pages = 0;
  std::string size;  // "595.276 x 841.89 pts (A4)"
};

PdfFacts pdf_facts(const ScratchDir& dir, const fs::path& pdf) {
  PdfFacts f;
  if (shell(dir, "pdfinfo " + shell_quote(pdf.string())) != 0) return f;
  const std::string info = slurp(dir / ".stdout");
  std::smatch m;
  if (std::regex_search(info, m, std::regex("Pages: +([0-9]+)"))) f.pages = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Page size: +([^\n]+)"))) f.size = m[1];
  return f;
}

#ifdef SURVEYX_HAVE_CUPS

std::string filter() { return SURVEYX_CUPS_FILTER; }

TEST(CupsFilter, RunByHandGivesThePdfOfThePreview) {
  ScratchDir dir;
  write_file(dir / "printer.prn", demo_printer_data(dir));
  ASSERT_EQ(run_surveyx(dir, "preview printer.prn -o preview.pdf").status, 0);

  // With the data as a file, and on standard input as the scheduler gives it.
  ASSERT_EQ(shell(dir, shell_quote(filter()) + " 1 user title 1 '' printer.prn > file.pdf"), 0) << slurp(dir / ".stderr");
  const std::string preview = undated(slurp(dir / "preview.pdf"));
  ASSERT_EQ(preview.rfind("%PDF", 0), 0u);
  EXPECT_TRUE(undated(slurp(dir / "file.pdf")) == preview) << "the same pages as surveyx preview";
  EXPECT_NE(slurp(dir / ".stderr").find("INFO: surveyxtopdf: 3 pages on A4"), std::string::npos) << slurp(dir / ".stderr");
  ASSERT_EQ(shell(dir, "{ cat printer.prn | " + shell_quote(filter()) + " 7 user title 2 'media=A4' > stdin.pdf; }"), 0);
  EXPECT_TRUE(undated(slurp(dir / "stdin.pdf")) == preview);

  // The paper from the job's options.
  struct Case {
    const char* options;
    const char* size;
  };
  for (const Case& c : {Case{"media=Letter", "(letter)"}, Case{"PageSize=Letter", "(letter)"},
                        Case{"media=na_letter_8.5x11in,tray-1", "(letter)"}, Case{"PageSize=A4 media=Letter", "(letter)"},
                        Case{"media=iso_a4_210x297mm", "(A4)"}, Case{"media=Legal", "(A4)"}}) {
    ASSERT_EQ(shell(dir, shell_quote(filter()) + " 1 user title 1 " + shell_quote(c.options) + " printer.prn > p.pdf"), 0)
        << c.options;
    const PdfFacts facts = pdf_facts(dir, dir / "p.pdf");
    EXPECT_EQ(facts.pages, 3) << c.options;
    EXPECT_NE(facts.size.find(c.size), std::string::npos) << c.options << ": " << facts.size;
  }
  EXPECT_EQ(shell(dir, shell_quote(filter()) + " 1 user title 1 media=Legal printer.prn > p.pdf"), 0);
  EXPECT_NE(slurp(dir / ".stderr").find("INFO: surveyxtopdf: paper size Legal is not known; printing on A4"),
            std::string::npos);
}

// A report of more than a thousand pages (a survey's branches, a page
// each) prints whole through the filter and the preview alike, its lines
// coming back from the PDF as they were printed; damage at its end is
// still reported at its byte, and the queue gets nothing.
TEST(CupsFilter, AReportOfThousandsOfPagesPrintsWhole) {
  ScratchDir dir;
  const int pages = 1200;
  std::string report = "\x1b" "E";
  for (int p = 1; p <= pages; ++p) report += "Branch  " + std::to_string(p) + " line 0 Team 4.12\r\n\f";
  write_file(dir / "report.prn", report);
  ASSERT_EQ(shell(dir, shell_quote(filter()) + " 1 user report 1 media=A4 report.prn > report.pdf"), 0)
      << slurp(dir / ".stderr");
  EXPECT_NE(slurp(dir / ".stderr").find("INFO: surveyxtopdf: 1200 pages on A4"), std::string::npos);
  EXPECT_EQ(pdf_facts(dir, dir / "report.pdf").pages, pages);
  ASSERT_EQ(shell(dir, "pdftotext -f 1199 -l 1199 report.pdf page.txt"), 0);
  EXPECT_EQ(slurp(dir / "page.txt").substr(0, 30), "Branch  1199 line 0 Team 4.12\n");
  ASSERT_EQ(run_surveyx(dir, "preview report.prn -o preview.pdf").status, 0);
  EXPECT_EQ(pdf_facts(dir, dir / "preview.pdf").pages, pages);

  write_file(dir / "broken.prn", report + "\x1b*b9W" + "ab");
  EXPECT_EQ(shell(dir, shell_quote(filter()) + " 1 user report 1 media=A4 broken.prn > broken.pdf"), 1);
  EXPECT_NE(slurp(dir / ".stderr").find("ERROR: surveyxtopdf: byte " + std::to_string(report.size()) +
                                        ": ESC *b W raster row cut short"),
            std::string::npos)
      << slurp(dir / ".stderr");
  EXPECT_EQ(slurp(dir / "broken.pdf"), "") << "nothing half printed";
}

TEST(CupsFilter, FailuresAreErrorLinesAndStatusOne) {
  ScratchDir dir;
  write_file(dir / "cut.prn", std::string("\r\x1b\x33\x18\n\x1bZ\xff\x00\x01\x02", 11));
  struct Case {
    std::string command;
    std::string message;
  };
  const Case cases[] = {
      {"1 user title 1 '' cut.prn", "ERROR: surveyxtopdf: byte 5: "},
      {"1 user title 1 '' /dev/null", "ERROR: surveyxtopdf: the data prints no page"},
      {"1 user title 1 '' missing.prn", "ERROR: surveyxtopdf: cannot read missing.prn: No such file or directory"},
      {"1 user title", "Usage: surveyxtopdf job-id user title copies options [file]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell(dir, shell_quote(filter()) + " " + c.command + " > out.pdf"), 1) << c.command;
    EXPECT_EQ(slurp(dir / ".stderr").rfind(c.message, 0), 0u) << c.command << ": " << slurp(dir / ".stderr");
    EXPECT_EQ(slurp(dir / "out.pdf").size(), 0u) << "no half PDF";
  }
}

// One private server for the whole suite: starting one takes a second.
class Cups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<PrivateCupsd>();
    if (!server_->running()) return;
    setenv("CUPS_SERVER", server_->server().c_str(), 1);
    cupsSetServer(server_->server().c_str());
    for (const auto& [name, ppd, options] :
         {std::tuple<const char*, const char*, const char*>{"raw", "", ""},
          {"pdf", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd",
           "-o PageSize=A4 -o print-scaling-default=none"},
          {"closed", "", ""}}) {
      if (std::string error = server_->add_queue(name, ppd, options); !error.empty()) {
        setup_error_ = error;
        return;
      }
    }
    std::string out;
    if (server_->run("cupsreject closed", &out) != 0 || server_->run("lpadmin -d raw", &out) != 0) setup_error_ = out;
  }
  static void TearDownTestSuite() {
    unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    server_.reset();
  }
  void SetUp() override {
    if (!server_->running()) GTEST_SKIP() << "no private CUPS server: " << server_->skip_reason();
    ASSERT_EQ(setup_error_, "");
  }
  const PrivateCupsd& server() const { return *server_; }

  static std::unique_ptr<PrivateCupsd> server_;
  static std::string setup_error_;
};
std::unique_ptr<PrivateCupsd> Cups::server_;
std::string Cups::setup_error_;

std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST_F(Cups, AQueuePrinterSendsEachJobWhole) {
  const int before = server().jobs_captured("raw");
  ScratchDir dir;
  cupsprint::QueuePrinter printer("raw", "report.prg", dir.path());
  const std::string escp = "\x1b@report\r\n\f";
  const std::string pcl = "\x1b" "E\x1b*t75R\x1b*r0A\x1b*b1W\x80\x1b*rB\n\f";
  printer.write(bytes(escp.substr(0, 3)));
  printer.write(bytes(escp.substr(3)));
  EXPECT_EQ(printer.end_job(), std::nullopt);
  printer.write(bytes(pcl));
  EXPECT_EQ(printer.end_job(), std::nullopt);
  EXPECT_EQ(printer.end_job(), std::nullopt) << "a job end with nothing printed sends nothing";
  EXPECT_EQ(printer.jobs_sent(), 2);

  // A raw queue takes the data as it is, as raw data every server knows.
  auto first = server().wait_for_job("raw", before + 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->data, escp);
  EXPECT_EQ(first->title, "report.prg");
  EXPECT_EQ(first->content_type, "application/vnd.cups-raw");
  auto second = server().wait_for_job("raw", before + 2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->data, pcl);
  EXPECT_EQ(second->content_type, "application/vnd.cups-raw");
  EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing kept: everything was sent";

  // A queue with a driver gets the format the data is in, for the filter.
  const int pdf_before = server().jobs_captured("pdf");
  cupsprint::QueuePrinter to_pdf("pdf", "report.prg", dir.path());
  to_pdf.write(bytes(pcl));
  EXPECT_EQ(to_pdf.end_job(), std::nullopt);
  auto converted = server().wait_for_job("pdf", pdf_before + 1);
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->content_type, "application/vnd.hp-pcl") << "CUPS writes MIME types in lower case";
}

// The format of a job follows its data; a job of plain text is sent as the
// application's printer language.
TEST(CupsFormat, TheDocumentFormatFollowsTheData) {
  struct Case {
    std::string data;
    std::string_view plain_format;
    std::string_view format;
  };
  const std::string chart_pass = "\r\x1b\x33\x18\n\x1bZ\x02\x00\xff\xff";
  const Case cases[] = {
      {"Results\r\nline 2\f", cupsprint::format_escp, cupsprint::format_escp},
      {"Results\r\nline 2\f", cupsprint::format_pcl, cupsprint::format_pcl},
      {"", cupsprint::format_pcl, cupsprint::format_pcl},
      {"Report\r\n" + chart_pass + "\n\f", cupsprint::format_pcl, cupsprint::format_escp},
      {"Report\r\n\x1b" "E\x1b*t75R\x1b*r0A\x1b*rB\n\f", cupsprint::format_escp, cupsprint::format_pcl},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cupsprint::document_format(bytes(c.data), c.plain_format), c.format) << c.data;
  }
}

TEST_F(Cups, JobsThatCannotBeSentAreKeptAndNamed) {
  ScratchDir dir;
  write_file(dir / "surveyx-unsent-1.prn", "an older one");
  struct Case {
    std::string queue;
    std::string server;  // empty: the private one
    int error;
    std::string reason;
  };
  const Case cases[] = {
      {"nosuch", "", 2, "has no queue nosuch"},
      {"closed", "", 13, "the queue does not accept jobs"},
      // Nothing listens on TCP port 1 of the loop-back interface.
      {"raw", "127.0.0.1:1", 111, "cannot reach the print server 127.0.0.1:1: Connection refused"},
  };
  int n = 2;
  for (const Case& c : cases) {
    if (!c.server.empty()) cupsSetServer(c.server.c_str());
    cupsprint::QueuePrinter printer(c.queue, "t.prg", dir.path());
    const std::string job = "\x1b@job for " + c.queue + "\f";
    printer.write(bytes(job));
    const auto message = printer.end_job();
    cupsSetServer(server().server().c_str());
    ASSERT_TRUE(message) << c.queue;
    EXPECT_EQ(printer.last_error(), c.error) << *message;
    EXPECT_NE(message->find(c.reason), std::string::npos) << *message;
    const std::string kept = "surveyx-unsent-" + std::to_string(n) + ".prn";
    EXPECT_NE(message->find("(error " + std::to_string(c.error) + ")"), std::string::npos) << *message;
    EXPECT_NE(message->find(kept), std::string::npos) << *message;
    // A raw queue prints the kept file as it is.
    const std::string print = c.queue == "closed" ? "-o raw" : "-o document-format=application/vnd.surveyx-escp";
    EXPECT_NE(message->find("lp -d " + c.queue + " " + print + " " + (dir.path() / kept).string()), std::string::npos)
        << *message;
    EXPECT_EQ(slurp(dir / kept), job);
    ++n;
  }
  EXPECT_EQ(slurp(dir / "surveyx-unsent-1.prn"), "an older one") << "never overwritten";
}

// A server surveyx was never installed on: a raw queue there prints the
// job's bytes as they are; a queue with a driver refuses data it has no
// filter for, and the job is kept.
TEST_F(Cups, AServerWithoutTheFilterPrintsRawAndKeepsWhatItRefuses) {
  PrivateCupsd bare(false);
  ASSERT_TRUE(bare.running()) << bare.skip_reason();
  ASSERT_EQ(bare.add_queue("raw"), "");
  ASSERT_EQ(bare.add_queue("pdf", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"), "");
  ScratchDir dir;
  cupsSetServer(bare.server().c_str());
  const std::string job = "Report\r\n\r\x1b\x33\x18\n\x1bZ\x02\x00\xff\xff\n\f";
  cupsprint::QueuePrinter raw("raw", "t.prg", dir.path());
  raw.write(bytes(job));
  const auto raw_message = raw.end_job();
  cupsprint::QueuePrinter pdf("pdf", "t.prg", dir.path());
  pdf.write(bytes("\x1b@text\f"));
  const auto message = pdf.end_job();
  cupsSetServer(server().server().c_str());
  EXPECT_EQ(raw_message, std::nullopt);
  auto received = bare.wait_for_job("raw", 1);
  ASSERT_TRUE(received);
  EXPECT_TRUE(received->data == job) << "the job's bytes exactly";
  EXPECT_EQ(received->content_type, "application/vnd.cups-raw");

  ASSERT_TRUE(message);
  EXPECT_EQ(pdf.last_error(), 95) << *message;
  EXPECT_NE(message->find("install surveyx's CUPS filter there, or print the file raw"), std::string::npos) << *message;
  EXPECT_EQ(slurp(dir / "surveyx-unsent-1.prn"), "\x1b@text\f");
  EXPECT_EQ(bare.jobs_captured("pdf"), 0);
}

TEST_F(Cups, LpDetectsPrinterDataAndConvertsItOrSendsItRaw) {
  ScratchDir dir;
  const std::string data = demo_printer_data(dir);
  write_file(dir / "printer.prn", data);
  ASSERT_EQ(run_surveyx(dir, "preview printer.prn -o preview.pdf").status, 0);

  const int pdf_before = server().jobs_captured("pdf");
  std::string out;
  ASSERT_EQ(server().run("lp -d pdf -t demo " + shell_quote((dir / "printer.prn").string()), &out), 0) << out;
  auto converted = server().wait_for_job("pdf", pdf_before + 1);
  ASSERT_TRUE(converted) << "the PDF queue printed nothing";
  EXPECT_EQ(converted->content_type, "application/vnd.surveyx-escp") << "detected without -o or a type";
  // The PDF printer driver puts the PDF into a PJL job for the printer.
  const std::size_t pdf_start = converted->data.find("%PDF-");
  ASSERT_NE(pdf_start, std::string::npos);
  write_file(dir / "queue.pdf", converted->data.substr(pdf_start));
  const PdfFacts queue = pdf_facts(dir, dir / "queue.pdf");
  const PdfFacts preview = pdf_facts(dir, dir / "preview.pdf");
  EXPECT_EQ(queue.pages, 3);
  EXPECT_EQ(queue.pages, preview.pages);
  EXPECT_NE(queue.size.find("(A4)"), std::string::npos) << queue.size;
  // The pictures of the pages match: at 30 dpi, every inked pixel of one
  // has ink within a pixel of it in the other (the driver rounds the A4
  // sheet to whole points, which moves the picture by a fraction of a
  // pixel; the dot-matrix page's grey dots then fall either side of the
  // ink threshold here and there, hence one pixel in ten).
  // The first page is the text report, drawn as text by both.
  ASSERT_EQ(shell(dir, "pdftoppm -r 30 -gray queue.pdf q && pdftoppm -r 30 -gray preview.pdf p"), 0);
  for (int page = 1; page <= 3; ++page) {
    const Pgm q = read_pgm(slurp(dir / ("q-" + std::to_string(page) + ".pgm")));
    const Pgm p = read_pgm(slurp(dir / ("p-" + std::to_string(page) + ".pgm")));
    ASSERT_GT(p.width, 0) << "page " << page;
    ASSERT_LE(std::abs(q.width - p.width), 1) << "page " << page;
    ASSERT_LE(std::abs(q.height - p.height), 1) << "page " << page;
    auto unmatched = [](const Pgm& a, const Pgm& b, std::size_t& ink) {
      std::size_t missing = 0;
      for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
          if (a.at(x, y) >= 128) continue;
          ++ink;
          bool near = false;
          for (int dy = -1; dy <= 1 && !near; ++dy) {
            for (int dx = -1; dx <= 1 && !near; ++dx) {
              const int bx = x + dx, by = y + dy;
              near = bx >= 0 && by >= 0 && bx < b.width && by < b.height && b.at(bx, by) < 128;
            }
          }
          missing += !near;
        }
      }
      return missing;
    };
    std::size_t q_ink = 0, p_ink = 0;
    const std::size_t q_missing = unmatched(q, p, q_ink), p_missing = unmatched(p, q, p_ink);
    // At 30 dpi the report's lines of text ink a few hundred pixels, a
    // chart more than a thousand.
    EXPECT_GT(p_ink, page == 1 ? 200u : 1000u) << "page " << page << (page == 1 ? " has the report" : " has the chart");
    EXPECT_LT(q_missing, q_ink / 10) << "page " << page << ": ink of the queue's page the preview lacks";
    EXPECT_LT(p_missing, p_ink / 10) << "page " << page << ": ink of the preview the queue's page lacks";
  }

  const int raw_before = server().jobs_captured("raw");
  ASSERT_EQ(server().run("lp -d raw -o raw " + shell_quote((dir / "printer.prn").string()), &out), 0) << out;
  auto untouched = server().wait_for_job("raw", raw_before + 1);
  ASSERT_TRUE(untouched);
  EXPECT_EQ(untouched->data, data);
}

// The script of several print jobs: a text page ended by EJECT, a
// dot-matrix and a page-printer chart print, and text the end of the run
// ends.
constexpr const char* jobs_script =
    "CFUNCZ(0)\n"
    "SET PRINTER ON\nSET CONSOLE OFF\n"
    "?? CHR(27) + '@report'\n? 'line 2'\nEJECT\n"
    "r := CFUNCZ(31, 0, 1, ' ')\n"
    "r := CFUNCZ(31, 2, 0, ' ')\n"
    "? 'tail'\n";

TEST_F(Cups, RunSendsItsPrintingAsOneJobAsTheFilePrinterGetsIt) {
  ScratchDir dir;
  write_file(dir / "jobs.prg", jobs_script);
  ASSERT_EQ(run_surveyx(dir, "run jobs.prg --printer file.prn").status, 0);
  const std::string whole = slurp(dir / "file.prn");

  // The text, its EJECT and both chart prints are one job, as a spooler
  // makes of a program's printing from start to end.
  const int before = server().jobs_captured("raw");
  CliResult r = run_surveyx(dir, "run jobs.prg --printer cups:raw");
  ASSERT_EQ(r.status, 0) << r.err;
  auto job = server().wait_for_job("raw", before + 1);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->title, "jobs.prg");
  EXPECT_EQ(job->content_type, "application/vnd.cups-raw");
  EXPECT_TRUE(job->data == whole) << "the job holds exactly the bytes --printer FILE writes";
  ASSERT_TRUE(server().wait_until_idle("raw")) << "the server still holds jobs";
  EXPECT_EQ(server().jobs_captured("raw"), before + 1) << "one CUPS job for the run";

  // SET PRINTER TO ends the job of the printer it leaves; cups: alone is
  // the server's default destination, here the raw queue.
  write_file(dir / "two.prg",
             "SET PRINTER ON\nSET CONSOLE OFF\n?? 'one'\nEJECT\nSET PRINTER TO x.prn\nSET PRINTER TO\n?? 'two'\n");
  ASSERT_EQ(run_surveyx(dir, "run two.prg --printer cups:").status, 0);
  auto one = server().wait_for_job("raw", before + 2);
  auto two = server().wait_for_job("raw", before + 3);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->data, "one\f");
  EXPECT_EQ(two->data, "two");
}

// A job of plain text goes to a queue with a driver as the application's
// printer language: ESC/P unless --printer-language says PCL.
TEST_F(Cups, PlainTextIsSentAsThePrinterLanguage) {
  ScratchDir dir;
  write_file(dir / "plain.prg", "SET PRINTER ON\nSET CONSOLE OFF\n?? 'plain text'\nEJECT\n");
  const int before = server().jobs_captured("pdf");
  ASSERT_EQ(run_surveyx(dir, "run plain.prg --printer cups:pdf").status, 0);
  ASSERT_EQ(run_surveyx(dir, "run plain.prg --printer cups:pdf --printer-language pcl").status, 0);
  auto escp = server().wait_for_job("pdf", before + 1);
  auto pcl = server().wait_for_job("pdf", before + 2);
  ASSERT_TRUE(escp && pcl);
  EXPECT_EQ(escp->content_type, "application/vnd.surveyx-escp");
  EXPECT_EQ(pcl->content_type, "application/vnd.hp-pcl");
}

// A run's printer that has had no output for the idle time ends its job
// while the run goes on (a script waiting for a key, here a machine the
// test holds); the next output is the next job.
TEST_F(Cups, ARunsPrinterEndsItsJobWhenItIdles) {
  runner::MachineOptions options;
  options.printer = "cups:raw";
  options.print_idle = std::chrono::milliseconds(300);
  options.terminal_keys = false;
  options.jobs.title = "idle.prg";
  runner::Machine machine(options);
  const int before = server().jobs_captured("raw");
  machine.script_printer().same_line("report");
  auto job = server().wait_for_job("raw", before + 1, std::chrono::seconds(5));
  ASSERT_TRUE(job) << "the idle time ended the job";
  EXPECT_EQ(job->data, "report");
  EXPECT_EQ(job->title, "idle.prg");
  machine.script_printer().same_line("more");
  EXPECT_TRUE(machine.end_printer_job()) << "closing the printer ends the next one at once";
  auto next = server().wait_for_job("raw", before + 2);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->data, "more");
  EXPECT_EQ(machine.failed_printer_jobs(), 0);
}

TEST_F(Cups, AJobThatCannotBeSentIsKeptWholeAndFailsTheRun) {
  // Two chart prints of an empty chart (402 bytes each) between lines of
  // text: one job, kept whole. The queue takes it at the end of the run,
  // after the prints have returned 0 and left their screens as a printer
  // that took the bytes leaves them.
  const std::string script =
      "SET PRINTER ON\nSET CONSOLE OFF\n?? 'before'\nCFUNCZ(0)\nr := CFUNCZ(31, 0, 1, ' ')\n"
      "SET PRINTER OFF\nSET CONSOLE ON\n? 'result', r\n? SAVESCREEN(23, 0, 23, 79)\n"
      "r := CFUNCZ(31, 0, 1, ' ')\nSET PRINTER ON\nSET CONSOLE OFF\n?? 'after'\n"
      "SET PRINTER OFF\nSET CONSOLE ON\n? 'second', r\n";
  struct Case {
    std::string queue;
    std::string server;  // empty: the private one
    int error;
    std::string reason;
    std::string print;  // how the advice prints the kept file
  };
  const Case cases[] = {
      {"nosuch", "", 2, "has no queue nosuch", "lp -d nosuch -o document-format=application/vnd.surveyx-escp"},
      {"closed", "", 13, "does not accept jobs", "lp -d closed -o raw"},
      {"raw", "127.0.0.1:1", 111, "Connection refused", "lp -d raw -o document-format=application/vnd.surveyx-escp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    ScratchDir dir;
    write_file(dir / "t.prg", script);
    if (!c.server.empty()) setenv("CUPS_SERVER", c.server.c_str(), 1);
    CliResult r = run_surveyx(dir, "run t.prg --printer cups:" + c.queue);
    setenv("CUPS_SERVER", server().server().c_str(), 1);
    EXPECT_EQ(r.status, 1) << "a job that could not be sent fails the run\n" << r.err;
    ASSERT_NE(r.out.find("result 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("second 0\n"), std::string::npos) << r.out;
    std::string row;
    const std::size_t at = r.out.find('\n', r.out.find("result 0\n")) + 1;
    for (std::size_t i = at; i < at + 160 && i < r.out.size(); i += 2) row += r.out[i];
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), std::string(30, ' ') + " 98 % COMPLETE");
    const std::string kept = slurp(dir / "surveyx-unsent-1.prn");
    EXPECT_EQ(kept.size(), 6u + 402u + 402u + 5u) << "the text and both charts";
    EXPECT_EQ(kept.substr(0, 6), "before");
    EXPECT_EQ(kept.substr(kept.size() - 5), "after");
    EXPECT_FALSE(fs::exists(dir / "surveyx-unsent-2.prn"));
    EXPECT_NE(r.err.find("is kept in surveyx-unsent-1.prn; print it later with: " + c.print + " surveyx-unsent-1.prn"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(error " + std::to_string(c.error) + ")"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("surveyx: 0 bytes to the printer (cups:" + c.queue + "); 1 job could not be sent"),
              std::string::npos)
        << r.err;
  }
}

TEST_F(Cups, TheDemoOnAPdfQueueGivesItsPages) {
  ScratchDir dir;
  const int before = server().jobs_captured("pdf");
  CliResult r = run_surveyx(dir, "demo -o d --printer cups:pdf");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("printed on cups:pdf"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "d/printer.prn")) << "the pages went to the queue";
  // The report page, the dot-matrix chart, the page-printer chart: one
  // job of three pages, on A4.
  auto job = server().wait_for_job("pdf", before + 1);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->title, "demo.prg");
  EXPECT_EQ(job->content_type, "application/vnd.surveyx-escp") << "a report that starts with text, ESC/P charts";
  const std::size_t start = job->data.find("%PDF-");
  ASSERT_NE(start, std::string::npos);
  write_file(dir / "job.pdf", job->data.substr(start));
  const PdfFacts facts = pdf_facts(dir, dir / "job.pdf");
  EXPECT_EQ(facts.pages, 3);
  EXPECT_NE(facts.size.find("(A4)"), std::string::npos) << facts.size;
  ASSERT_TRUE(server().wait_until_idle("pdf")) << "the server still holds jobs";
  EXPECT_EQ(server().jobs_captured("pdf"), before + 1) << "one job";
  EXPECT_EQ(run_surveyx(dir, "demo --printer d/x.prn").status, 2) << "the demo's file printer is its own";
}

#else

TEST(Cups, NeedsLibcups) { GTEST_SKIP() << "surveyx was built without libcups (Debian: libcups2-dev)"; }

#endif

}  // namespace
