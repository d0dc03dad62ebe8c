// Converting a schematic across the whole version range, up and down: the cost follows the number
// of palette entries, block entities and entities, never the region's volume.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "kelvara/dataconverter/components.hpp"
#include "kelvara/universal_schematic.hpp"

namespace {

using kelvara::block_state::BlockState;
using kelvara::nbt::NbtMap;
using kelvara::universal_schematic::UniversalSchematic;

UniversalSchematic populated(int elements) {
  UniversalSchematic schematic("bench");
  schematic.metadata.data_version = 1500;
  auto& region = schematic.default_region;
  for (int i = 0; i < elements; ++i) {
    region.set_block(i, 0, 0, BlockState("minecraft:block_" + std::to_string(i)).with_property("facing", "north"));
    NbtMap chest;
    chest.set_list("Items", {NbtMap{}});
    region.block_entities.insert({i, 1, 0}, {"minecraft:chest", {i, 1, 0}, std::make_shared<const NbtMap>(chest)});
    kelvara::entity::Entity cow;
    cow.id = "minecraft:cow";
    region.entities.push_back(cow);
  }
  return schematic;
}

void convert_up_and_down(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  UniversalSchematic schematic = populated(elements);
  for (auto _ : state) {
    schematic.convert_to_data_version(4700);
    benchmark::DoNotOptimize(schematic.convert_to_data_version(1500));
  }
  state.SetItemsProcessed(state.iterations() * 2 * 3 * elements);
}
BENCHMARK(convert_up_and_down)->Arg(64)->Arg(1024);

void item_stack_round_trip(benchmark::State& state) {
  NbtMap stack;
  stack.set_string("id", "minecraft:diamond_sword");
  stack.set_generic("Count", std::int8_t{1});
  NbtMap tag;
  tag.set_i32("Damage", 12);
  tag.set_i32("HideFlags", 3);
  NbtMap display;
  display.set_string("Name", R"({"text":"Blade"})");
  tag.set_map("display", display);
  stack.set_map("tag", tag);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        kelvara::dataconverter::components::unconvert_item(kelvara::dataconverter::components::convert_item(stack)));
  }
}
BENCHMARK(item_stack_round_trip);

}  // namespace
