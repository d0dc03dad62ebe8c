/*
 * Exercises conversion between data versions at three levels: a whole schematic, one region, and
 * single block entity or entity structs, plus the two value trees. Most tests build a small
 * registry whose converters rename an id or report a loss, run a conversion across that
 * converter's version, and then read back the structs and the answered losses. The later tests
 * leave the registry argument out and so run the process registry, one of them through a litematic
 * file. Losses travel through the state behind `loss::ctx()`, so several tests also check that a
 * call leaves no session, direction or path behind for the next one.
 */
#include "kelvara/dataconverter/apply.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/formats/litematic.hpp"
#include "kelvara/universal_schematic.hpp"

namespace kelvara::dataconverter::apply {
namespace {

using bounding_box::BoundingBox;
using nbt::NbtMap;
using types::EncodedVersion;
using universal_schematic::UniversalSchematic;

// The position mixes fractions and a negative value, so a conversion that rounded it, reordered it
// or took it from a stored "Pos" would show up in the comparisons below.
entity::Entity entity_of(const std::string& id) {
  entity::Entity e;
  e.id = id;
  e.position = {1.5, 64.0, -2.5};
  return e;
}

// `data` is copied into a fresh shared map, so two chests made from the same argument do not share
// storage.
BlockEntity chest_at(bounding_box::IVec3 at, const NbtMap& data = {}) {
  return BlockEntity("minecraft:chest", at, std::make_shared<const NbtMap>(data));
}

// A registry whose every element type reports one loss per element on the way down, and notes
// the end points each conversion was given.
struct Recording {
  // The walkers capture `this` to reach `calls`, so a Recording has to stay where it was built;
  // the tests hold it as a local and pass `registry` by reference.
  Registry registry;
  std::vector<std::pair<EncodedVersion, EncodedVersion>> calls;
  Recording() {
    for (registry::DataType* type : {&registry.block_state, &registry.tile_entity, &registry.entity}) {
      // Registered at version 0, below the versions these tests use, so the walker is already in
      // force at their source version.
      type->add_structure_walker(0, 0, types::make_walker([this](const Registry&, NbtMap&, auto from, auto to) {
                                   calls.emplace_back(from, to);
                                 }));
      // Reports only when a downgrade crosses 3000: going from 3100 to 2900 meets it once per
      // element, while an upgrade does not use the reverse converters.
      type->reverse_converters.push_back({types::encode(3000, 0), [](NbtMap&, auto, auto) {
                                            loss::report_loss(3000, loss::LossKind::Other, true, "lost");
                                          }});
    }
  }
};

TEST(ConvertSchematic, TheSourceIsTheDataVersionElseTheSavedVersionElse4790) {
  struct Case {
    std::optional<std::int32_t> data_version, mc_version;
    std::int32_t target;
    EncodedVersion from;
  };
  // The three rows cover the fallback chain: 3700 is used when no data version is set, 3465 wins
  // over a saved 3700, and 4790 stands in when both are missing. The last row targets 4763, below
  // 4790, so it runs as a downgrade while the other two are upgrades.
  for (const Case& c :
       {Case{std::nullopt, 3700, 3800, types::end_point(3700)}, Case{3465, 3700, 3800, types::end_point(3465)},
        Case{std::nullopt, std::nullopt, 4763, types::end_point(4790)}}) {
    Recording rec;
    UniversalSchematic schematic("s");
    schematic.default_region.entities.push_back(entity_of("minecraft:pig"));
    schematic.metadata.data_version = c.data_version;
    schematic.metadata.mc_version = c.mc_version;
    convert_schematic(schematic, c.target, rec.registry);
    // Stops the test here when nothing was recorded, because `front()` on an empty vector is
    // undefined.
    ASSERT_FALSE(rec.calls.empty());
    // Forward walkers see the piece's lower end first; reverse walkers the upper end.
    EXPECT_EQ(rec.calls.front().first, c.from);
    EXPECT_EQ(schematic.metadata.data_version, c.target);
    EXPECT_EQ(schematic.metadata.mc_version, c.target);
  }
}

TEST(ConvertSchematic, SameVersionConvertsNothingButRecordsTheTarget) {
  Recording rec;
  UniversalSchematic schematic("s");
  // The test sets no version, so the source resolves to 4790 and equals the target. No walker may
  // run, yet both version fields must still be written.
  EXPECT_TRUE(convert_schematic(schematic, 4790, rec.registry).empty());
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(schematic.metadata.data_version, 4790);
  EXPECT_EQ(schematic.metadata.mc_version, 4790);
}

// What a forward converter cannot carry is answered too, under the element's segment; the thread
// is left outside any session.
TEST(ConvertSchematic, AnUpgradeAnswersTheLossesItsConvertersReport) {
  Registry registry;
  // 3500 lies between the source 3400 and the target 3600, so the converter runs once for each
  // palette entry.
  registry.block_state.converters.push_back({types::encode(3500, 0), [](NbtMap&, auto, auto) {
                                               loss::report_loss(3500, loss::LossKind::Other, false, "dropped");
                                             }});
  UniversalSchematic schematic("s");
  schematic.metadata.data_version = 3400;
  schematic.set_block(0, 0, 0, BlockState("minecraft:stone"));
  // Only one block was set, but the palette also holds air at index 0, so stone's loss comes
  // second, under palette[1].
  const auto losses = convert_schematic(schematic, 3600, registry);
  ASSERT_EQ(losses.size(), 2u);  // air and stone
  EXPECT_EQ(losses[1].path, "palette[1] minecraft:stone");
  EXPECT_EQ(losses[1].message, "dropped");
  EXPECT_FALSE(loss::ctx().session);
  EXPECT_FALSE(loss::ctx().reverse);
  EXPECT_TRUE(loss::ctx().path.empty());
}

TEST(ConvertSchematic, ADowngradePushesOneSegmentPerElementInOrder) {
  Recording rec;
  UniversalSchematic schematic("s");
  Region& region = schematic.default_region;
  region.set_block(0, 0, 0, BlockState("minecraft:stone"));
  region.set_block(1, 0, 0, BlockState("minecraft:oak_log").with_property("axis", "y"));
  // The map key repeats the chest's own position, which is also what the loss path prints.
  region.block_entities.insert({10, 64, -3}, chest_at({10, 64, -3}));
  region.entities = {entity_of("minecraft:zombie"), entity_of("minecraft:horse")};
  schematic.metadata.data_version = 3100;
  // 3100 to 2900 crosses the reverse converter at 3000, so three palette entries, one block entity
  // and two entities give six losses, in that order.
  auto losses = convert_schematic(schematic, 2900, rec.registry);
  std::vector<std::string> paths;
  for (const auto& l : losses) paths.push_back(l.path);
  // Air takes index 0 ahead of the two placed blocks; the palette indices in the expected paths
  // depend on it.
  ASSERT_EQ(region.palette.size(), 3u);
  EXPECT_EQ(paths,
            (std::vector<std::string>{"palette[0] minecraft:air", "palette[1] minecraft:stone",
                                      "palette[2] minecraft:oak_log", "block_entity minecraft:chest @ (10, 64, -3)",
                                      "entity[0] minecraft:zombie", "entity[1] minecraft:horse"}));
  // A loss carries the version its converter passed to `report_loss`, here 3000, and not the
  // source or target of the conversion.
  EXPECT_EQ(losses.front().data_version, 3000);
  EXPECT_FALSE(loss::reverse_active());
  EXPECT_TRUE(loss::ctx().path.empty());
}

TEST(ConvertSchematic, ADowngradeInsideAnOpenSessionLeavesTheLossesToItsOwner) {
  Recording rec;
  UniversalSchematic schematic("s");
  schematic.metadata.data_version = 3100;
  // The inner call joins the session opened by `run_reverse`, so it answers an empty list itself
  // and its loss comes out in `outer`.
  auto outer =
      loss::run_reverse([&] { EXPECT_TRUE(convert_schematic_reverse(schematic, 3100, 2900, rec.registry).empty()); });
  EXPECT_EQ(outer.size(), 1u);  // the air palette entry
  // With the outer session closed, this call has to open its own; equal versions give no losses,
  // and the session must be closed again afterwards.
  EXPECT_TRUE(convert_schematic_reverse(schematic, 2900, 2900, rec.registry).empty());
  EXPECT_FALSE(loss::ctx().session);
}

// A registry that renames two blocks into one and turns a property into a number.
Registry merging_registry() {
  Registry registry;
  // Sits at 2000, so converting from 1900 to 2100 runs it. Both old names become the same block,
  // which leaves two equal palette entries.
  registry.block_state.converters.push_back({types::encode(2000, 0), [](NbtMap& state, auto, auto) {
                                               if (state.get_string("Name") == "minecraft:old_a" ||
                                                   state.get_string("Name") == "minecraft:old_b")
                                                 state.set_string("Name", "minecraft:merged");
                                               // A block state holds its properties as strings, so
                                               // the number 3 written here cannot be carried back
                                               // into it. An entry without "level" is left alone,
                                               // so no property is added.
                                               if (auto* properties = state.get_map_mut("Properties"))
                                                 if (properties->contains("level")) properties->set_i32("level", 3);
                                             }});
  return registry;
}

TEST(ConvertRegion, PaletteEntriesChangeInPlaceAndCellsKeepTheirIndices) {
  Registry registry = merging_registry();
  auto region = *Region::try_new("Main", {0, 0, 0}, {3, 1, 1});
  region.set_block(0, 0, 0, BlockState("minecraft:old_a"));
  region.set_block(1, 0, 0, BlockState("minecraft:old_b"));
  region.set_block(2, 0, 0, BlockState("minecraft:cauldron").with_property("level", "3").with_property("z", "1"));
  // A copy taken before the conversion, to show that the cells come out unchanged.
  const auto cells = region.blocks;
  convert_region(region, 1900, 2100, registry);
  EXPECT_EQ(region.blocks, cells);
  // Air, the two old blocks and the cauldron. The two entries that became equal are not folded
  // together, since that would force the cells to be renumbered.
  ASSERT_EQ(region.palette.size(), 4u);
  EXPECT_EQ(region.palette[1], BlockState("minecraft:merged"));
  EXPECT_EQ(region.palette[2], BlockState("minecraft:merged"));
  // The numeric "level" is dropped on the way back to a block state, while the string property "z"
  // survives.
  EXPECT_EQ(region.palette[3], BlockState("minecraft:cauldron").with_property("z", "1"));
  // Looking up the converted state finds entry 3. With a lookup index still built on the old
  // states, the search would miss and append a duplicate.
  EXPECT_EQ(region.get_or_insert_in_palette(BlockState("minecraft:cauldron").with_property("z", "1")), 3u);
}

TEST(ConvertRegion, ElementsThatTurnIntoAirAreCountedAsAir) {
  Registry registry;
  registry.block_state.converters.push_back({types::encode(2000, 0), [](NbtMap& state, auto, auto) {
                                               if (state.get_string("Name") == "minecraft:gone")
                                                 state.set_string("Name", "minecraft:air");
                                             }});
  auto region = *Region::try_new("Main", {0, 0, 0}, {2, 1, 1});
  // The palette and cells are written directly, without an air entry, so the values derived from
  // them are stale until the three calls below rebuild them.
  region.palette = {BlockState("minecraft:gone"), BlockState("minecraft:stone")};
  region.blocks = {0, 1};
  region.rebuild_palette_index();
  region.recount_air();
  region.rebuild_tight_bounds();
  // Fixes the starting point: both cells count as solid before the conversion, so the drop to 1
  // below comes from the conversion itself.
  ASSERT_EQ(region.non_air_count, 2u);
  convert_region(region, 1900, 2100, registry);
  // Entry 0 turned into air in place, so the air index, the count and the bounds must all be
  // derived again: the count falls from 2 to 1 and the bounds shrink to the cell at x = 1.
  EXPECT_EQ(region.air_index, 0u);
  EXPECT_EQ(region.non_air_count, 1u);
  EXPECT_EQ(region.tight_bounds, (BoundingBox{{1, 0, 0}, {1, 0, 0}}));
}

TEST(ConvertStructs, BlockEntitiesAndEntitiesLoseTheirIdAndPositionKeys) {
  Registry registry;
  registry.tile_entity.add_converter_for_id("Chest", 704, 0,
                                            [](NbtMap& data, auto, auto) { data.set_string("id", "minecraft:chest"); });
  registry.entity.add_converter_for_id("Pig", 705, 0,
                                       [](NbtMap& data, auto, auto) { data.set_string("id", "minecraft:pig"); });
  // Both types are finalized after their converters for single ids are added and before the first
  // conversion.
  registry.tile_entity.finalize();
  registry.entity.finalize();

  NbtMap data;
  // Stored under a capital "Id", while the converter writes a lower-case "id"; neither spelling
  // may remain in the map, as the result belongs in the struct's `id`.
  data.set_string("Id", "Chest");
  data.set_i32("x", 4);
  auto original = std::make_shared<const NbtMap>(data);
  BlockEntity chest("Chest", {4, 5, 6}, original);
  convert_block_entity_struct(chest, 700, 710, registry);
  EXPECT_EQ(chest.id, "minecraft:chest");
  EXPECT_FALSE(chest.nbt->contains("Id"));
  EXPECT_FALSE(chest.nbt->contains("id"));
  // A block entity keeps its stored coordinate; the entity below is the one that loses its "Pos".
  EXPECT_EQ(chest.nbt->get_i32("x"), 4);
  EXPECT_TRUE(original->contains("Id"));  // the shared map is replaced, not changed

  entity::Entity pig = entity_of("Pig");
  // Differs from the struct's position and is too short to be one, so the check below shows that
  // the struct's value is kept and the stored key is just removed.
  pig.nbt.insert_or_assign("Pos", entity::NbtValue(entity::NbtValue::List{entity::NbtValue(0.0)}));
  pig.nbt.insert_or_assign("Saddle", entity::NbtValue(true));
  pig.nbt.insert_or_assign("Id", entity::NbtValue(std::string("Pig")));
  convert_entity_struct(pig, 700, 710, registry);
  EXPECT_EQ(pig.id, "minecraft:pig");
  EXPECT_EQ(pig.position, (std::array<double, 3>{1.5, 64.0, -2.5}));
  EXPECT_FALSE(pig.nbt.contains("Pos"));
  EXPECT_FALSE(pig.nbt.contains("Id"));
  // The entity goes through the other value tree, which has no Boolean, so `true` comes back as
  // the byte 1.
  EXPECT_EQ(pig.nbt.at("Saddle"), entity::NbtValue(std::int8_t{1}));
}

// At 135 a rider's vehicle becomes the entity; its stored "Pos" must not come along, or saving
// would write it over the entity's own (shifted) position and a second conversion would differ.
TEST(ConvertStructs, AVehicleLiftedToTheTopLeavesItsPositionKeyBehind) {
  entity::Entity zombie = entity_of("Zombie");
  NbtMap pig;
  pig.set_string("id", "Pig");
  // Differs from the rider's position, so the check shows which of the two ended up on the lifted
  // vehicle.
  pig.set_list("Pos", {nbt::NbtValue(7.0), nbt::NbtValue(8.0), nbt::NbtValue(9.0)});
  pig.set_bool("Saddle", true);
  zombie.nbt.insert_or_assign("Riding", nbt_value_to_entity(nbt::NbtValue(pig)));
  // Uses the process registry, as 100 to 4790 crosses the change at 135 and the later renaming of
  // "Pig".
  convert_entity_struct(zombie, 100, 4790);
  EXPECT_EQ(zombie.id, "minecraft:pig");
  EXPECT_EQ(zombie.position, (std::array<double, 3>{1.5, 64.0, -2.5}));
  EXPECT_FALSE(zombie.nbt.contains("Pos"));
  ASSERT_TRUE(zombie.nbt.contains("Passengers"));
  // Converting a copy again at the same version must change nothing; a leftover "Pos" would make
  // the two differ.
  entity::Entity again = zombie;
  convert_entity_struct(again, 4790, 4790);
  EXPECT_TRUE(entity::same_entries(again.nbt, zombie.nbt));
}

// Litematica and the game find a block entity by its stored "id"; a converted file keeps it, both
// ways, and data written without one stays without one.
TEST(ConvertStructs, AStoredBlockEntityIdIsConvertedAndKeptInTheFile) {
  UniversalSchematic schematic("s");
  schematic.metadata.data_version = 99;
  schematic.set_block(0, 0, 0, BlockState("minecraft:chest"));
  schematic.set_block(1, 0, 0, BlockState("minecraft:chest"));
  NbtMap stored;
  stored.set_string("id", "Chest");
  schematic.default_region.block_entities.insert({0, 0, 0}, BlockEntity("Chest", {0, 0, 0}, std::make_shared<const NbtMap>(stored)));
  // Has its id in the struct but not in the stored map, so a converted file must not gain a stored
  // "id" for it.
  schematic.default_region.block_entities.insert({1, 0, 0}, BlockEntity("Chest", {1, 0, 0}, std::make_shared<const NbtMap>()));

  // Writes the schematic as a litematic and reads it back, so the checks see what the file holds
  // and not just what is in memory.
  auto through_file = [](const UniversalSchematic& s) {
    auto bytes = formats::litematic::to_litematic(s);
    EXPECT_TRUE(bytes);
    auto read = formats::litematic::from_litematic(*bytes);
    EXPECT_TRUE(read);
    return std::move(*read);
  };
  EXPECT_TRUE(schematic.convert_to_data_version(1343).empty());
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.get_block_entity({0, 0, 0})->nbt->get_string("id"), "minecraft:chest");
  EXPECT_EQ(schematic.get_block_entity({0, 0, 0})->id, "minecraft:chest");
  EXPECT_FALSE(schematic.get_block_entity({1, 0, 0})->nbt->contains("id"));

  // The schematic was replaced by the one read from the file, so this downgrade starts from the
  // version that the file kept.
  schematic.convert_to_data_version(99);
  schematic = through_file(schematic);
  EXPECT_EQ(schematic.get_block_entity({0, 0, 0})->nbt->get_string("id"), "Chest");
  EXPECT_FALSE(schematic.get_block_entity({1, 0, 0})->nbt->contains("id"));
}

TEST(ValueTrees, ConvertKindForKindWithNestedListsAndCompounds) {
  entity::EntityMap inner = entity::new_entity_map();
  inner.insert_or_assign("flag", entity::NbtValue(false));
  inner.insert_or_assign("ints", entity::NbtValue(std::vector<std::int32_t>{1, 2}));
  entity::EntityMap outer = entity::new_entity_map();
  outer.insert_or_assign("list", entity::NbtValue(entity::NbtValue::List{entity::NbtValue(nbt::Box(inner))}));
  outer.insert_or_assign("name", entity::NbtValue(std::string("x")));
  NbtMap converted = entity_map_to_nbt(outer);
  const auto* list = converted.get_list("list");
  ASSERT_TRUE(list && list->size() == 1);
  // The `false` inside the nested compound arrives as a byte of 0, which shows that the conversion
  // reaches through the list.
  EXPECT_EQ((*list)[0].as_map()->get_i32("flag"), 0);
  entity::EntityMap back = nbt_map_to_entity(converted);
  // The byte does not turn back into a Boolean, so the expected tree is rebuilt with a byte in
  // place of `false`.
  inner.insert_or_assign("flag", entity::NbtValue(std::int8_t{0}));
  outer.insert_or_assign("list", entity::NbtValue(entity::NbtValue::List{entity::NbtValue(nbt::Box(inner))}));
  // Entity maps are seeded per map, so they are compared through the ordered-free compound.
  EXPECT_EQ(entity_map_to_nbt(back), entity_map_to_nbt(outer));
  EXPECT_EQ(back.at("list").kind(), entity::NbtValue::Kind::List);
}

TEST(ConvertToDataVersion, RunsTheProcessRegistryBothWays) {
  UniversalSchematic schematic("s");
  schematic.metadata.data_version = 704;
  schematic.default_region.entities.push_back(entity_of("Cow"));
  schematic.set_block(0, 0, 0, BlockState("minecraft:grass_path").with_property("snowy", "false"));
  // No 1.12 grass path has a snowy property: the upgrade keeps it and says so.
  const auto up = schematic.convert_to_data_version(3000);
  // The block is the sole loss: the cow and the air entry convert without reporting one.
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].kind, loss::LossKind::FlatteningUnknownBlock);
  // The path names the block as it was before the conversion, though the entry ends up as a dirt
  // path.
  EXPECT_EQ(up[0].path, "palette[1] minecraft:grass_path");
  EXPECT_EQ(schematic.default_region.entities[0].id, "minecraft:cow");
  EXPECT_EQ(*schematic.get_block(0, 0, 0), BlockState("minecraft:dirt_path").with_property("snowy", "false"));
  schematic.convert_to_data_version(704);
  EXPECT_EQ(schematic.default_region.entities[0].id, "Cow");
  // The 1.12 grass path has no properties: the one the upgrade kept is dropped on the way down.
  EXPECT_EQ(*schematic.get_block(0, 0, 0), BlockState("minecraft:grass_path"));
  EXPECT_EQ(schematic.metadata.data_version, 704);
}

}  // namespace
}  // namespace kelvara::dataconverter::apply
