// The cases of the 1.11 to 1.13 converters, data versions 700 to 1451, through the process
// registry.
#include <string_view>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/converter_cases.hpp"

namespace kelvara::dataconverter::testing {
namespace {

constexpr std::string_view kCasesTwo =
#include "kelvara/dataconverter/testing/cases/converters_two.cases"
    ;

class ConvertersTwo : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConvertersTwo, ConvertsBothWays) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConvertersTwo, ::testing::ValuesIn(parse_cases(kCasesTwo)),
                         [](const auto& info) { return test_name(info.param); });

}  // namespace
}  // namespace kelvara::dataconverter::testing
