// The cases of the 1.20.5 to 1.21.2 converters, data versions 3818 to 4061, through the process
// registry.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/testing/converter_cases.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::testing {
namespace {

constexpr std::string_view kCases =
#include "kelvara/dataconverter/testing/cases/converters_six.cases"
    ;

class ConvertersSix : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConvertersSix, ConvertsBothWays) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConvertersSix, ::testing::ValuesIn(parse_cases(kCases)),
                         [](const auto& info) { return test_name(info.param); });

// ---- The components walkers, through a registry of their module and a probe above it. ----

// Renames one block, item and entity name and marks every converted entity, block entity and text
// component, so a test sees exactly which nested values a walker reached.
void register_probe(registry::Registry& r, std::int32_t version) {
  helpers::register_value_rename(r.block_name, version, 0, {{"minecraft:old_block", "minecraft:new_block"}});
  helpers::register_value_rename(r.item_name, version, 0, {{"minecraft:old_item", "minecraft:new_item"}});
  helpers::register_value_rename(r.entity_name, version, 0, {{"minecraft:old_mob", "minecraft:new_mob"}});
  for (engine::DataType* type : {&r.entity, &r.tile_entity, &r.text_component})
    type->converters.push_back({types::encode(version, 0), [](nbt::NbtMap& data, types::EncodedVersion,
                                                               types::EncodedVersion) { data.set_bool("probed", true); }});
}

struct WalkerRow {
  std::string name;
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::string input;
  std::string expected;
};

void PrintTo(const WalkerRow& row, std::ostream* os) { *os << row.name; }

class ComponentsWalker : public ::testing::TestWithParam<WalkerRow> {};

TEST_P(ComponentsWalker, ReachesEveryNestedValue) {
  const WalkerRow& row = GetParam();
  registry::VersionModules modules;
  modules.registers[3818] = versions::v3818::register_version;
  modules.registers[4059] = versions::v4059::register_version;
  modules.registers[row.to] = [&](registry::Registry& r) { register_probe(r, row.to); };
  const registry::Registry reg = registry::build(modules);
  auto data = parse_data(row.input);
  auto expected = parse_data(row.expected);
  ASSERT_TRUE(data && expected);
  registry::convert_forward(reg, reg.item_stack, *data, types::end_point(row.from), types::end_point(row.to));
  EXPECT_EQ(describe(*data), describe(*expected));
}

// Values the walker of the version must not reach stay old: a name given as a string, the
// `blocks` of a predicate list of another type.
INSTANTIATE_TEST_SUITE_P(
    Rows, ComponentsWalker,
    ::testing::Values(
        WalkerRow{
            "OfTheComponentsStep", 3818, 3820,
            R"({id:"minecraft:old_item",count:1,components:{"minecraft:bees":[{entity_data:{id:"minecraft:a"}}],)"
            R"("minecraft:block_entity_data":{id:"minecraft:b"},"minecraft:bundle_contents":[{id:"minecraft:old_item",count:1}],)"
            R"("minecraft:can_break":{predicates:[{blocks:"minecraft:old_block"},{blocks:["minecraft:old_block"]}]},)"
            R"("minecraft:can_place_on":{blocks:"minecraft:old_block",predicates:"x"},)"
            R"("minecraft:charged_projectiles":[{id:"minecraft:old_item",count:1}],)"
            R"("minecraft:container":[{slot:0,item:{id:"minecraft:old_item",count:1}}],"minecraft:entity_data":{id:"minecraft:c"},)"
            R"("minecraft:pot_decorations":["minecraft:old_item","minecraft:brick"],)"
            R"("minecraft:food":{using_converts_to:{id:"minecraft:old_item",count:1}},"minecraft:custom_name":{text:"x"},)"
            R"("minecraft:item_name":'{"text":"s"}',"minecraft:lore":[{text:"l"}],)"
            R"("minecraft:written_book_content":{pages:[{raw:{text:"r"},filtered:{text:"f"}},{text:"p"}]}}})",
            R"({id:"minecraft:new_item",count:1,components:{"minecraft:bees":[{entity_data:{id:"minecraft:a",probed:1b}}],)"
            R"("minecraft:block_entity_data":{id:"minecraft:b",probed:1b},"minecraft:bundle_contents":[{id:"minecraft:new_item",count:1}],)"
            R"("minecraft:can_break":{predicates:[{blocks:"minecraft:new_block"},{blocks:["minecraft:new_block"]}]},)"
            R"("minecraft:can_place_on":{blocks:"minecraft:new_block",predicates:"x"},)"
            R"("minecraft:charged_projectiles":[{id:"minecraft:new_item",count:1}],)"
            R"("minecraft:container":[{slot:0,item:{id:"minecraft:new_item",count:1}}],)"
            R"("minecraft:entity_data":{id:"minecraft:c",probed:1b},"minecraft:pot_decorations":["minecraft:new_item","minecraft:brick"],)"
            R"("minecraft:food":{using_converts_to:{id:"minecraft:new_item",count:1}},)"
            R"("minecraft:custom_name":{text:"x",probed:1b},"minecraft:item_name":'{"text":"s"}',)"
            R"("minecraft:lore":[{text:"l",probed:1b}],)"
            R"("minecraft:written_book_content":{pages:[{raw:{text:"r",probed:1b},filtered:{text:"f",probed:1b}},)"
            R"({text:"p"}]}}})"},
        WalkerRow{
            "OfFoodToConsumable", 4059, 4064,
            R"({id:"minecraft:old_item",count:1,components:{"minecraft:use_remainder":{id:"minecraft:old_item",count:1},)"
            R"("minecraft:equippable":{allowed_entities:"minecraft:old_mob"},)"
            R"("minecraft:can_break":{predicates:[{blocks:["minecraft:old_block"]}],blocks:"minecraft:old_block"},)"
            R"("minecraft:custom_name":{text:"x"},"minecraft:item_name":{text:"i"},)"
            R"("minecraft:written_book_content":{pages:[{raw:"r",filtered:{text:"f"}},{text:"p"}]}}})",
            R"({id:"minecraft:new_item",count:1,components:{"minecraft:use_remainder":{id:"minecraft:new_item",count:1},)"
            R"("minecraft:equippable":{allowed_entities:"minecraft:new_mob"},)"
            R"("minecraft:can_break":{predicates:[{blocks:["minecraft:new_block"]}],blocks:"minecraft:new_block"},)"
            R"("minecraft:custom_name":{text:"x",probed:1b},"minecraft:item_name":{text:"i",probed:1b},)"
            R"("minecraft:written_book_content":{pages:[{raw:"r",filtered:{text:"f",probed:1b}},{text:"p"}]}}})"},
        WalkerRow{"PagesAsComponentsFrom4290", 4290, 4291,
                  R"({id:"minecraft:written_book",count:1,components:{"minecraft:written_book_content":{pages:[{text:"p"}]},)"
                  R"("minecraft:equippable":{allowed_entities:["minecraft:old_mob","minecraft:pig"]}}})",
                  R"({id:"minecraft:written_book",count:1,components:{)"
                  R"("minecraft:written_book_content":{pages:[{text:"p",probed:1b}]},)"
                  R"("minecraft:equippable":{allowed_entities:["minecraft:new_mob","minecraft:pig"]}}})"}),
    [](const auto& info) { return info.param.name; });

// ---- Trial spawner presets. ----

std::string text_of(std::string_view data) {
  auto map = parse_data(data);
  return map ? describe(*map) : std::string();
}

nbt::NbtMap spawner(const nbt::NbtValue& normal, const nbt::NbtValue& ominous) {
  nbt::NbtMap out;
  out.set_string("id", "minecraft:trial_spawner");
  out.set_generic("normal_config", normal);
  out.set_generic("ominous_config", ominous);
  return out;
}

void upgrade_spawner(nbt::NbtMap& data) {
  const auto& reg = registry::registry();
  registry::convert_forward(reg, reg.tile_entity, data, types::end_point(4060), types::end_point(4061));
}

std::vector<loss::LossEntry> downgrade_spawner(nbt::NbtMap& data) {
  const auto& reg = registry::registry();
  return loss::run_reverse([&] {
    registry::convert_reverse_under_session(reg, reg.tile_entity, data, types::end_point(4061), types::end_point(4060));
  });
}

TEST(TrialSpawnerPresets, AllFourteenParseWithTheirTagTypes) {
  const auto& presets = versions::v4061::presets();
  ASSERT_EQ(presets.size(), 14U);
  EXPECT_EQ(presets.front().id, "minecraft:trial_chamber/breeze");
  EXPECT_EQ(presets.back().id, "minecraft:trial_chamber/small_melee/slime");
  // Written again from the game's table, independently of the compiled text.
  EXPECT_EQ(describe(presets.front().normal),
            text_of(R"({simultaneous_mobs:1.0f,simultaneous_mobs_added_per_player:0.5f,total_mobs:2.0f,)"
                    R"(total_mobs_added_per_player:1.0f,ticks_between_spawn:20,)"
                    R"(spawn_potentials:[{data:{entity:{id:"minecraft:breeze"}},weight:1}]})"));
  EXPECT_TRUE(presets.front().normal.get("ticks_between_spawn")->get_if<std::int32_t>());
  EXPECT_EQ(describe(presets[10].ominous[0]),
            text_of(R"({loot_tables_to_eject:[{data:"minecraft:spawners/ominous/trial_chamber/key",weight:3},)"
                    R"({data:"minecraft:spawners/ominous/trial_chamber/consumables",weight:7}],)"
                    R"(spawn_potentials:[{data:{entity:{IsBaby:1b,id:"minecraft:zombie"},equipment:{)"
                    R"(loot_table:"minecraft:equipment/trial_chamber_melee",slot_drop_chances:0.0f}},weight:1}]})"));
  // The breeze's merged ominous form holds the default simultaneous mobs, which the third drops.
  EXPECT_EQ(presets.front().ominous[1].get_f64("simultaneous_mobs"), 2.0);
  EXPECT_FALSE(presets.front().ominous[2].contains("simultaneous_mobs"));
}

TEST(TrialSpawnerPresets, EveryAcceptedFormBecomesReferencesAndComesBackRaw) {
  for (const auto& preset : versions::v4061::presets()) {
    for (const auto& form : preset.ominous) {
      auto data = spawner(preset.normal, form);
      upgrade_spawner(data);
      EXPECT_EQ(data.get_string("normal_config"), preset.id + "/normal");
      EXPECT_EQ(data.get_string("ominous_config"), preset.id + "/ominous");
      const auto losses = downgrade_spawner(data);
      EXPECT_TRUE(data == spawner(preset.normal, preset.ominous[0])) << preset.id << "\n" << describe(data);
      ASSERT_EQ(losses.size(), 1U);
      EXPECT_EQ(losses[0].kind, loss::LossKind::FingerprintCollapse);
      EXPECT_TRUE(losses[0].approximated);
      EXPECT_EQ(losses[0].data_version, 4061);
    }
  }
}

TEST(TrialSpawnerPresets, ConfigurationsThatAreNoPresetStayInline) {
  const auto& breeze = versions::v4061::presets().front();
  auto with_extra = breeze.normal;
  with_extra.set_i32("spawn_range", 5);
  auto short_ticks = breeze.normal;
  short_ticks.set_generic("ticks_between_spawn", std::int16_t{20});
  auto ominous_extra = breeze.ominous[0];
  ominous_extra.set_i32("extra", 1);
  for (const auto& data : {spawner(with_extra, breeze.ominous[0]), spawner(short_ticks, breeze.ominous[0]),
                           spawner(breeze.normal, ominous_extra)}) {
    auto converted = data;
    upgrade_spawner(converted);
    EXPECT_TRUE(converted == data) << describe(converted);
  }
  auto only_normal = spawner(breeze.normal, 0);
  only_normal.remove("ominous_config");
  auto converted = only_normal;
  upgrade_spawner(converted);
  EXPECT_TRUE(converted == only_normal);
}

TEST(TrialSpawnerPresets, ReferencesToNoSinglePresetStay) {
  for (const auto& [normal, ominous] :
       std::vector<std::pair<std::string, std::string>>{
           {"minecraft:trial_chamber/breeze/normal", "minecraft:trial_chamber/melee/husk/ominous"},
           {"trial_chamber/breeze/normal", "trial_chamber/breeze/ominous"},
           {"minecraft:trial_chamber/breeze/ominous", "minecraft:trial_chamber/breeze/normal"}}) {
    auto data = spawner(normal, ominous);
    const auto before = data;
    EXPECT_TRUE(downgrade_spawner(data).empty());
    EXPECT_TRUE(data == before) << normal;
  }
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
