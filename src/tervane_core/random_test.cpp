/*
 * Checks that equal seeds give equal sequences, that system draws have the right form and differ,
 * and that an error from `fill` reaches callers of `next_u64` and `hex` with its message intact.
 */
#include "tervane_core/random.hpp"

#include <gtest/gtest.h>

namespace tervane_core {
namespace {

TEST(RandomSource, SeededSourceRepeatsAndSystemSourceVaries) {
  SeededRandom a(7);
  SeededRandom b(7);
  EXPECT_EQ(a.hex(8).value(), b.hex(8).value());
  // Both generators have already drawn eight bytes, so this also compares their advanced state.
  EXPECT_EQ(a.next_u64().value(), b.next_u64().value());

  const std::string first = RandomSource::system().hex(16).value();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, RandomSource::system().hex(16).value());
}

class FailingSource final : public RandomSource {
 public:
  RandomResult<void> fill(std::span<std::byte>) override {
    return std::unexpected(RandomError{"entropy pool closed", std::make_error_code(std::errc::io_error)});
  }
};

TEST(RandomSource, AFailingSourceFailsEachDrawWithItsText) {
  FailingSource source;
  EXPECT_EQ(source.next_u64().error().message, "entropy pool closed");
  EXPECT_EQ(source.hex(4).error().message, "entropy pool closed");
}

}  // namespace
}  // namespace tervane_core
