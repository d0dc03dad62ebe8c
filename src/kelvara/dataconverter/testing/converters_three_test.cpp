// The cases of the 1.13 to 1.16 converters, data versions 1456 to 2511, through the process
// registry.
#include <string_view>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/converter_cases.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::testing {
namespace {

constexpr std::string_view kCasesThree =
#include "kelvara/dataconverter/testing/cases/converters_three.cases"
    ;

class ConvertersThree : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConvertersThree, ConvertsBothWays) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConvertersThree, ::testing::ValuesIn(parse_cases(kCasesThree)),
                         [](const auto& info) { return test_name(info.param); });

// The case files cannot spell control characters; the command-block quoting is checked here.
TEST(CommandBlockNames, ControlCharactersAreEscapedAsTheGameEscapesThem) {
  EXPECT_EQ(versions::v1488::json_string_literal("\b\t\n\f\r\x01\x1f \"\\ é"),
            R"("\b\t\n\f\r\u0001\u001f \"\\ é")");
}

TEST(LoreLines, LineAndParagraphSeparatorsAreEscaped) {
  EXPECT_EQ(versions::v1803::html_safe_json_literal("a\xE2\x80\xA8" "b\xE2\x80\xA9\x01"), R"("a\u2028b\u2029\u0001")");
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
