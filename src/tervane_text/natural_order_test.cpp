/*
 * Runs natural_compare over a table of text pairs, each with the ordering it must give in the
 * direction listed.
 */
#include "tervane_text/natural_order.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tervane_text {
namespace {

TEST(NaturalCompare, OrdersNumbersByValueAndLettersWithoutCase) {
  struct Case {
    std::string a;
    std::string b;
    std::weak_ordering order;
  };
  // In "1.9" against "1.20.1" the leading "1." ties and 9 < 20 decides. In "b1" against "A2" the
  // letters decide before the digits are reached. The pair ending in 615 and 614 shows that the
  // largest 64-bit value still counts in full.
  const Case cases[] = {
      {"1.9", "1.20.1", std::weak_ordering::less},
      {"a2", "a10", std::weak_ordering::less},
      {"a", "a1", std::weak_ordering::less},
      {"ABC", "abc", std::weak_ordering::equivalent},
      {"Adventure", "adventure", std::weak_ordering::equivalent},
      {"a01", "a1", std::weak_ordering::equivalent},
      {"b1", "A2", std::weak_ordering::greater},
      {"ÄPFEL", "äpfel", std::weak_ordering::equivalent},
      {"", "", std::weak_ordering::equivalent},
      {"", "a", std::weak_ordering::less},
      // A run past 64 bits counts as 0.
      {"x" + std::string(25, '9'), "x1", std::weak_ordering::less},
      {"x18446744073709551615", "x18446744073709551614", std::weak_ordering::greater},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(natural_compare(c.a, c.b), c.order) << c.a << " vs " << c.b;
  }
}

}  // namespace
}  // namespace tervane_text
