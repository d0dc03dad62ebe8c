#include "tervane_core/random.hpp"

#include <gtest/gtest.h>

namespace tervane_core {
namespace {

TEST(RandomSource, SeededSourceRepeatsAndSystemSourceVaries) {
  SeededRandom a(7);
  SeededRandom b(7);
  EXPECT_EQ(a.hex(8), b.hex(8));
  EXPECT_EQ(a.next_u64(), b.next_u64());

  const std::string first = RandomSource::system().hex(16);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, RandomSource::system().hex(16));
}

}  // namespace
}  // namespace tervane_core
