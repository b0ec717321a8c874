#include <gtest/gtest.h>

#include <string>

#include "support/cli.h"

namespace {

using namespace testing_support;

std::string example(const std::string& name) { return shell_quote(std::string(SURVEYX_SOURCE_DIR) + "/examples/" + name); }

// The bytes of the first character result in a trace.
std::string first_text_result(const std::string& trace) {
  const std::string key = "\"result\":{\"C\":\"";
  const std::size_t at = trace.find(key);
  if (at == std::string::npos) return {};
  std::string out;
  for (std::size_t k = at + key.size(); k + 1 < trace.size() && trace[k] != '"'; k += 2) {
    out += static_cast<char>(std::stoi(trace.substr(k, 2), nullptr, 16));
  }
  return out;
}

TEST(Examples, RewordPrintsTheRewordedTexts) {
  ScratchDir dir;
  CliResult r = run_surveyx(dir, "run " + example("reword.prg"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Would I tell myself what you think of myself ?\n"
            "Give myself a call and let myself know.\n"
            "[ myself myself ] 15\n"
            "Me, me. You and me\n");
}

TEST(Examples, ScreenImageUnpacksTheWholeForm) {
  ScratchDir dir;
  CliResult r = run_surveyx(dir, "run " + example("screen_image.prg") + " --trace t.jsonl");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "packed bytes: 121\nscreen bytes: 640\nnothing unpacked: 640\na7b7c7\n");

  // The form cell by cell: a double-line box, a title row, a single-line
  // separator under it; frame 1Bh, title 1Eh, the rest 1Fh.
  const std::string title = "  Customer survey 1994";
  const std::string got = first_text_result(slurp(dir / "t.jsonl"));
  ASSERT_EQ(got.size(), 640u);
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 40; ++col) {
      const bool edge = col == 0 || col == 39;
      int ch = ' ';
      int attr = row == 1 ? 0x1E : 0x1F;
      if (row == 0 || row == 7) ch = col == 0 ? (row == 0 ? 201 : 200) : col == 39 ? (row == 0 ? 187 : 188) : 205;
      else if (row == 2) ch = col == 0 ? 199 : col == 39 ? 182 : 196;
      else if (edge) ch = 186;
      else if (row == 1 && col - 1 < static_cast<int>(title.size())) ch = static_cast<unsigned char>(title[col - 1]);
      if (row == 0 || row == 2 || row == 7 || edge) attr = 0x1B;
      const std::size_t cell = static_cast<std::size_t>(row * 40 + col);
      ASSERT_EQ(static_cast<unsigned char>(got[2 * cell]), ch) << "row " << row << " column " << col;
      ASSERT_EQ(static_cast<unsigned char>(got[2 * cell + 1]), attr) << "row " << row << " column " << col;
    }
  }
}

}  // namespace
