#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host/host.h"
#include "host/runtime.h"

namespace {

using host::Runtime;
using host::Value;

// Routines under test read their parameters into these and hand results back.
int16_t got_int[4];
const char* got_text[4];
int16_t got_flag[4];

void fetch_all() {
  for (int16_t p = 1; p <= 3; ++p) {
    got_int[p] = host_param_int(p);
    got_text[p] = host_param_text(p);
    got_flag[p] = host_param_flag(p);
  }
}

TEST(HostRuntime, IntegerParametersAreLow16BitsOfTheTruncatedValue) {
  struct Case {
    Value v;
    int16_t expect;
  };
  const Case cases[] = {
      {12.0, 12},       {-5.0, -5},          {3.75, 3},          {-3.75, -3},
      {32767.0, 32767}, {32768.0, -32768},   {65536.0, 0},       {65537.9, 1},
      {-32769.0, 32767}, {1e20, static_cast<int16_t>(0)}, {std::nan(""), 0},
      {std::numeric_limits<double>::infinity(), 0}, {std::string("12"), 0}, {true, 0}, {host::Nil{}, 0},
  };
  Runtime rt;
  for (const Case& c : cases) {
    rt.call(&fetch_all, {c.v});
    EXPECT_EQ(got_int[1], c.expect) << "for value of kind " << host::type_letter(c.v);
  }
  // 1e20 = 0x56BC75E2D63100000: its low 16 bits are zero.
  EXPECT_EQ(host::numeric_to_int16(1e20), 0);
  EXPECT_EQ(host::numeric_to_int16(4294967295.0), -1);
}

TEST(HostRuntime, TextAndFlagParametersByKind) {
  Runtime rt;
  rt.call(&fetch_all, {std::string("a\0b", 3), true, 1.0});
  ASSERT_NE(got_text[1], nullptr);
  EXPECT_EQ(std::memcmp(got_text[1], "a\0b\0", 4), 0) << "bytes, inner zero and trailing zero";
  EXPECT_EQ(got_flag[1], 0);
  EXPECT_EQ(got_flag[2], 1);
  EXPECT_EQ(got_text[2], nullptr);
  EXPECT_EQ(got_flag[3], 0) << "a numeric is not a logical";
  EXPECT_EQ(got_text[3], nullptr);

  rt.call(&fetch_all, {});
  EXPECT_EQ(got_int[1], 0);
  EXPECT_EQ(got_text[1], nullptr);
  EXPECT_EQ(got_flag[1], 0);
}

TEST(HostRuntime, TextLengthCountsZeroBytesAndStopsAtTheStringLimit) {
  static uint16_t lengths[4];
  auto fetch_lengths = [] {
    for (int16_t p = 1; p <= 3; ++p) lengths[p] = host_param_text_length(p);
  };
  Runtime rt;
  rt.call(fetch_lengths, {std::string("\0a\0", 3), std::string(), 3.0});
  EXPECT_EQ(lengths[1], 3);
  EXPECT_EQ(lengths[2], 0);
  EXPECT_EQ(lengths[3], 0) << "a numeric is not a text";
  rt.call(fetch_lengths, {std::string(70000, 'x'), true});
  EXPECT_EQ(lengths[1], 65535) << "what a routine may read of a text past the host's limit";
  EXPECT_EQ(lengths[2], 0);
  EXPECT_EQ(lengths[3], 0) << "absent";
}

TEST(HostRuntime, ResultsAreCopiedAtOnce) {
  Runtime rt;
  auto none = rt.call([] {}, {});
  EXPECT_FALSE(none.has_value());

  auto i = rt.call([] { host_return_int(-7); }, {});
  ASSERT_TRUE(i.has_value());
  EXPECT_EQ(std::get<double>(*i), -7.0);

  auto t = rt.call(
      [] {
        char buf[] = "hi\0there";
        host_return_text(buf);
        buf[0] = 'X';  // the host has its own copy already
      },
      {});
  EXPECT_EQ(std::get<std::string>(*t), "hi");

  auto n = rt.call([] { host_return_text(nullptr); }, {});
  EXPECT_EQ(std::get<std::string>(*n), "");

  auto b = rt.call([] { host_return_bytes("a\0b\0", 4); }, {});
  EXPECT_EQ(std::get<std::string>(*b), std::string("a\0b\0", 4));
}

TEST(HostRuntime, BlocksAreZeroFilledAndCounted) {
  Runtime rt;
  rt.call(
      [] {
        auto* p = static_cast<unsigned char*>(host_alloc(300));
        bool zero = true;
        for (int k = 0; k < 300; ++k) zero = zero && p[k] == 0;
        host_return_int(zero ? 1 : 0);
        host_free(p, 300);
      },
      {});
  EXPECT_EQ(rt.last_call_stats().allocations, 1u);
  EXPECT_EQ(rt.last_call_stats().peak_bytes, 300u);
  EXPECT_EQ(rt.blocks_alive(), 0u);
}

TEST(HostRuntime, PeakCountsBlocksAliveAtOnce) {
  Runtime rt;
  rt.call(
      [] {
        void* a = host_alloc(10);
        void* b = host_alloc(20);
        host_free(a, 10);
        void* c = host_alloc(5);
        host_free(b, 20);
        host_free(c, 5);
      },
      {});
  EXPECT_EQ(rt.last_call_stats().allocations, 3u);
  EXPECT_EQ(rt.last_call_stats().peak_blocks, 2u);
  EXPECT_EQ(rt.last_call_stats().peak_bytes, 30u);
}

TEST(HostRuntime, LedgerCatchesMisuse) {
  Runtime rt;
  EXPECT_THROW(rt.call([] { host_free(host_alloc(10), 9); }, {}), host::HostError) << "wrong size";
  EXPECT_THROW(rt.call([] { host_alloc(10); }, {}), host::HostError) << "leak";
  EXPECT_EQ(rt.blocks_alive(), 0u) << "a leaked block is reclaimed";
  EXPECT_THROW(rt.call(
                   [] {
                     void* p = host_alloc(4);
                     host_free(p, 4);
                     host_free(p, 4);
                   },
                   {}),
               host::HostError)
      << "double free";
  try {
    rt.call([] { host_alloc(10); }, {});
    FAIL();
  } catch (const host::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("still alive"), std::string::npos) << e.what();
  }
}

TEST(HostRuntime, MemoryExhaustionEndsTheCallWithTheHostsError) {
  Runtime rt(1000);
  try {
    rt.call(
        [] {
          host_alloc(600);
          host_alloc(600);
          host_return_int(1);  // never reached
        },
        {});
    FAIL() << "host_alloc returned past the limit";
  } catch (const host::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("memory exhausted"), std::string::npos);
  }
  EXPECT_EQ(rt.blocks_alive(), 0u);
  // The runtime serves the next call normally.
  EXPECT_NO_THROW(rt.call([] { host_free(host_alloc(900), 900); }, {}));
}

}  // namespace
