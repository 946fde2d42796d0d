// The script's generator gives the standard library's minstd_rand sequence draw for draw, so a
// seed taken from the clock and a generator restored from a save behave as they always did.

#include "base/minstd_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace torvane::base {
namespace {

TEST(MinStdRandom, DrawsTheStandardSequenceFromEverySeed) {
  // Zero and the multiples of the modulus are the seeds a careless modulo would leave stuck at 0.
  const uint64_t seeds[] = {0, 1, 2, 12345, 2147483646, 2147483647, 2147483648, 4294967294, 4294967295,
                            uint64_t{2147483647} * 3};
  for (const uint64_t seed : seeds) {
    SCOPED_TRACE(seed);
    MinStdRandom ours(seed);
    std::minstd_rand standard(static_cast<std::minstd_rand::result_type>(seed));
    for (int draw = 0; draw < 10000; ++draw) ASSERT_EQ(ours(), standard()) << "draw " << draw;
  }
}

TEST(MinStdRandom, StartsAsTheStandardDefaultAndReseeds) {
  MinStdRandom ours;
  std::minstd_rand standard;
  for (int draw = 0; draw < 100; ++draw) ASSERT_EQ(ours(), standard());
  ours.seed(987654321);
  standard.seed(987654321);
  for (int draw = 0; draw < 100; ++draw) ASSERT_EQ(ours(), standard());
}

TEST(MinStdRandom, ACopyReplaysTheSameDraws) {
  MinStdRandom generator(42);
  generator();
  const MinStdRandom kept = generator;
  const uint32_t first = generator();
  const uint32_t second = generator();
  EXPECT_NE(generator, kept);
  MinStdRandom restored = kept;
  EXPECT_EQ(restored, kept);
  EXPECT_EQ(restored(), first);
  EXPECT_EQ(restored(), second);
  EXPECT_EQ(restored, generator);
}

}  // namespace
}  // namespace torvane::base
