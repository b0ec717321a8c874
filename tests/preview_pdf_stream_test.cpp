// The PDF stream paints on a thread of its own: the writer is still
// called on the caller's thread alone, and a writer that fails stops the
// PDF there, however many pages are still waiting to be painted.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "preview/print.h"
#include "support/preview_support.h"

namespace {

using namespace testing_support;

std::string report(int pages) {
  std::string data = esc + "E";
  for (int p = 0; p < pages; ++p) {
    for (int line = 0; line < 50; ++line) data += "Branch " + std::to_string(p) + " line " + std::to_string(line) + "\r\n";
    data += "\f";
  }
  return data;
}

TEST(PreviewPdfStream, TheWriterIsCalledOnTheCallersThreadAndAFailureEndsThePdf) {
  const std::string data = report(40);
  struct Case {
    std::size_t fail_after;  // bytes taken before the writer fails; 0: never fails
    bool written;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{20000, false}}) {
    const std::thread::id caller = std::this_thread::get_id();
    std::size_t taken = 0;
    int calls_after_failing = 0;
    bool failed = false;
    bool other_thread = false;
    const preview::PdfPrint print =
        preview::print_pdf(as_bytes(data), preview::Paper::letter, std::nullopt, [&](std::span<const std::uint8_t> b) {
          if (std::this_thread::get_id() != caller) other_thread = true;
          if (failed) ++calls_after_failing;
          taken += b.size();
          if (c.fail_after > 0 && taken > c.fail_after) failed = true;
          return !failed;
        });
    EXPECT_FALSE(other_thread) << c.fail_after;
    EXPECT_EQ(calls_after_failing, 0) << c.fail_after;
    EXPECT_EQ(print.written, c.written) << c.fail_after;
    EXPECT_EQ(print.pages, 40u) << c.fail_after;
    if (c.written) {
      EXPECT_GT(taken, 40u * 1000) << "forty pages of text";
    }
  }
}

}  // namespace
