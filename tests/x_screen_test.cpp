#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "entry/routines.h"
#include "support/harness.h"
#include "support/recording_host.h"

namespace {

using namespace testing_support;

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// The unpacked form of two planes: character and attribute of each cell.
std::string image(const std::string& chars, const std::string& attrs) {
  EXPECT_EQ(chars.size(), attrs.size());
  std::string out;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    out += chars[k];
    out += attrs[k];
  }
  return out;
}

std::string zeros(std::size_t n) { return std::string(n, '\0'); }

class XScreen : public ::testing::Test {
 protected:
  // Calls X_SCREEN and checks its use of memory: one block of exactly the
  // image size, given back, or none for an empty result.
  std::string unpack(Value rows, Value columns, Value length, Value packed) {
    auto result = h.call("X_SCREEN", {rows, columns, length, packed});
    EXPECT_TRUE(result.has_value());
    if (!result) return {};
    const std::string s = std::get<std::string>(*result);
    const host::CallStats& stats = h.machine().host().last_call_stats();
    EXPECT_EQ(stats.allocations, s.empty() ? 0u : 1u);
    EXPECT_EQ(stats.peak_bytes, s.size());
    EXPECT_EQ(h.machine().host().blocks_alive(), 0u);
    return s;
  }
  std::string unpack(int rows, int columns, const std::string& packed) {
    return unpack(N(rows), N(columns), N(static_cast<double>(packed.size())), C(packed));
  }

  Harness h;
};

TEST_F(XScreen, TwoCellsEitherWayRoundAndTheHostSeesFetchesInOrder) {
  const std::string packed = bytes({0x02, 0x41, 0x42, 0xFE, 0x07});
  EXPECT_EQ(unpack(1, 2, packed), bytes({0x41, 0x07, 0x42, 0x07}));
  EXPECT_EQ(unpack(2, 1, packed), bytes({0x41, 0x07, 0x42, 0x07}));

  RecordingHost rec({N(1), N(2), N(5), C(packed)});
  rec.run(&X_SCREEN);
  EXPECT_EQ(rec.log,
            (std::vector<std::string>{"int 1", "int 2", "int 3", "text 4", "text_length 4", "return_bytes 4"}));
}

struct RunCase {
  const char* what;
  int rows, columns;
  std::string packed;
  std::string expect;
};

TEST_F(XScreen, RunKindsPlanesAndDamagedStreams) {
  std::string literal127 = bytes({0x7F});
  std::string chars127;
  for (int k = 1; k <= 127; ++k) chars127 += static_cast<char>(k);
  literal127 += chars127;

  const RunCase cases[] = {
      {"0x80 repeats 128 times", 1, 128, bytes({0x80, 'A'}), image(std::string(128, 'A'), zeros(128))},
      {"0xFF repeats once", 1, 3, bytes({0xFF, 'B'}), image(bytes({'B', 0, 0}), zeros(3))},
      {"0x7F takes the next 127 bytes as they are", 1, 127, literal127, image(chars127, zeros(127))},
      {"count 0 skips its byte", 1, 2, bytes({0x00, 'Z', 0x01, 'Q', 0xFF, 'R'}), image("QR", zeros(2))},
      {"planes follow without a marker, rows in order", 2, 3,
       bytes({0x06, 'F', '-', '-', '|', ' ', ' ', 0x01, 0x1E, 0xFB, 0x17}),
       image("F--|  ", bytes({0x1E, 0x17, 0x17, 0x17, 0x17, 0x17}))},
      {"zero bytes are data like any other", 1, 2, bytes({0x02, 0x00, 0x41, 0xFE, 0x07}), bytes({0x00, 0x07, 0x41, 0x07})},
      {"a stream that covers only the characters", 1, 3, bytes({0x03, 'a', 'b', 'c'}), image("abc", zeros(3))},
      {"a literal cut by the end of the data", 1, 4, bytes({0x7F, 'a', 'b'}), image(bytes({'a', 'b', 0, 0}), zeros(4))},
      {"a repeat whose count byte is the last", 1, 2, bytes({0x02, 'a', 'b', 0xFE}), image("ab", zeros(2))},
      {"a literal past its plane: cut, its bytes still taken", 1, 3,
       bytes({0x05, 'a', 'b', 'c', 'd', 'e', 0xFD, 0x07}), image("abc", bytes({7, 7, 7}))},
      {"a repeat past its plane: cut", 1, 2, bytes({0x80, 'X', 0xFE, 0x07}), image("XX", bytes({7, 7}))},
      {"runs after a full attribute plane start at its first cell", 1, 3,
       bytes({0x03, 'a', 'b', 'c', 0xFD, 0x07, 0x01, 0x1F}), image("abc", bytes({0x1F, 7, 7}))},
      {"a repeat past the attribute plane: cut, then start over", 1, 2,
       bytes({0x02, 'a', 'b', 0x80, 0x07, 0x01, 0x1F}), image("ab", bytes({0x1F, 7}))},
  };
  for (const RunCase& c : cases) {
    EXPECT_EQ(unpack(c.rows, c.columns, c.packed), c.expect) << c.what;
  }
}

TEST_F(XScreen, AWholeTextScreenUnpacksCellForCell) {
  // 25 rows of 80: 2000 cells, 15 runs of 128 and one of 80 in each plane.
  std::string packed;
  for (int k = 0; k < 15; ++k) packed += bytes({0x80, 0xB0});
  packed += bytes({0xB0, 0xB0});  // -80: 80 more cells of the shade character
  for (int k = 0; k < 15; ++k) packed += bytes({0x80, 0x17});
  packed += bytes({0xB0, 0x71});
  const std::string got = unpack(25, 80, packed);
  ASSERT_EQ(got.size(), 4000u);
  for (std::size_t k = 0; k < 2000; ++k) {
    ASSERT_EQ(static_cast<unsigned char>(got[2 * k]), 0xB0) << "cell " << k;
    ASSERT_EQ(static_cast<unsigned char>(got[2 * k + 1]), k < 1920 ? 0x17 : 0x71) << "cell " << k;
  }
}

TEST_F(XScreen, PackedLengthIsCutToTheText) {
  const std::string packed = bytes({0x02, 0x41, 0x42, 0xFE, 0x07});
  struct Case {
    double length;
    std::string expect;
  };
  const Case cases[] = {
      {5, bytes({0x41, 0x07, 0x42, 0x07})},
      {3, bytes({0x41, 0x00, 0x42, 0x00})},  // the attribute run lies past the length
      {0, zeros(4)},
      {-1, zeros(4)},
      {40000, zeros(4)},  // reaches the routine as -25536: nothing to unpack
      {100, bytes({0x41, 0x07, 0x42, 0x07})},
      {32767, bytes({0x41, 0x07, 0x42, 0x07})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unpack(N(1), N(2), N(c.length), C(packed)), c.expect) << "packed length " << c.length;
  }
  // A literal run asking for 127 bytes that the text does not have: the
  // host's terminating zero and whatever follows it are not data.
  EXPECT_EQ(unpack(N(1), N(2), N(300), C(bytes({0x02, 'A', 'B', 0x7F}))), image("AB", zeros(2)));
}

TEST_F(XScreen, SizesOutsideOneTo32767CellsGiveAnEmptyResult) {
  struct Case {
    int rows, columns;
    std::size_t expect_bytes;
  };
  const Case cases[] = {
      {0, 5, 0},     {5, 0, 0},       {-1, 5, 0},         {5, -1, 0},      {200, 200, 0},
      {256, 257, 0},  // low 16 bits 256, but 65,792 cells were asked for
      {128, 256, 0},  // 32,768 cells
      {-2, -3, 12},   {181, 181, 65522}, {1, 32767, 65534}, {32767, 1, 65534},
  };
  for (const Case& c : cases) {
    const std::string got = unpack(N(c.rows), N(c.columns), N(2), C(bytes({0x80, 'x'})));
    ASSERT_EQ(got.size(), c.expect_bytes) << c.rows << " x " << c.columns;
    for (std::size_t k = 0; k < got.size(); ++k) {
      ASSERT_EQ(got[k], k % 2 == 0 && k < 256 ? 'x' : '\0') << c.rows << " x " << c.columns << " byte " << k;
    }
  }
}

TEST_F(XScreen, APackedImageThatIsNotTextUnpacksNothing) {
  for (const Value& v : {U(), N(5), L(true)}) {
    EXPECT_EQ(unpack(N(2), N(3), N(5), v), zeros(12)) << "parameter 4 of kind " << host::type_letter(v);
  }
  EXPECT_EQ(unpack(N(2), N(3), N(5), C("")), zeros(12));
}

TEST_F(XScreen, ArbitraryBytesGiveTheImageSizeAndNothingElse) {
  // Damaged streams of every shape; with the sanitizer build a read or write
  // outside the text or the block fails here.
  std::mt19937 rng(1234);
  for (int round = 0; round < 2000; ++round) {
    const int rows = static_cast<int>(rng() % 6) + 1;
    const int columns = static_cast<int>(rng() % 9) + 1;
    std::string packed(rng() % 64, '\0');
    for (char& b : packed) b = static_cast<char>(rng() % 256);
    const double length = static_cast<double>(rng() % 80) - 8;
    const std::string got = unpack(N(rows), N(columns), N(length), C(packed));
    ASSERT_EQ(got.size(), static_cast<std::size_t>(2 * rows * columns)) << "round " << round;
  }
}

}  // namespace
