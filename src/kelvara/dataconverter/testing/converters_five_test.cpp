// The cases of the 1.19.3 to 1.20.5 converters, data versions 3209 to 3814, through the process
// registry.
#include <string_view>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/converter_cases.hpp"

namespace kelvara::dataconverter::testing {
namespace {

constexpr std::string_view kCasesFive =
#include "kelvara/dataconverter/testing/cases/converters_five.cases"
    ;

class ConvertersFive : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConvertersFive, ConvertsBothWays) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConvertersFive, ::testing::ValuesIn(parse_cases(kCasesFive)),
                         [](const auto& info) { return test_name(info.param); });

}  // namespace
}  // namespace kelvara::dataconverter::testing
