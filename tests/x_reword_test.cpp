#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "support/harness.h"
#include "support/reword_reference.h"
#include "text/x_reword.h"

namespace {

using namespace testing_support;

class XReword : public ::testing::Test {
 protected:
  std::string reword(Value text) {
    auto result = h.call("X_REWORD", {std::move(text)});
    EXPECT_TRUE(result.has_value());
    EXPECT_EQ(h.machine().host().blocks_alive(), 0u);
    return result ? std::get<std::string>(*result) : std::string();
  }
  const host::CallStats& stats() { return h.machine().host().last_call_stats(); }

  Harness h;
};

TEST_F(XReword, Examples) {
  struct Case {
    std::string text, expect;
    std::size_t blocks;
  };
  const Case cases[] = {
      {"", "", 0},
      {"nothing to change here", "nothing to change here", 0},
      {" me me ", " myself myself ", 1},
      {"Would you tell me what you think of me ?", "Would I tell myself what you think of myself ?", 1},
      {" you you ", " I you ", 1},
      {" you me ", " I myself ", 1},
      {" me you me ", " myself I myself ", 1},
      {"me you", "me you", 0},  // no blank on the outer sides
      {" Me, me. YOU you", " Me, me. YOU you", 0},
      {" myself me ", " myself myself ", 1},
      {" me  me ", " myself  myself ", 1},
      {"a me b", "a myself b", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reword(C(c.text)), c.expect) << '"' << c.text << '"';
    EXPECT_EQ(stats().allocations, c.blocks) << '"' << c.text << '"';
  }
  EXPECT_EQ(std::string(" me me ").size(), 7u);
  EXPECT_EQ(reword(C(" me me ")).size(), 15u);
}

TEST_F(XReword, ATextThatIsNotCharacterCountsAsEmpty) {
  for (const Value& v : {U(), N(12), L(true)}) {
    EXPECT_EQ(reword(v), "") << host::type_letter(v);
    EXPECT_EQ(stats().allocations, 0u);
  }
  EXPECT_EQ(h.call("X_REWORD", {})->index(), 2u) << "absent parameter: a character result";
}

TEST_F(XReword, TheTextEndsAtItsFirstZeroByte) {
  EXPECT_EQ(reword(C(std::string("a me \0 me ", 10))), "a myself ");
}

// Texts made of the pieces the search texts are made of, so that near
// misses, shared blanks and chains of occurrences are common.
std::string generated_text(std::mt19937& rng, std::size_t pieces) {
  static const char* const kPieces[] = {"me", "you", " ", " ", " ", "m", "e", "y", "o", "u", "I", "x", "Me", "myself"};
  std::string s;
  for (std::size_t k = 0; k < pieces; ++k) s += kPieces[rng() % std::size(kPieces)];
  return s;
}

TEST_F(XReword, AgreesWithTheTextByTextRewordingAndTakesOneBlockAtMost) {
  std::mt19937 rng(20240611);
  std::vector<std::string> texts = {"", " ", "me", " me", "me ", " me ", " you "};
  for (int k = 0; k < 3000; ++k) texts.push_back(generated_text(rng, rng() % 40));
  for (int k = 0; k < 20; ++k) texts.push_back(generated_text(rng, 2000 + rng() % 3000));
  for (const std::string& text : texts) {
    const std::string expect = reword_reference(text);
    ASSERT_EQ(reword(C(text)), expect) << '"' << text << '"';
    // The one block holds the " me " result (the " you " step shortens it
    // where it stands), or the " you " result when there was no " me ".
    const std::string me_done = replace_text_reference(text, " me ", " myself ", true);
    const std::string you_done = replace_text_reference(text, " you ", " I ", false);
    const std::size_t block = me_done != text ? me_done.size() + 1 : you_done != text ? you_done.size() + 1 : 0;
    ASSERT_EQ(stats().allocations, block == 0 ? 0u : 1u) << '"' << text << '"';
    ASSERT_EQ(stats().peak_bytes, block) << '"' << text << '"';
  }
}

TEST_F(XReword, LongResultsComeBackWholeAndTheirBlockGoesBack) {
  // Blocks of 32,768 bytes and more: their 16-bit size reads as negative.
  std::string text = " me you " + std::string(40000, 'x') + " me";
  const std::string got = reword(C(text));
  EXPECT_EQ(got, " myself I " + std::string(40000, 'x') + " me");
  EXPECT_EQ(stats().peak_bytes, 40016u) << "the \" me \" result and its zero";

  // A chain of shared blanks: every " me" followed by a blank is replaced.
  std::string chain;
  for (int k = 0; k < 9000; ++k) chain += " me";
  chain += ' ';
  std::string expect;
  for (int k = 0; k < 9000; ++k) expect += " myself";
  expect += ' ';
  EXPECT_EQ(reword(C(chain)), expect);
  EXPECT_EQ(stats().allocations, 1u);
}

TEST_F(XReword, AResultPastTheStringLimitEndsWithTheHostsError) {
  // The longest result is 65,534 bytes: with its terminating zero it fills a
  // block of 65,535, the most a 16-bit size can ask for.
  EXPECT_EQ(reword(C(" me " + std::string(65526, 'x'))).size(), 65534u);
  for (std::size_t pad : {65527u, 65531u}) {
    try {
      h.call("X_REWORD", {C(" me " + std::string(pad, 'x'))});
      FAIL() << "a result of " << pad + 8 << " bytes came back";
    } catch (const host::HostError& e) {
      EXPECT_NE(std::string(e.what()).find("string overflow"), std::string::npos) << e.what();
    }
    EXPECT_EQ(h.machine().host().blocks_alive(), 0u);
  }
  std::string chain;
  for (int k = 0; k < 9400; ++k) chain += " me";  // 28,200 bytes, 65,800 when reworded
  EXPECT_THROW(h.call("X_REWORD", {C(chain + " ")}), host::HostError);
  // The next call starts with a clean working buffer.
  EXPECT_EQ(reword(C(" you ")), " I ");
}

// replace_text on its own, for pairs other than the rewording's.
struct ReplaceCall {
  std::string text, search, replacement;
  bool every = false;
  std::string result;
};
ReplaceCall* active_call = nullptr;

void call_replace_text() {
  const ReplaceCall& c = *active_call;
  active_call->result =
      replace_text(c.text.c_str(), c.search.c_str(), c.replacement.c_str(), static_cast<uint8_t>(c.every ? 7 : 0));
  release_work_buffer();
}

struct Pair {
  const char* search;
  const char* replacement;
  bool one_scan;  // the next search can go on past each replacement
};

TEST(ReplaceText, AgreesWithTheTextByTextReplacingForOtherPairs) {
  const Pair pairs[] = {
      {" me ", " myself ", true}, {" you ", " I ", true}, {"aba", "c", true}, {"x", "yy", true},
      {"aa", "a", true},          {"ab", "", false},      {"ab", "b", false}, {"ab", "ba", false},
      {"ba", "a", false},         {"abc", "ab", false},
  };
  host::Runtime rt;
  std::mt19937 rng(77);
  static const char kLetters[] = "abcxy ";
  for (const Pair& pair : pairs) {
    for (int round = 0; round < 400; ++round) {
      ReplaceCall c;
      const std::size_t length = rng() % 30;
      for (std::size_t k = 0; k < length; ++k) c.text += kLetters[rng() % (rng() % 2 ? 3 : 6)];
      c.search = pair.search;
      c.replacement = pair.replacement;
      c.every = round % 4 != 0;
      active_call = &c;
      rt.call(&call_replace_text, {});
      ASSERT_EQ(c.result, replace_text_reference(c.text, c.search, c.replacement, c.every))
          << '"' << c.text << "\" \"" << pair.search << "\" -> \"" << pair.replacement << '"';
      if (pair.one_scan || !c.every) {
        ASSERT_LE(rt.last_call_stats().allocations, 1u) << c.text;
      }
    }
  }
}

TEST(ReplaceText, EdgeCasesOfThePair) {
  host::Runtime rt;
  const ReplaceCall cases[] = {
      {"abc", "", "x", true, "abc"},             // an empty search text is never found
      {"aXa", "a", "aa", true, "aaXaa"},         // a replacement holding the search text: each once
      {"", "a", "b", true, ""},
      {"aaaa", "aa", "a", true, "a"},
      {"ab", "ab", "ab", false, "ab"},
  };
  for (const ReplaceCall& expect : cases) {
    ReplaceCall c = expect;
    c.result.clear();
    active_call = &c;
    rt.call(&call_replace_text, {});
    EXPECT_EQ(c.result, expect.result) << '"' << expect.text << "\" \"" << expect.search << '"';
  }
}

}  // namespace
