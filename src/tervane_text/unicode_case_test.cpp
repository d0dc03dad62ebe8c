/*
 * Checks the case conversions and also the two decimal parsers of numbers.hpp. The case tests
 * cover both the ASCII path and the ICU path, and the parser tests are tables in which nullopt
 * marks a text that must be refused.
 */
#include "tervane_text/unicode_case.hpp"

#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "tervane_text/numbers.hpp"

namespace tervane_text {
namespace {

// "STRASSE" and "Straße" keep different lower cases, which case folding would merge into one.
TEST(UnicodeLower, lowers_every_script_without_folding) {
  EXPECT_EQ(unicode_lower("Fast WORLD 1"), "fast world 1");
  EXPECT_EQ(unicode_lower("ÄÖÜ Ελλάδα"), "äöü ελλάδα");
  EXPECT_EQ(unicode_lower("STRASSE"), "strasse");
  EXPECT_EQ(unicode_lower("Straße"), "straße");
  EXPECT_EQ(unicode_lower("a\xff"), "a\xef\xbf\xbd");
}

TEST(UnicodeUpper, RaisesEveryScriptAndMayLengthenACharacter) {
  EXPECT_EQ(unicode_upper("f12 a"), "F12 A");
  EXPECT_EQ(unicode_upper("äöü ελλάδα"), "ÄÖÜ ΕΛΛΆΔΑ");
  EXPECT_EQ(unicode_upper("straße"), "STRASSE");
  // The arrow has no case and must come through unchanged, but as it is not ASCII it sends the
  // whole text through ICU.
  EXPECT_EQ(unicode_upper("→ 7"), "→ 7");
}

TEST(UnsignedDecimal, takes_digits_with_an_optional_plus_and_nothing_else) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  // The largest accepted value is 2^64 - 1; one more must be refused and not wrap round to 0.
  const Case cases[] = {{"0", 0},
                        {"+120", 120},
                        {"18446744073709551615", 18446744073709551615ull},
                        {"18446744073709551616", std::nullopt},
                        {"", std::nullopt},
                        {"+", std::nullopt},
                        {"-1", std::nullopt},
                        {" 1", std::nullopt},
                        {"1 ", std::nullopt},
                        {"1.5", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(unsigned_decimal(c.text), c.value) << c.text;
}

TEST(SignedDecimal, TakesDigitsWithOneOptionalSignAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // The range is uneven: 9223372036854775808 is refused as a positive number but accepted after
  // '-'. The mixed signs fail in different places: "-+1" is stopped in signed_decimal, because
  // unsigned_decimal would accept the "+1" left over, while "+-1" fails in unsigned_decimal, which
  // drops the '+' and then finds no digit.
  const Case cases[] = {{"12", 12},
                        {"+12", 12},
                        {"-1", -1},
                        {"-0", 0},
                        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                        {"9223372036854775808", std::nullopt},
                        {"-9223372036854775809", std::nullopt},
                        {"", std::nullopt},
                        {"+", std::nullopt},
                        {"-", std::nullopt},
                        {"-+1", std::nullopt},
                        {"+-1", std::nullopt},
                        {"--1", std::nullopt},
                        {" 12", std::nullopt},
                        {"1.5", std::nullopt},
                        {"abc", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(signed_decimal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace tervane_text
