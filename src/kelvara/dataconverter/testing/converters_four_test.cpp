// The cases of the 1.16 to 1.19 converters, data versions 2514 to 3204, through the process
// registry.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/converter_cases.hpp"

namespace kelvara::dataconverter::testing {
namespace {

constexpr std::string_view kCasesFour =
#include "kelvara/dataconverter/testing/cases/converters_four.cases"
    ;

class ConvertersFour : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConvertersFour, ConvertsBothWays) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConvertersFour, ::testing::ValuesIn(parse_cases(kCasesFour)),
                         [](const auto& info) { return test_name(info.param); });

using Sides = std::array<std::string, 4>;  // east, west, north, south
constexpr std::array<std::string_view, 4> kSideKeys = {"east", "west", "north", "south"};

nbt::NbtMap wire(const Sides& sides) {
  nbt::NbtMap properties;
  for (std::size_t i = 0; i < 4; ++i) properties.set_string(kSideKeys[i], sides[i]);
  nbt::NbtMap state;
  state.set_string("Name", "minecraft:redstone_wire");
  state.set_map("Properties", std::move(properties));
  return state;
}

Sides sides_of(const nbt::NbtMap& state) {
  Sides sides;
  for (std::size_t i = 0; i < 4; ++i) sides[i] = std::string(*state.get_map("Properties")->get_string(kSideKeys[i]));
  return sides;
}

Sides upgraded(const Sides& sides) {
  auto state = wire(sides);
  registry::convert_forward(registry::registry(), registry::registry().block_state, state, types::end_point(2530),
                            types::end_point(2531));
  return sides_of(state);
}

// Every one of the 81 older states goes up; its new state comes back to itself when nothing else
// led there, and otherwise to a state that goes up to the same one, with one report.
TEST(RedstoneWire, AllEightyOneSideCombinationsGoUpAndBack) {
  const std::array<std::string, 3> values = {"none", "side", "up"};
  std::map<Sides, std::vector<Sides>> preimages;
  for (const auto& e : values)
    for (const auto& w : values)
      for (const auto& n : values)
        for (const auto& s : values) preimages[upgraded({e, w, n, s})].push_back({e, w, n, s});
  EXPECT_EQ(preimages.size(), 72U);
  std::size_t shared = 0;
  for (const auto& [state, older] : preimages) {
    auto data = wire(state);
    const auto losses = loss::run_reverse([&] {
      registry::convert_reverse_under_session(registry::registry(), registry::registry().block_state, data,
                                              types::end_point(2531), types::end_point(2530));
    });
    const Sides back = sides_of(data);
    EXPECT_EQ(losses.size(), older.size() > 1 ? 1U : 0U) << fmt::format("{}", fmt::join(state, " "));
    EXPECT_EQ(upgraded(back), state) << fmt::format("{}", fmt::join(state, " "));
    if (older.size() == 1) {
      EXPECT_EQ(back, older.front());
    }
    shared += older.size() > 1 ? 1 : 0;
  }
  EXPECT_EQ(shared, 7U);
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
