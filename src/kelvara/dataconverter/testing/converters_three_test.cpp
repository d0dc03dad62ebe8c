// The cases of the 1.13 to 1.16 converters, data versions 1456 to 2511, through the process
// registry.
#include <string_view>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/converter_cases.hpp"

namespace kelvara::dataconverter::testing {
namespace {

constexpr std::string_view kCases =
#include "kelvara/dataconverter/testing/cases/converters_three.cases"
    ;

class ConvertersThree : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConvertersThree, ConvertsBothWays) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConvertersThree, ::testing::ValuesIn(parse_cases(kCases)),
                         [](const auto& info) { return test_name(info.param); });

}  // namespace
}  // namespace kelvara::dataconverter::testing
