/*
 * Chains two value-returning steps and one void step through the macros, checking that the first
 * failure ends the function with its `int` error converted to `Wider`, and that move-only values
 * pass through.
 */
#include "tervane_runtime/try.hpp"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

struct Wider {
  // Must stay implicit: the macros return `std::unexpected<int>` from a function whose error type
  // is `Wider`.
  Wider(int code) : text("code " + std::to_string(code)) {}  // NOLINT(google-explicit-constructor)
  std::string text;
};

std::expected<std::unique_ptr<int>, int> make(int value) {
  if (value < 0) return std::unexpected(value);
  return std::make_unique<int>(value);
}

std::expected<void, int> check(int value) {
  if (value == 0) return std::unexpected(7);
  return {};
}

std::expected<int, Wider> sum(int a, int b) {
  TERVANE_TRY(auto first, make(a));
  TERVANE_TRY(const auto second, make(b));
  TERVANE_TRY_VOID(check(*first + *second));
  return *first + *second;
}

TEST(Try, returns_the_first_error_converted_and_moves_values_through) {
  EXPECT_EQ(sum(2, 3).value(), 5);
  EXPECT_EQ(sum(-4, 3).error().text, "code -4");
  EXPECT_EQ(sum(2, -5).error().text, "code -5");
  // Both zeros pass `make`; their sum 0 then fails `check` with 7.
  EXPECT_EQ(sum(0, 0).error().text, "code 7");
}

}  // namespace
}  // namespace tervane_runtime
