// The cases of the 1.20.5 to 1.21.2 converters, data versions 3818 to 4061, through the process
// registry.
#include <string_view>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/converter_cases.hpp"

namespace kelvara::dataconverter::testing {
namespace {

constexpr std::string_view kCases =
#include "kelvara/dataconverter/testing/cases/converters_six.cases"
    ;

class ConvertersSix : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConvertersSix, ConvertsBothWays) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConvertersSix, ::testing::ValuesIn(parse_cases(kCases)),
                         [](const auto& info) { return test_name(info.param); });

}  // namespace
}  // namespace kelvara::dataconverter::testing
