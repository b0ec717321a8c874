// A print has no limit of pages: each page leaves the interpreter as it
// ends, so that a report of thousands of sheets is read in the memory of
// one. Damage is still an error at its byte, and what was printed before
// it is kept.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/preview_support.h"

namespace {

using namespace testing_support;

// Page k holds the text "page k" on its first line.
std::string numbered_pages(int count) {
  std::string data;
  for (int k = 1; k <= count; ++k) data += "page " + std::to_string(k) + "\r\n\f";
  return data;
}

std::u32string text_of(const preview::Page& page) {
  std::u32string text;
  for (const preview::TextRun& run : page.runs) text += run.text;
  return text;
}

TEST(PreviewLimits, ThousandsOfPagesAreAPrint) {
  const int count = 2500;
  const std::string data = numbered_pages(count);
  for (const auto language : {std::optional(preview::Language::escp), std::optional(preview::Language::pcl),
                              std::optional<preview::Language>()}) {
    SCOPED_TRACE(!language ? "judged" : *language == preview::Language::pcl ? "PCL" : "ESC/P");
    std::vector<std::u32string> seen;
    const preview::Reading r = preview::read_pages(as_bytes(data), language, preview::Paper::a4,
                                                   [&](preview::Page&& page) { seen.push_back(text_of(page)); });
    EXPECT_FALSE(r.error.has_value());
    EXPECT_EQ(r.pages, static_cast<std::size_t>(count));
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(count));
    for (int k : {1, 1000, 1001, count}) {
      std::string want = "page " + std::to_string(k);
      EXPECT_EQ(seen[static_cast<std::size_t>(k - 1)], std::u32string(want.begin(), want.end()));
    }
  }
}

// Each page goes to the sink when its form feed is read, before the
// rest of the data: the sink sees the pages one by one, and the reading
// after a page does not wait for the end.
TEST(PreviewLimits, EachPageLeavesWhenItEnds) {
  const std::string data = numbered_pages(3) + esc + "*b5W" + "ab";
  std::vector<std::size_t> runs_seen;
  const preview::Reading r = preview::read_pages(as_bytes(data), preview::Language::pcl, preview::Paper::a4,
                                                 [&](preview::Page&& page) { runs_seen.push_back(page.runs.size()); });
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->offset, numbered_pages(3).size()) << "the raster row cut short";
  EXPECT_EQ(r.error->message, "ESC *b W raster row cut short: 5 bytes announced, 2 in the data");
  EXPECT_EQ(r.pages, 3u) << "the pages before the damage are kept";
  EXPECT_EQ(runs_seen, (std::vector<std::size_t>{1, 1, 1}));
}

TEST(PreviewLimits, ABrokenStreamKeepsThePagesBeforeItInEitherLanguage) {
  struct Case {
    preview::Language language;
    std::string damage;
  };
  const Case cases[] = {{preview::Language::escp, esc + "K" + count16(10) + "abc"},
                        {preview::Language::pcl, esc + "*b10W" + "abc"}};
  for (const Case& c : cases) {
    const std::string before = numbered_pages(1200);
    const std::string data = before + "open page\r\n" + c.damage;
    const preview::Interpretation r = preview::interpret(as_bytes(data), c.language, preview::Paper::a4);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->offset, before.size() + 11);
    // The pages before it, and the open page with what it had printed.
    ASSERT_EQ(r.pages.size(), 1201u);
    EXPECT_EQ(text_of(r.pages.back()), U"open page");
  }
}

}  // namespace
