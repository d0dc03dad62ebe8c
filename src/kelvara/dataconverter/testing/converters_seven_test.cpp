// The cases of the 1.21.2 to newest converters, data versions 4064 to 4763, through the process
// registry, and the checks of their small text rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/converter_cases.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::testing {
namespace {

namespace v = versions;

// Runs the compiled-in case table as one test per case and then calls single rules of the version
// modules directly. Those direct tests use rows of input and expected answer for click events and
// lock names, where the boundary values matter more than a whole conversion.
constexpr std::string_view kCases =
#include "kelvara/dataconverter/testing/cases/converters_seven.cases"
    ;

class ConvertersSeven : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConvertersSeven, ConvertsBothWays) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConvertersSeven, ::testing::ValuesIn(parse_cases(kCases)),
                         [](const auto& info) { return test_name(info.param); });

TEST(ClickEvent, KeepsOnlyWebAddressesOfHttpSchemes) {
  struct Row {
    std::string_view url;
    bool kept;
  };
  // Only the scheme before the first colon decides, without regard to case, so "hTtP:" passes with
  // nothing after it, while "http+s" is another scheme and fails.
  for (const Row& row :
       {Row{"http://x.org", true}, Row{"HTTPS://x.org", true}, Row{"hTtP:", true}, Row{"javascript:alert(1)", false},
        Row{"ftp://x", false}, Row{"no colon", false}, Row{":http", false}, Row{"1http://x", false},
        Row{"ht tp://x", false}, Row{"http+s://x", false}, Row{"", false}})
    EXPECT_EQ(v::v4292::is_allowed_url(row.url), row.kept) << row.url;
}

TEST(ClickEvent, RefusesCommandsWithControlCharactersOrSectionSigns) {
  struct Row {
    std::string_view command;
    bool kept;
  };
  // Accented letters pass; the section sign, 0x7f and the characters below the space do not.
  for (const Row& row :
       {Row{"/say hi", true}, Row{"", true}, Row{"/say \u00e9t\u00e9", true}, Row{"/say \u00a7ared", false},
        Row{"/say\x1f", false}, Row{"/say\x7f", false}, Row{"/say\n", false}})
    EXPECT_EQ(v::v4292::is_allowed_command(row.command), row.kept) << row.command;
}

TEST(ClickEvent, ReadsPageNumbersByTheirTagType) {
  using nbt::NbtValue;
  struct Row {
    NbtValue value;
    std::optional<std::int32_t> page;
  };
  // Text must be a whole decimal number within 32 bits, with an optional sign. Numeric tags are
  // narrowed instead of refused: 0x100000005 keeps its low 32 bits, 5, and fractions are cut
  // toward zero, so -1.5 gives -1.
  const Row rows[] = {
      {NbtValue(std::string("3")), 3},
      {NbtValue(std::string("+7")), 7},
      {NbtValue(std::string("-5")), -5},
      {NbtValue(std::string("2147483647")), 2147483647},
      {NbtValue(std::string("2147483648")), std::nullopt},
      {NbtValue(std::string("-2147483648")), -2147483647 - 1},
      {NbtValue(std::string("99999999999999999999")), std::nullopt},
      {NbtValue(std::string("+")), std::nullopt},
      {NbtValue(std::string("")), std::nullopt},
      {NbtValue(std::string("3 ")), std::nullopt},
      {NbtValue(std::string("0x10")), std::nullopt},
      {NbtValue(std::int8_t{-2}), -2},
      {NbtValue(std::int64_t{0x100000005}), 5},
      {NbtValue(7.9), 7},
      {NbtValue(-1.5F), -1},
      {NbtValue(NbtValue::List{}), std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(v::v4292::page_number(row.value), row.page) << describe(row.value);
}

TEST(LockName, EscapesQuotesAndBackslashesAndReadsThemBack) {
  struct Row {
    std::string_view text;
    std::string_view escaped;
  };
  // In the fourth row the backslash is doubled and the quote gets its own, so two characters
  // become four.
  for (const Row& row :
       {Row{"key", "key"}, Row{R"(a"b)", R"(a\"b)"}, Row{R"(a\b)", R"(a\\b)"}, Row{R"(\")", R"(\\\")"}, Row{"", ""}}) {
    // Each row is checked in both directions.
    EXPECT_EQ(v::v4068::escape_lock(row.text), row.escaped);
    EXPECT_EQ(v::v4068::unescape_lock(row.escaped), row.text);
  }
  // What the escaper never writes is read as written.
  EXPECT_EQ(v::v4068::unescape_lock(R"(a\x\)"), R"(a\x\)");
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
