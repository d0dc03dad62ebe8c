// Every converter fixture across the whole chain of data versions and back: each case's data goes
// from 1343 to the newest version and down again, and in a robustness sweep every value of every
// fixture is replaced in turn by each tag kind (empty lists and compounds among them) and taken
// from 99 to the newest and back. Nothing may throw or crash; run under the sanitizers
// (TERVANE_SANITIZE) this also checks for memory and undefined-behaviour faults.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/testing/converter_cases.hpp"

namespace kelvara::dataconverter::testing {
namespace {

using nbt::NbtMap;
using nbt::NbtValue;

constexpr std::string_view kCaseFiles[] = {
#include "kelvara/dataconverter/testing/cases/converters_one.cases"
    ,
#include "kelvara/dataconverter/testing/cases/converters_two.cases"
    ,
#include "kelvara/dataconverter/testing/cases/converters_three.cases"
    ,
#include "kelvara/dataconverter/testing/cases/converters_four.cases"
    ,
#include "kelvara/dataconverter/testing/cases/converters_five.cases"
    ,
#include "kelvara/dataconverter/testing/cases/converters_six.cases"
    ,
#include "kelvara/dataconverter/testing/cases/converters_seven.cases"
};

constexpr std::int32_t kNewest = 4763;

struct Fixture {
  std::string name;
  std::string type;
  NbtMap data;
};

// The input and the downgrade input of every case, each a fixture of its own.
std::vector<Fixture> fixtures() {
  std::vector<Fixture> out;
  for (std::string_view file : kCaseFiles) {
    for (const ConverterCase& c : parse_cases(file)) {
      for (const std::string* text : {&c.input, c.down_input ? &*c.down_input : nullptr}) {
        if (!text || text->empty()) continue;
        auto tag = tervane_nbt::parse_snbt_compound(*text);
        if (!tag) continue;  // each kit's own test reports a record it cannot read
        out.push_back({c.name, c.type, NbtMap::from_tag_compound(*tag->get_if<tervane_nbt::Tag::Compound>())});
      }
    }
  }
  return out;
}

void round_trip(const registry::Registry& reg, const Fixture& fixture, NbtMap& data, std::int32_t oldest) {
  convert_as(reg, fixture.type, data, types::source_point(oldest), types::end_point(kNewest));
  auto losses = loss::run_reverse(
      [&] { convert_as(reg, fixture.type, data, types::end_point(kNewest), types::end_point(oldest)); });
  static_cast<void>(losses);
}

TEST(WholeChain, EveryFixtureGoesFrom1343ToTheNewestAndBack) {
  const auto& reg = registry::registry();
  const auto all = fixtures();
  ASSERT_GT(all.size(), 300U);
  for (const Fixture& fixture : all) {
    NbtMap data = fixture.data;
    EXPECT_NO_THROW(round_trip(reg, fixture, data, 1343)) << fixture.name;
  }
}

// Time stays bounded by the test's own timeout; the figures are recorded for the report.
// Every value of the tree in pre-order: the values of a compound, then the elements of a list.
void for_each_value(NbtValue& value, const std::function<void(NbtValue&)>& visit) {
  visit(value);
  if (NbtMap* map = value.as_map()) {
    for (auto& [key, child] : *map) for_each_value(child, visit);
  } else if (auto* list = value.get_if<NbtValue::List>()) {
    for (auto& child : *list) for_each_value(child, visit);
  }
}

std::vector<NbtValue> replacements() {
  return {NbtValue(std::int8_t{1}),
          NbtValue(std::int16_t{-2}),
          NbtValue(std::int32_t{3}),
          NbtValue(std::int64_t{-4}),
          NbtValue(0.5F),
          NbtValue(-1e300),
          NbtValue(NbtValue::ByteArray{}),
          NbtValue(std::string("x")),
          NbtValue(NbtValue::List{}),
          NbtValue(NbtMap{}),
          NbtValue(NbtValue::IntArray{1, 2, 3}),
          NbtValue(NbtValue::LongArray{})};
}

TEST(WholeChain, SurvivesEveryValueReplacedByEveryTagKind) {
  using Clock = std::chrono::steady_clock;
  const auto& reg = registry::registry();
  const auto kinds = replacements();
  std::size_t runs = 0;
  const auto start = Clock::now();
  for (const Fixture& fixture : fixtures()) {
    NbtValue probe(fixture.data);
    std::size_t count = 0;
    for_each_value(probe, [&](NbtValue&) { ++count; });
    // Index 0 is the compound itself, which stays a compound.
    for (std::size_t target = 1; target < count; ++target) {
      for (const NbtValue& kind : kinds) {
        NbtValue copy(fixture.data);
        std::size_t index = 0;
        for_each_value(copy, [&](NbtValue& value) {
          if (index++ == target) value = kind;
        });
        NbtMap data = std::move(*copy.as_map());
        EXPECT_NO_THROW(round_trip(reg, fixture, data, 99)) << fixture.name << " value " << target;
        ++runs;
      }
    }
  }
  RecordProperty("round_trips", static_cast<int>(runs));
  RecordProperty("seconds", std::to_string(std::chrono::duration<double>(Clock::now() - start).count()));
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
