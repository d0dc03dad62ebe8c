/*
 * Checks the converter registry from two sides: the process-wide one that registry() returns, and
 * small ones that build() makes from hand-filled VersionModules. The first shows the real version
 * table and renames, the second shows where the build puts a module's callbacks and in what order
 * it runs them. Data is converted in place, upwards by up and downwards by down, and the tests
 * then read the changed map. Most tests start just below the version whose change they check,
 * since both ends are whole-version end points.
 */
#include "kelvara/dataconverter/registry.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::registry {
namespace {

using types::encode;
using types::end_point;
using types::kBreakStep;
using types::NbtMap;
using types::NbtValue;

NbtMap with_id(std::string_view key, const std::string& id) {
  NbtMap data;
  data.set_string(key, id);
  return data;
}

void up(const Registry& r, const DataType& type, NbtMap& data, std::int32_t from, std::int32_t to) {
  convert_forward(r, type, data, end_point(from), end_point(to));
}

// The reverse conversion needs an open loss session, so it runs inside run_reverse, which hands
// back the losses recorded on the way. Here `from` is the newer version.
std::vector<loss::LossEntry> down(const Registry& r, const DataType& type, NbtMap& data, std::int32_t from,
                                  std::int32_t to) {
  return loss::run_reverse([&] { convert_reverse_under_session(r, type, data, end_point(from), end_point(to)); });
}

TEST(Registry, HoldsTheTenBreakpointsInOrder) {
  // A version may break twice at different steps: 1451 at step 0 and at kBreakStep, 3818 at step 5
  // and at kBreakStep. The vectors compare in order, so a swapped pair fails too.
  EXPECT_EQ(registry().breakpoints,
            (std::vector<EncodedVersion>{encode(1451, 0), encode(1451, kBreakStep), encode(2730, kBreakStep),
                                         encode(2975, kBreakStep), encode(3337, kBreakStep), encode(3818, 5),
                                         encode(3818, kBreakStep), encode(3839, kBreakStep), encode(4290, 1),
                                         encode(4671, kBreakStep)}));
  EXPECT_EQ(build_versions().size(), 175u);
  EXPECT_EQ(std::ranges::count_if(build_versions(), &BuildVersion::by_build), 91);
  EXPECT_TRUE(std::ranges::is_sorted(build_versions(), {}, &BuildVersion::version));
}

// Every data version is registered exactly once: by its module, or by the build from the
// callbacks of that version (3938 registers once per arrow id).
TEST(Registry, RegistersEveryDataVersionOnceByModuleOrByBuild) {
  const VersionModules& modules = installed_modules();
  std::set<std::int32_t> by_build;
  std::set<std::int32_t> by_module;
  for (const auto& [version, built] : build_versions()) (built ? by_build : by_module).insert(version);
  std::set<std::int32_t> registers;
  for (const auto& [version, fn] : modules.registers) {
    EXPECT_TRUE(fn) << version;
    registers.insert(version);
  }
  // 3938 has a hook of its own that takes an arrow id, so it is not in the registers map. It is
  // taken out before the comparison and counted again as the + 1 below.
  by_module.erase(3938);
  EXPECT_TRUE(modules.register_arrow_3938);
  EXPECT_EQ(registers, by_module);
  // A callback may only be keyed to a version the build registers; one keyed to a module's version
  // fails here.
  for (const auto* callbacks : {&modules.forward, &modules.reverse})
    for (const auto& [key, fn] : *callbacks) EXPECT_TRUE(by_build.contains(key.version)) << key.version;
  for (const auto& [key, fn] : modules.walkers) EXPECT_TRUE(by_build.contains(key.version)) << key.version;
  // Sets drop repeats, so the sum reaches 175 only if no version is listed twice with the same
  // flag: 91 by the build, 83 by modules and 3938.
  EXPECT_EQ(by_build.size() + by_module.size() + 1, 175u);
  EXPECT_EQ(build_versions().front().version, 99);
  EXPECT_EQ(build_versions().back().version, 4763);
}

TEST(Registry, IsBuiltOnceForEveryThread) {
  const Registry* seen[2] = {};
  // Each thread writes its own slot and both are joined before the slots are read, so no lock is
  // needed.
  std::thread a([&] { seen[0] = &registry(); });
  std::thread b([&] { seen[1] = &registry(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], &registry());
}

TEST(Registry, ModulesRunInAscendingOrderAndConvertersEndSorted) {
  std::vector<std::string> order;
  VersionModules modules;
  // Listed out of order on purpose: the build has to run them as 99, 1451, 3818.
  for (std::int32_t version : {3818, 99, 1451}) {
    modules.registers[version] = [&order, version](Registry& r) {
      order.push_back(std::to_string(version));
      // Registered high first: the build's stable sort must put it last, keeping ties in order.
      r.item_stack.converters.push_back({encode(version, 9), nullptr});
      r.item_stack.converters.push_back({encode(version, 0), nullptr});
    };
  }
  // Called once per arrow id, after 3818 because 3938 is higher, with the spectral arrow first.
  modules.register_arrow_3938 = [&order](Registry&, std::string_view id) { order.push_back(std::string(id)); };
  Registry r = build(modules);
  EXPECT_EQ(order, (std::vector<std::string>{"99", "1451", "3818", "minecraft:spectral_arrow", "minecraft:arrow"}));
  EXPECT_TRUE(std::ranges::is_sorted(r.item_stack.converters, {}, &types::Converter::version));
  // The modules above add only item stack converters, so this and the next check cover the rows
  // the build adds itself.
  EXPECT_TRUE(std::ranges::is_sorted(r.entity.converters, {}, &types::Converter::version));
  EXPECT_TRUE(std::ranges::is_sorted(r.block_name.reverse_converters, {}, &types::ValueConverter::version));
}

TEST(BuildRows, RenameEntitiesAndBiomesBothWays) {
  const Registry& r = registry();
  NbtMap cow = with_id("id", "Cow");
  up(r, r.entity, cow, 704, 705);
  EXPECT_EQ(cow.get_string("id"), "minecraft:cow");
  down(r, r.entity, cow, 705, 704);
  EXPECT_EQ(cow.get_string("id"), "Cow");

  NbtValue biome("minecraft:mesa");
  r.biome.convert(biome, end_point(2552), end_point(2553));
  EXPECT_EQ(*biome.get_if<std::string>(), "minecraft:badlands");
  // The order of the two end points picks the direction, so the same convert call goes back when
  // the newer one comes first.
  loss::run_reverse([&] { r.biome.convert(biome, end_point(2553), end_point(2552)); });
  EXPECT_EQ(*biome.get_if<std::string>(), "minecraft:mesa");

  NbtMap chest = with_id("id", "chest");
  up(r, r.tile_entity, chest, 703, 704);
  EXPECT_EQ(chest.get_string("id"), "minecraft:chest");

  NbtValue sherd("minecraft:skull_pottery_shard");
  r.item_name.convert(sherd, end_point(3446), end_point(3447));
  EXPECT_EQ(*sherd.get_if<std::string>(), "minecraft:skull_pottery_sherd");
}

TEST(BuildRows, WalkersOfOneIdRunInTheirListedOrder) {
  const Registry& r = registry();
  const auto& donkey = r.entity.walkers.find("minecraft:donkey")->second;
  // The 705 set (items, then the saddle) and the 4300 one, where the saddle has left for equipment.
  ASSERT_EQ(donkey.size(), 2u);
  // Walker sets are ordered by encoded version, so begin is the oldest and rbegin the newest.
  EXPECT_EQ(donkey.begin()->first, encode(705, 0));
  EXPECT_EQ(donkey.begin()->second.size(), 2u);
  EXPECT_EQ(donkey.rbegin()->first, encode(4300, 0));
  EXPECT_EQ(donkey.rbegin()->second.size(), 1u);

  // The horse's saddle is converted as an item stack by the 705 walker.
  VersionModules modules;
  modules.registers[99] = [](Registry& reg) {
    // Marks each item stack it converts, so the mark on the saddle proves that the horse's walker
    // passed it on.
    reg.item_stack.converters.push_back(
        {encode(99, 0), [](NbtMap& item, auto, auto) { item.set_string("seen", "yes"); }});
  };
  Registry mine = build(modules);
  NbtMap horse = with_id("id", "minecraft:horse");
  horse.set_map("SaddleItem", with_id("id", "saddle"));
  // The range starts below 99, where the mark is made, and ends past 705, where the walker is
  // registered.
  mine.entity.convert(mine, horse, end_point(98), end_point(800));
  EXPECT_EQ(horse.get_map("SaddleItem")->get_string("seen"), "yes");
}

TEST(BuildRows, ModuleCallbacksAreRegisteredWhereTheBuildSays) {
  VersionModules modules;
  // Callbacks are keyed by version, type name and id, and run only for data with that id: below,
  // the lava cauldron crosses 2679 unchanged.
  modules.forward[{101, "TileEntity", "Sign"}] = [](NbtMap& sign, auto, auto) { sign.set_string("Text1", "{}"); };
  modules.reverse[{2679, "BlockState", "minecraft:water_cauldron"}] = [](NbtMap& state, auto, auto) {
    state.set_string("Name", "minecraft:cauldron");
  };
  modules.entity_rename_143 = types::make_renamer([](std::string_view id) -> std::optional<std::string> {
    if (id == "TippedArrow") return "Arrow";
    // An empty result leaves the id as it is.
    return std::nullopt;
  });
  // Declared before the registry because the walker stored in it keeps a reference to this vector.
  std::vector<std::string> walked;
  // 1470 comes before 1483, so the walker is already there when the build copies it to the new id.
  modules.registers[1470] = [&walked](Registry& reg) {
    reg.entity.add_walker(1470, 0, "minecraft:puffer_fish",
                          types::make_walker([&walked](const Registry&, NbtMap& fish, auto, auto) {
                            walked.push_back(std::string(*fish.get_string("id")));
                          }));
  };
  Registry r = build(modules);

  NbtMap sign = with_id("id", "Sign");
  up(r, r.tile_entity, sign, 100, 101);
  EXPECT_EQ(sign.get_string("Text1"), "{}");

  NbtMap water = with_id("Name", "minecraft:water_cauldron");
  NbtMap lava = with_id("Name", "minecraft:lava_cauldron");
  down(r, r.block_state, water, 2700, 2678);
  down(r, r.block_state, lava, 2700, 2678);
  EXPECT_EQ(water.get_string("Name"), "minecraft:cauldron");
  EXPECT_EQ(lava.get_string("Name"), "minecraft:lava_cauldron");

  NbtMap arrow = with_id("id", "TippedArrow");
  // Stops at 500, short of the 705 rename that gives entities their minecraft: ids.
  up(r, r.entity, arrow, 142, 500);
  EXPECT_EQ(arrow.get_string("id"), "Arrow");
  down(r, r.entity, arrow, 500, 142);
  // Two ids became one on the way up, so the way down keeps Arrow.
  EXPECT_EQ(arrow.get_string("id"), "Arrow");

  // 1483 copied the puffer fish walkers to the renamed id.
  NbtMap fish = with_id("id", "minecraft:puffer_fish");
  up(r, r.entity, fish, 1482, 1483);
  EXPECT_EQ(fish.get_string("id"), "minecraft:pufferfish");
  // The new id shows that the rename came before the walk; without the copied walker the list
  // would be empty.
  EXPECT_EQ(walked, (std::vector<std::string>{"minecraft:pufferfish"}));
}

}  // namespace
}  // namespace kelvara::dataconverter::registry
