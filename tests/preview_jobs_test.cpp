// A printer file of several jobs: without --format the language is judged
// again after every form feed, so a dot-matrix print and a page-printer
// print one after the other each come out on their own printer's sheets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/preview_support.h"
#include "support/printed_chart.h"

namespace {

using namespace testing_support;
using preview::Language;
using preview::Paper;
using Bytes = std::vector<std::uint8_t>;
using Picture = std::vector<std::string>;

// The real jobs: the chart of examples/chart.prg on the VGA screen, printed
// by CHART_PRINT in each mode.
struct ChartJobs {
  Bytes escp_once;   // ESC Y, each pass struck once
  Bytes escp_twice;  // ESC Z, each pass struck twice
  Bytes pcl;
};

const ChartJobs& chart_jobs() {
  static const ChartJobs jobs = [] {
    auto h = chart_drawn_on(gfx::AdapterKind::vga);
    return ChartJobs{chart_print(*h, 0, 1), chart_print(*h, 0, 2), chart_print(*h, 2, 0)};
  }();
  return jobs;
}

Bytes joined(const std::vector<const Bytes*>& jobs) {
  Bytes all;
  for (const Bytes* job : jobs) all.insert(all.end(), job->begin(), job->end());
  return all;
}

preview::Interpretation detected(std::span<const std::uint8_t> data) {
  return preview::interpret(data, std::nullopt, Paper::a4);
}

preview::Sheet sheet_of(Language language) {
  return language == Language::pcl ? preview::page_printer_sheet(Paper::a4) : preview::dot_matrix_sheet(Paper::a4);
}

TEST(PrintJobs, EachJobOfAMixedFileGivesThePageItGivesAlone) {
  const ChartJobs& c = chart_jobs();
  struct Case {
    const char* name;
    std::vector<const Bytes*> jobs;
    std::vector<Language> languages;
  };
  const std::vector<Case> cases = {
      {"ESC/P then PCL", {&c.escp_twice, &c.pcl}, {Language::escp, Language::pcl}},
      {"PCL then ESC/P", {&c.pcl, &c.escp_once}, {Language::pcl, Language::escp}},
      {"the print example: ESC/P twice, then PCL",
       {&c.escp_once, &c.escp_twice, &c.pcl},
       {Language::escp, Language::escp, Language::pcl}},
      {"PCL, ESC/P, PCL", {&c.pcl, &c.escp_twice, &c.pcl}, {Language::pcl, Language::escp, Language::pcl}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const preview::Interpretation r = detected(joined(k.jobs));
    ASSERT_FALSE(r.error) << "byte " << r.error->offset << ": " << r.error->message;
    ASSERT_EQ(r.pages.size(), k.jobs.size());
    for (std::size_t i = 0; i < k.jobs.size(); ++i) {
      const preview::Interpretation alone = detected(*k.jobs[i]);
      ASSERT_EQ(alone.pages.size(), 1u);
      EXPECT_EQ(r.pages[i].sheet, sheet_of(k.languages[i])) << "page " << i + 1;
      EXPECT_TRUE(r.pages[i] == alone.pages[0]) << "page " << i + 1 << " differs from its job read alone";
    }
  }
}

TEST(PrintJobs, ErrorsOfALaterJobGiveTheirOffsetInTheWholeFile) {
  const ChartJobs& c = chart_jobs();
  // Cut inside the last raster row of the PCL job.
  const Bytes cut(c.pcl.begin(), c.pcl.end() - 100);
  const preview::Interpretation alone = detected(cut);
  ASSERT_TRUE(alone.error);
  const preview::Interpretation r = detected(joined({&c.escp_twice, &cut}));
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->offset, c.escp_twice.size() + alone.error->offset);
  EXPECT_EQ(r.error->message, alone.error->message);
  ASSERT_EQ(r.pages.size(), 2u) << "the ESC/P page and the PCL page as far as it came";
  EXPECT_TRUE(r.pages[0] == detected(c.escp_twice).pages.at(0));
  EXPECT_TRUE(r.pages[1] == alone.pages.at(0));

  // A language given holds for the whole file: the PCL job read as ESC/P
  // fails at its ESC * t, a density no 8-pin printer has.
  const preview::Interpretation forced = preview::interpret(joined({&c.escp_twice, &c.pcl}), Language::escp, Paper::a4);
  ASSERT_TRUE(forced.error);
  EXPECT_EQ(forced.error->offset, c.escp_twice.size() + 2);
  EXPECT_EQ(forced.error->message, "ESC * 116: bit-image density 116 is not one of an 8-pin printer");
}

TEST(PrintJobs, AFormFeedByteInsideParametersOrImageDataEndsNoJob) {
  // Each 0x0C below is followed by what would start a job in the other
  // language; read as a form feed, it would split the print.
  const std::string pcl_start = esc + "E" + esc + "*t75R" + esc + "*r0A";
  struct Case {
    const char* name;
    std::string data;
    Language language;
  };
  const std::vector<Case> cases = {
      {"ESC/P bit image",
       "\r" + esc + "3" + bytes({24}) + "\n" + esc + "K" + count16(8) + bytes({0x0C, 0x1B}) + "E" + esc + "*b1W" +
           "\n\f",
       Language::escp},
      {"ESC/P line spacing", esc + "3" + bytes({0x0C}) + esc + "&l0O\n" + esc + "K" + count16(1) + bytes({0x80}) + "\f",
       Language::escp},
      {"PCL raster row",
       pcl_start + esc + "*b5W" + bytes({0x0C, 0x0D, 0x1B, '3', 0x18}) + esc + "*b1W" + bytes({0x81}) + esc + "*rB\n\f",
       Language::pcl},
      {"PCL font data", pcl_start + esc + ")s4W" + bytes({0x0C, 0x0D, 0x1B, '@'}) + esc + "*b1W" + bytes({0x81}) + "\f",
       Language::pcl},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const preview::Interpretation r = detected(as_bytes(k.data));
    ASSERT_FALSE(r.error) << r.error->message;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_FALSE(r.pages[0].dots.empty());
    EXPECT_TRUE(r.pages[0] == preview::interpret(as_bytes(k.data), k.language, Paper::a4).pages.at(0));
  }
}

TEST(PrintJobs, PagesOfOnePrinterStayWithItAndItsSettings) {
  const std::string f = esc + "K" + count16(5) + bytes({0xFF, 0x90, 0x90, 0x90, 0x80});
  const Picture f_picture = {"#####", "#....", "#....", "####.", "#....", "#....", "#....", "#...."};
  const std::string pcl_page =
      esc + "E" + esc + "*t75R" + esc + "*r0A" + esc + "*b1W" + bytes({0x80}) + esc + "*rB\n\f";
  struct Case {
    const char* name;
    std::string data;
    std::vector<Language> pages;
  };
  const std::vector<Case> cases = {
      {"line spacing carries over a form feed",
       esc + "3" + bytes({24}) + f + "\f\n" + f + "\f",
       {Language::escp, Language::escp}},
      {"a page of text goes on in PCL", pcl_page + "Page two\r\n\f", {Language::pcl, Language::pcl}},
      {"an ESC/P page with a bold heading",
       esc + "@" + f + "\f" + esc + "EReport" + esc + "F\r\n" + f + "\f",
       {Language::escp, Language::escp}},
      {"a reset and text after ESC/P", esc + "@" + f + "\f" + esc + "EText\f", {Language::escp, Language::pcl}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const preview::Interpretation r = detected(as_bytes(k.data));
    ASSERT_FALSE(r.error) << r.error->message;
    ASSERT_EQ(r.pages.size(), k.pages.size());
    for (std::size_t i = 0; i < k.pages.size(); ++i) EXPECT_EQ(r.pages[i].sheet, sheet_of(k.pages[i])) << i;
  }
  // One line feed of 24/216 inch, 8 pin rows, not the 1/6 inch of a
  // printer just switched on.
  const preview::Interpretation r = detected(as_bytes(cases[0].data));
  EXPECT_EQ(dots_picture(r.pages.at(1)), shifted(f_picture, 0, 8));
}

}  // namespace
