#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/feeder.h"
#include "preview/interpret.h"

namespace {

// A print of more sheets than the preview takes is reported at a byte of
// the data (the last one), never past its end.
TEST(PreviewLimits, TooManyPagesIsReportedInsideTheData) {
  std::string one_page = "\x1b*r0A\x1b*b1W\xff\x1b*rB\x0c";
  std::string data;
  for (std::size_t i = 0; i <= preview::max_pages + 1; ++i) data += one_page;
  const std::vector<std::uint8_t> bytes(data.begin(), data.end());
  for (const auto language : {std::optional<preview::Language>(preview::Language::pcl), std::optional<preview::Language>()}) {
    const preview::Interpretation r = preview::interpret(bytes, language, preview::Paper::a4);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_NE(r.error->message.find("pages"), std::string::npos) << r.error->message;
    EXPECT_LT(r.error->offset, bytes.size());
  }
}

}  // namespace
