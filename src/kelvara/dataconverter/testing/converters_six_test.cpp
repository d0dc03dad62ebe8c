// The cases of the 1.20.5 to 1.21.2 converters, data versions 3818 to 4061, through the process
// registry.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/testing/converter_cases.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::testing {
namespace {

// Runs the compiled-in case table against the process registry, then tests parts of these
// converters more closely. The walker tests build a small registry of their own and use a probe to
// show which nested values are reached. The modifier and attribute tests call the version
// functions directly and go through long lists of known ids both ways. The trial spawner tests
// convert between 4060 and 4061 and check when inline configurations become preset references and
// what the way down restores.
constexpr std::string_view kCasesSix =
#include "kelvara/dataconverter/testing/cases/converters_six.cases"
    ;

class ConvertersSix : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConvertersSix, ConvertsBothWays) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConvertersSix, ::testing::ValuesIn(parse_cases(kCasesSix)),
                         [](const auto& info) { return test_name(info.param); });

// ---- The components walkers, through a registry of their module and a probe above it. ----

// Renames one block, item and entity name and marks every converted entity, block entity and text
// component, so a test sees exactly which nested values a walker reached.
void register_probe(registry::Registry& r, std::int32_t version) {
  // Each kind of name has its own old spelling. A walker that treats an entity name as an item
  // name would leave "minecraft:old_mob" unchanged, and the row would fail.
  helpers::register_value_rename(r.block_name, version, 0, {{"minecraft:old_block", "minecraft:new_block"}});
  helpers::register_value_rename(r.item_name, version, 0, {{"minecraft:old_item", "minecraft:new_item"}});
  helpers::register_value_rename(r.entity_name, version, 0, {{"minecraft:old_mob", "minecraft:new_mob"}});
  // The mark appears as probed:1b in the expected rows. These converters take a compound, so text
  // given as a plain string gets no mark.
  for (engine::DataType* type : {&r.entity, &r.tile_entity, &r.text_component})
    type->converters.push_back(
        {types::encode(version, 0),
         [](nbt::NbtMap& data, types::EncodedVersion, types::EncodedVersion) { data.set_bool("probed", true); }});
}

// One item stack before and after a conversion. In the rows below, the two texts differ only in
// renamed values and probed marks, so a difference in shape is a failure.
struct WalkerRow {
  std::string name;
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::string input;
  std::string expected;
};

// gtest looks this printer up by its own name.
void PrintTo(const WalkerRow& row, std::ostream* os) { *os << row.name; }  // NOLINT(readability-identifier-naming)

class ComponentsWalker : public ::testing::TestWithParam<WalkerRow> {};

// The rows also fix where a walker stops. With the 3818 walker a page {text:"p"} stays unmarked
// while raw and filtered texts are marked; in the row from 4290 to 4291 the whole page is marked.
TEST_P(ComponentsWalker, ReachesEveryNestedValue) {
  const WalkerRow& row = GetParam();
  // A separate registry keeps the probe out of the process registry, which the other tests share,
  // and keeps other converters out of these results.
  registry::VersionModules modules;
  modules.registers[3818] = versions::v3818::register_version;
  modules.registers[4059] = versions::v4059::register_version;
  // The probe sits at the row's target version, so it runs inside the converted range. That
  // version must not be 3818 or 4059, or this assignment would replace the module under test.
  modules.registers[row.to] = [&](registry::Registry& r) { register_probe(r, row.to); };
  const registry::Registry reg = registry::build(modules);
  auto data = parse_data(row.input);
  auto expected = parse_data(row.expected);
  // Both texts must parse before they are dereferenced below; a mistake in a row stops here.
  ASSERT_TRUE(data && expected);
  // The conversion starts at the item stack type, so the probe's marks on entities, block entities
  // and texts come from walkers that went down into the components.
  registry::convert_forward(reg, reg.item_stack, *data, types::end_point(row.from), types::end_point(row.to));
  // Comparing the described texts makes a failure print both items in full.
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
        WalkerRow{
            "PagesAsComponentsFrom4290", 4290, 4291,
            R"({id:"minecraft:written_book",count:1,components:{"minecraft:written_book_content":{pages:[{text:"p"}]},)"
            R"("minecraft:equippable":{allowed_entities:["minecraft:old_mob","minecraft:pig"]}}})",
            R"({id:"minecraft:written_book",count:1,components:{)"
            R"("minecraft:written_book_content":{pages:[{text:"p",probed:1b}]},)"
            R"("minecraft:equippable":{allowed_entities:["minecraft:new_mob","minecraft:pig"]}}})"}),
    [](const auto& info) { return info.param.name; });

// ---- Attribute modifier ids and attribute prefixes, every row both ways. ----

// The known modifier UUIDs as the game lists them; three ids stand twice.
constexpr std::array<std::string_view, 40> kKnownModifierUuids = {
    "736565d2-e1a7-403d-a3f8-1aeb3e302542", "98491ef6-97b1-4584-ae82-71a8cc85cf73",
    "91aeaa56-376b-4498-935b-2f7f68070635", "7107de5e-7ce8-4030-940e-514c1f160890",
    "af8b6e3f-3328-4c0a-aa36-5ba2bb9dbef3", "55fced67-e92a-486e-9800-b47f202c4386",
    "648d7064-6a60-4f59-8abe-c2c23a6dd7a9", "c0105bf3-aef8-46b0-9ebc-92943757ccbe",
    "22653b89-116e-49dc-9b6b-9971489b5be5", "5d6f0ba2-1186-46ac-b896-c61c5cee99cc",
    "eae29cf0-701e-4ed6-883a-96f798f3dab5", "03c3c89d-7037-4b42-869f-b146bcb64d2e",
    "cc5af142-2bd2-4215-b636-2605aed11727", "6555be74-63b3-41f1-a245-77833b3c2562",
    "1eaf83ff-7207-4596-b37a-d7a07b3ec4ce", "662a6b8d-da3e-4c1c-8813-96ea6097278d",
    "020e0dfb-87ae-4653-9556-831010e291a0", "766bfa64-11f3-11ea-8d71-362b9e155667",
    "7e0292f2-9434-48d5-a29f-9583af7df27f", "9e362924-01de-4ddd-a2b2-d0f7a405a174",
    "5cd17e52-a79a-43d3-a529-90fde04b181e", "b9766b59-9566-4402-bc1f-2ee2a276d836",
    "49455a49-7ec5-45ba-b886-3b90b23a1718", "845db27c-c624-495f-8c9f-6020a9a58b6b",
    "d8499b04-0e66-4726-ab29-64469d734e0d", "9f3d476d-c118-4544-8365-64846904b48e",
    "2ad3f246-fee1-4e67-b886-69fd380bb150", "c1c72771-8b8e-ba4a-ace0-81a93c8928b2",
    "b572ecd2-ac0c-4071-abde-9594af072a37", "40a9968f-5c66-4e2f-b7f4-2ec2f4b3e450",
    "07a65791-f64d-4e79-86c7-f83932f007ec", "60b1b7db-fffd-4ad0-817c-d6c6a93d8a45",
    "11dc269a-4476-46c0-aff3-9e17d7eb6801", "87f46a96-686f-4796-b035-22e16ee9e038",
    "b9716dbd-50df-4080-850e-70347d24e687", "92437d00-c3a7-4f2e-8f6c-1f21585d5dd0",
    "5d3d087b-debe-4037-b53e-d84f3ff51f17", "3ceb37c0-db62-46b5-bd02-785457b01d96",
    "cb3f55d3-645c-4f38-a497-9c13a33db5cf", "fa233e1c-4180-4865-b01b-bcce9785aca3"};

// Takes each known UUID up to its id and back. Three ids belong to two UUIDs each, so the second
// UUID of such an id cannot return as itself; the first one listed is expected instead. The order
// of the list above therefore matters.
TEST(AttributeModifierIds, EveryKnownUuidGetsAnIdThatLeadsBackToTheFirstUuidOfThatId) {
  // Remembers, for each id, the UUID that reached it first.
  std::map<std::string, nbt::NbtValue::IntArray> first_uuid;
  for (std::string_view text : kKnownModifierUuids) {
    const auto ints = versions::v3945::uuid_string_to_ints(text);
    ASSERT_TRUE(ints) << text;
    nbt::NbtMap modifier;
    // The modifier starts with a uuid and a name, the two legacy fields that the id replaces.
    modifier.set_generic("uuid", *ints);
    modifier.set_string("name", "n");
    const auto remapped = versions::v3945::remap_modifiers({nbt::NbtValue(modifier)});
    ASSERT_EQ(remapped.size(), 1U);
    // A copy, because unremap_modifier below changes the map in place.
    nbt::NbtMap upgraded = *remapped.front().as_map();
    // A missing id becomes an empty string, which fails the next check instead of dereferencing an
    // empty optional.
    const std::string id(upgraded.get_string("id").value_or(""));
    // A known UUID names its id, never the UUID text, and drops the legacy identity.
    EXPECT_TRUE(id.starts_with("minecraft:") && !id.contains('-')) << text << " " << id;
    EXPECT_FALSE(upgraded.contains("uuid") || upgraded.contains("name")) << text;
    // try_emplace leaves an existing entry alone, so a later UUID with the same id does not
    // displace the first. It must come before the lookup below, which expects an entry.
    first_uuid.try_emplace(id, *ints);
    versions::v3945::unremap_modifier(upgraded);
    // For a shared id this compares with the earlier UUID, not with the one this round began with.
    EXPECT_TRUE(*upgraded.get("uuid") == nbt::NbtValue(first_uuid.at(id))) << text;
  }
  // 40 UUIDs less the three repeated ids leave 37. A mapping that merged or split further ids
  // would change this count.
  EXPECT_EQ(first_uuid.size(), 37U);
}

// The prefixed attribute ids of the game before their prefixes went.
constexpr std::array<std::string_view, 31> kLegacyAttributeIds = {"generic.armor",
                                                                  "generic.armor_toughness",
                                                                  "generic.attack_damage",
                                                                  "generic.attack_knockback",
                                                                  "generic.attack_speed",
                                                                  "generic.burning_time",
                                                                  "generic.explosion_knockback_resistance",
                                                                  "generic.fall_damage_multiplier",
                                                                  "generic.flying_speed",
                                                                  "generic.follow_range",
                                                                  "generic.gravity",
                                                                  "generic.jump_strength",
                                                                  "generic.knockback_resistance",
                                                                  "generic.luck",
                                                                  "generic.max_absorption",
                                                                  "generic.max_health",
                                                                  "generic.movement_efficiency",
                                                                  "generic.movement_speed",
                                                                  "generic.oxygen_bonus",
                                                                  "generic.safe_fall_distance",
                                                                  "generic.scale",
                                                                  "generic.step_height",
                                                                  "generic.water_movement_efficiency",
                                                                  "player.block_break_speed",
                                                                  "player.block_interaction_range",
                                                                  "player.entity_interaction_range",
                                                                  "player.mining_efficiency",
                                                                  "player.sneaking_speed",
                                                                  "player.submerged_mining_speed",
                                                                  "player.sweeping_damage_ratio",
                                                                  "zombie.spawn_reinforcements"};

// The short id no longer says which prefix it had, so the inverse has to know it for each name:
// "armor" returns to "generic.armor", but "sneaking_speed" to "player.sneaking_speed".
TEST(AttributePrefixes, EveryLegacyIdLosesItsPrefixAndGetsItBack) {
  for (std::string_view legacy : kLegacyAttributeIds) {
    nbt::NbtMap attribute;
    attribute.set_string("id", "minecraft:" + std::string(legacy));
    versions::v4055::rename_string(attribute, "id");
    // The expected id keeps what follows the first dot. In "generic.armor" the dot is at index 7,
    // so the text from index 8, "armor", remains.
    EXPECT_EQ(attribute.get_string("id"), "minecraft:" + std::string(legacy.substr(legacy.find('.') + 1)));
    // The inverse runs inside a reverse session so that anything it reports is collected here.
    const auto losses = loss::run_reverse([&] { versions::v4055::rename_string_inverse(attribute, "id"); });
    EXPECT_EQ(attribute.get_string("id"), "minecraft:" + std::string(legacy));
    // No two ids in the list share the part after the dot, so each prefix can be restored without
    // a report.
    EXPECT_TRUE(losses.empty()) << legacy;
  }
}

// ---- Trial spawner presets. ----

std::string text_of(std::string_view data) {
  // Text that does not parse gives an empty string, so the comparison with a described preset
  // fails without dereferencing an empty result.
  auto map = parse_data(data);
  return map ? describe(*map) : std::string();
}

// The two configurations are taken as values, so the same helper builds spawners with inline
// compounds and spawners with string references.
nbt::NbtMap spawner(const nbt::NbtValue& normal, const nbt::NbtValue& ominous) {
  nbt::NbtMap out;
  out.set_string("id", "minecraft:trial_spawner");
  out.set_generic("normal_config", normal);
  out.set_generic("ominous_config", ominous);
  return out;
}

void upgrade_spawner(nbt::NbtMap& data) {
  const auto& reg = registry::registry();
  // The range crosses a single data version, so what changes in the spawner comes from the step at
  // 4061.
  registry::convert_forward(reg, reg.tile_entity, data, types::end_point(4060), types::end_point(4061));
}

std::vector<loss::LossEntry> downgrade_spawner(nbt::NbtMap& data) {
  const auto& reg = registry::registry();
  // The reverse conversion needs an open session; run_reverse supplies it and returns the losses
  // recorded while the lambda ran.
  return loss::run_reverse([&] {
    registry::convert_reverse_under_session(reg, reg.tile_entity, data, types::end_point(4061), types::end_point(4060));
  });
}

TEST(TrialSpawnerPresets, AllFourteenParseWithTheirTagTypes) {
  const auto& presets = versions::v4061::presets();
  ASSERT_EQ(presets.size(), 14U);
  // The first and last ids fix the order of the table, which the lookups by position below depend
  // on.
  EXPECT_EQ(presets.front().id, "minecraft:trial_chamber/breeze");
  EXPECT_EQ(presets.back().id, "minecraft:trial_chamber/small_melee/slime");
  // Written again from the game's table, independently of the compiled text.
  EXPECT_EQ(describe(presets.front().normal),
            text_of(R"({simultaneous_mobs:1.0f,simultaneous_mobs_added_per_player:0.5f,total_mobs:2.0f,)"
                    R"(total_mobs_added_per_player:1.0f,ticks_between_spawn:20,)"
                    R"(spawn_potentials:[{data:{entity:{id:"minecraft:breeze"}},weight:1}]})"));
  // The tag type is checked on its own because matching depends on it: the same 20 stored as a
  // short is no longer this preset.
  EXPECT_TRUE(presets.front().normal.get("ticks_between_spawn")->get_if<std::int32_t>());
  // Form 0 of the ominous list is the raw one, with just its own overrides, and it is the form the
  // way down restores.
  EXPECT_EQ(describe(presets[10].ominous[0]),
            text_of(R"({loot_tables_to_eject:[{data:"minecraft:spawners/ominous/trial_chamber/key",weight:3},)"
                    R"({data:"minecraft:spawners/ominous/trial_chamber/consumables",weight:7}],)"
                    R"(spawn_potentials:[{data:{entity:{IsBaby:1b,id:"minecraft:zombie"},equipment:{)"
                    R"(loot_table:"minecraft:equipment/trial_chamber_melee",slot_drop_chances:0.0f}},weight:1}]})"));
  // The breeze's merged ominous form holds the default simultaneous mobs, which the third drops.
  EXPECT_EQ(presets.front().ominous[1].get_f64("simultaneous_mobs"), 2.0);
  EXPECT_FALSE(presets.front().ominous[2].contains("simultaneous_mobs"));
}

// Goes through each preset with each of its ominous forms. The forms differ on the way in but lead
// to the same pair of references, so the way down cannot tell which one was there.
TEST(TrialSpawnerPresets, EveryAcceptedFormBecomesReferencesAndComesBackRaw) {
  for (const auto& preset : versions::v4061::presets()) {
    for (const auto& form : preset.ominous) {
      auto data = spawner(preset.normal, form);
      upgrade_spawner(data);
      // The references are the preset id plus a suffix, for example
      // "minecraft:trial_chamber/breeze/normal".
      EXPECT_EQ(data.get_string("normal_config"), preset.id + "/normal");
      EXPECT_EQ(data.get_string("ominous_config"), preset.id + "/ominous");
      const auto losses = downgrade_spawner(data);
      // Form 0 is expected whichever form went in, while the normal configuration returns exactly.
      EXPECT_TRUE(data == spawner(preset.normal, preset.ominous[0])) << preset.id << "\n" << describe(data);
      // One loss is reported even when form 0 itself went in, because the references alone do not
      // show that.
      ASSERT_EQ(losses.size(), 1U);
      EXPECT_EQ(losses[0].kind, loss::LossKind::FingerprintCollapse);
      EXPECT_TRUE(losses[0].approximated);
      EXPECT_EQ(losses[0].data_version, 4061);
    }
  }
}

// Matching is exact and needs both halves. An extra key, another tag type or a missing half leaves
// the whole spawner as it was.
TEST(TrialSpawnerPresets, ConfigurationsThatAreNoPresetStayInline) {
  const auto& breeze = versions::v4061::presets().front();
  auto with_extra = breeze.normal;
  with_extra.set_i32("spawn_range", 5);
  auto short_ticks = breeze.normal;
  // Still 20, but as a short instead of an int, which is enough to prevent a match.
  short_ticks.set_generic("ticks_between_spawn", std::int16_t{20});
  auto ominous_extra = breeze.ominous[0];
  ominous_extra.set_i32("extra", 1);
  // Each spawner is spoiled in one half only. The other half is a valid preset form and must stay
  // inline too.
  for (const auto& data : {spawner(with_extra, breeze.ominous[0]), spawner(short_ticks, breeze.ominous[0]),
                           spawner(breeze.normal, ominous_extra)}) {
    // The conversion works in place, so a copy is converted and the original is kept for the
    // comparison.
    auto converted = data;
    upgrade_spawner(converted);
    EXPECT_TRUE(converted == data) << describe(converted);
  }
  // The helper sets both keys, so the ominous one is taken out again on the next line. A normal
  // configuration without its partner must not become a reference.
  auto only_normal = spawner(breeze.normal, 0);
  only_normal.remove("ominous_config");
  auto converted = only_normal;
  upgrade_spawner(converted);
  EXPECT_TRUE(converted == only_normal);
}

TEST(TrialSpawnerPresets, ReferencesToNoSinglePresetStay) {
  // Three pairs that look close but do not name one preset: halves from two presets, ids without
  // the "minecraft:" namespace, and the two suffixes swapped.
  for (const auto& [normal, ominous] : std::vector<std::pair<std::string, std::string>>{
           {"minecraft:trial_chamber/breeze/normal", "minecraft:trial_chamber/melee/husk/ominous"},
           {"trial_chamber/breeze/normal", "trial_chamber/breeze/ominous"},
           {"minecraft:trial_chamber/breeze/ominous", "minecraft:trial_chamber/breeze/normal"}}) {
    auto data = spawner(normal, ominous);
    const auto before = data;
    // References that are left alone are not a loss, so nothing is reported for them.
    EXPECT_TRUE(downgrade_spawner(data).empty());
    EXPECT_TRUE(data == before) << normal;
  }
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
