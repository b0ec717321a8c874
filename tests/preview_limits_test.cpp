// A print of more sheets than the preview takes is damaged data: the error
// names a byte of the data in either language, also when the sheet one too
// many is the one still open at the end.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pages/feeder.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;

TEST(PreviewLimits, ASheetTooManyIsNamedByTheCommandThatBeganIt) {
  const std::string form_feeds(preview::max_pages, '\f');
  struct Case {
    std::string data;
    std::size_t offset;
  };
  // A thousand sheets, then text on the open one: the text began the
  // sheet one too many. A thousand and one form feeds: the last one.
  const Case cases[] = {{form_feeds + "x", preview::max_pages},
                        {form_feeds + "\r\nx", preview::max_pages + 2},
                        {form_feeds + "\f", preview::max_pages}};
  for (const Case& c : cases) {
    for (const preview::Language language : {preview::Language::escp, preview::Language::pcl}) {
      SCOPED_TRACE(std::to_string(c.data.size()) + " bytes, " + (language == preview::Language::pcl ? "PCL" : "ESC/P"));
      const preview::Interpretation r = preview::interpret(as_bytes(c.data), language, preview::Paper::a4);
      ASSERT_TRUE(r.error.has_value());
      EXPECT_EQ(r.error->message, "more than 1000 pages");
      EXPECT_EQ(r.error->offset, c.offset);
      EXPECT_LT(r.error->offset, c.data.size());
    }
  }
  EXPECT_FALSE(preview::interpret(as_bytes(form_feeds), preview::Language::escp, preview::Paper::a4).error)
      << "a thousand sheets are still a print";
}

TEST(PreviewLimits, TooManyPagesIsReportedInsideTheData) {
  std::string one_page = "\x1b*r0A\x1b*b1W\xff\x1b*rB\x0c";
  std::string data;
  for (std::size_t i = 0; i <= preview::max_pages + 1; ++i) data += one_page;
  for (const auto language : {std::optional<preview::Language>(preview::Language::pcl), std::optional<preview::Language>()}) {
    const preview::Interpretation r = preview::interpret(as_bytes(data), language, preview::Paper::a4);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_NE(r.error->message.find("pages"), std::string::npos) << r.error->message;
    EXPECT_LT(r.error->offset, data.size());
  }
}

}  // namespace
