// The cases of the 1.9 converters, data versions 99 to 502, through the process registry.
#include <cstdint>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/converter_cases.hpp"

namespace kelvara::dataconverter::testing {
namespace {

// Runs the cases of a text file, compiled in as a string literal, as one parameterized test per
// case, and adds tests for what a row cannot state. The zombie test covers a random result, and
// the last two check the case parser and the data comparison on which the table relies.
constexpr std::string_view kCasesOne =
#include "kelvara/dataconverter/testing/cases/converters_one.cases"
    ;

class ConvertersOne : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConvertersOne, ConvertsBothWays) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConvertersOne, ::testing::ValuesIn(parse_cases(kCasesOne)),
                         [](const auto& info) { return test_name(info.param); });

// A villager zombie without a valid profession gets a random type, so no case row can state it.
TEST(ZombieType, VillagerWithoutValidProfessionGetsAVillagerType) {
  const auto& reg = registry::registry();
  for (std::string_view input : {"{id:\"Zombie\",IsVillager:1b,VillagerProfession:7}", "{id:\"Zombie\",IsVillager:1b}",
                                 "{id:\"Zombie\",IsVillager:1b,VillagerProfession:-1}"}) {
    // The conversion changes this map in place, so each input is parsed afresh.
    auto zombie = parse_data(input);
    ASSERT_TRUE(zombie);
    // Copied before the conversion for the later comparison; the input without the key gives
    // nullopt and skips that check.
    const auto profession = zombie->get("VillagerProfession") ? std::optional(*zombie->get("VillagerProfession")) : std::nullopt;
    registry::convert_forward(reg, reg.entity, *zombie, types::end_point(501), types::end_point(502));
    const auto* type = zombie->get("ZombieType");
    ASSERT_NE(type, nullptr) << input;
    ASSERT_NE(type->get_if<std::int32_t>(), nullptr) << input;
    // The type is random, so only its inclusive range 0 to 5 can be checked.
    EXPECT_GE(*type->get_if<std::int32_t>(), 0);
    EXPECT_LE(*type->get_if<std::int32_t>(), 5);
    EXPECT_FALSE(zombie->has_key("IsVillager"));
    if (profession) {
      EXPECT_TRUE(*zombie->get("VillagerProfession") == *profession);
    }
  }
}

TEST(ConverterCaseFile, ReadsEveryField) {
  auto cases = parse_cases(R"(
# a comment
case: one
type: Entity
from: 99
to: 100
input: {id:"Zombie"}
down_input: {id:"Zombie"}
downgrade: {id:"Zombie"}
loss: unsupported_in_target 0 100 | Items[2] > tag | text with | bars

case: two
bogus: x
)");
  ASSERT_EQ(cases.size(), 2U);
  EXPECT_EQ(cases[0].name, "one");
  EXPECT_EQ(cases[0].to, 100);
  EXPECT_FALSE(cases[0].upgrade);
  ASSERT_EQ(cases[0].losses.size(), 1U);
  // Only the first two bars separate fields, so the message keeps its own bar.
  EXPECT_EQ(cases[0].losses[0], (ExpectedLoss{"unsupported_in_target", false, 100, "Items[2] > tag", "text with | bars"}));
  // An unknown key yields a case with an error, not a missing case.
  EXPECT_FALSE(cases[1].error.empty());
}

TEST(ConverterCaseFile, ComparisonSeesTagTypes) {
  EXPECT_FALSE(*parse_data("{a:1b}") == *parse_data("{a:1}"));
  EXPECT_FALSE(*parse_data("{a:1.0f}") == *parse_data("{a:1.0d}"));
  // Key order in a compound does not count.
  EXPECT_TRUE(*parse_data("{a:[1b,2b],b:\"x\"}") == *parse_data("{b:\"x\",a:[1b,2b]}"));
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
