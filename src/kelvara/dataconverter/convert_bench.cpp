// Converting a schematic across the whole version range, up and down: the cost follows the number
// of palette entries, block entities and entities, never the region's volume.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "kelvara/dataconverter/components.hpp"
#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/formats/litematic.hpp"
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

// A 1.12 schematic of a million cells (200 palette entries, 2,000 block entities, 2,000
// entities) across the flattening to 1631 and back, against writing and reading the same file.
UniversalSchematic legacy_million() {
  UniversalSchematic schematic("bench");
  schematic.metadata.data_version = 1343;
  auto& region = schematic.default_region;
  std::vector<BlockState> palette{
      BlockState("minecraft:stone").with_property("variant", "granite"),
      BlockState("minecraft:log").with_property("axis", "y").with_property("variant", "oak")};
  for (int i = static_cast<int>(palette.size()); i < 200; ++i)
    palette.push_back(BlockState("minecraft:wool").with_property("color", "c" + std::to_string(i)));
  const int side = 100;
  for (int x = 0; x < side; ++x)
    for (int y = 0; y < side; ++y)
      for (int z = 0; z < side; ++z)
        region.set_block(x, y, z, palette[static_cast<std::size_t>((x * 7 + y * 13 + z) % 200)]);
  for (int i = 0; i < 2000; ++i) {
    NbtMap chest;
    NbtMap item;
    item.set_string("id", "minecraft:stone");
    item.set_generic("Count", std::int8_t{1});
    chest.set_list("Items", {item});
    const kelvara::bounding_box::IVec3 at{i % side, i / side, 0};
    region.block_entities.insert(at, {"minecraft:chest", at, std::make_shared<const NbtMap>(chest)});
    kelvara::entity::Entity zombie;
    zombie.id = "minecraft:zombie";
    zombie.position = {0.5 + i % side, 1, 0.5};
    region.entities.push_back(zombie);
  }
  return schematic;
}

// Converts a million legacy cells up to `highest` and back to 1343, against writing and reading
// the same file.
void up_and_down_vs_file(benchmark::State& state, std::int32_t highest) {
  using Clock = std::chrono::steady_clock;
  const UniversalSchematic source = legacy_million();
  double file_seconds = 0;
  double convert_seconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto bytes = kelvara::formats::litematic::to_litematic(source);
    auto read = kelvara::formats::litematic::from_litematic(*bytes);
    file_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    read->convert_to_data_version(highest);
    benchmark::DoNotOptimize(read->convert_to_data_version(1343));
    convert_seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["write_and_read_s"] = file_seconds;
  state.counters["convert_up_and_down_s"] = convert_seconds;
  state.counters["vs_file"] = convert_seconds / file_seconds;
}

void flattening_vs_file(benchmark::State& state) { up_and_down_vs_file(state, 1631); }
BENCHMARK(flattening_vs_file)->Iterations(1)->Unit(benchmark::kSecond);

// The same million cells across every data version, 1343 to 4763 and back.
void whole_chain_vs_file(benchmark::State& state) { up_and_down_vs_file(state, 4763); }
BENCHMARK(whole_chain_vs_file)->Iterations(1)->Unit(benchmark::kSecond);

// The attribute modifiers of 1.21 over an item with 100,000 modifiers of distinct ids, against
// copying the item: the ids are kept in a map beside the list, so the step stays linear.
NbtMap item_with_modifiers(int count) {
  using kelvara::nbt::NbtValue;
  NbtValue::List modifiers;
  modifiers.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    NbtMap modifier;
    modifier.set_string("type", "minecraft:generic.armor");
    modifier.set_generic("uuid", NbtValue::IntArray{i, i * 7, -i, 12345});
    modifier.set_string("name", "modifier " + std::to_string(i));
    modifier.set_generic("amount", 0.5 * i);
    modifier.set_string("operation", "add_value");
    modifiers.emplace_back(std::move(modifier));
  }
  NbtMap holder;
  holder.set_list("modifiers", std::move(modifiers));
  NbtMap components;
  components.set_map("minecraft:attribute_modifiers", std::move(holder));
  NbtMap item;
  item.set_string("id", "minecraft:diamond_sword");
  item.set_i32("count", 1);
  item.set_map("components", std::move(components));
  return item;
}

void attribute_modifier_ids_vs_copy(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const NbtMap item = item_with_modifiers(100'000);
  const auto modifiers = [](NbtMap& stack) -> auto& {
    return *stack.get_map_mut("components")->get_map_mut("minecraft:attribute_modifiers")->get_list_mut("modifiers");
  };
  double copy_seconds = 1e9;
  double step_seconds = 1e9;
  for (auto _ : state) {
    // Interleaved rounds, the fastest of each, so a busy moment on a shared machine counts less.
    for (int round = 0; round < 5; ++round) {
      auto start = Clock::now();
      NbtMap copy = item;
      benchmark::DoNotOptimize(copy);
      copy_seconds = std::min(copy_seconds, std::chrono::duration<double>(Clock::now() - start).count());
      // The converter's own work on an item it holds: the list is taken apart, not copied.
      start = Clock::now();
      auto& list = modifiers(copy);
      list = kelvara::dataconverter::versions::v3945::remap_modifiers(std::move(list));
      benchmark::DoNotOptimize(list);
      step_seconds = std::min(step_seconds, std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  state.counters["copy_s"] = copy_seconds;
  state.counters["step_s"] = step_seconds;
  state.counters["vs_copy"] = step_seconds / copy_seconds;
}
BENCHMARK(attribute_modifier_ids_vs_copy)->Iterations(1)->Unit(benchmark::kSecond);

// A 256 x 256 x 64 schematic of 1.12 legacy states (every state of the flattening tables, spread
// over the cells) to the newest data version, against the same schematic already at 1.13: the
// flattening's own steps must not dominate.
UniversalSchematic legacy_terrain() {
  UniversalSchematic schematic("bench");
  schematic.metadata.data_version = 1343;
  std::vector<BlockState> palette;
  for (const auto& row : kelvara::dataconverter::flattening::block_rows())
    for (const auto& legacy : row.legacy) {
      BlockState block{std::string(legacy.name)};
      for (const auto& [key, value] : legacy.properties) block = std::move(block).with_property(key, value);
      palette.push_back(std::move(block));
    }
  auto& region = schematic.default_region;
  for (int x = 0; x < 256; ++x)
    for (int z = 0; z < 256; ++z)
      for (int y = 0; y < 64; ++y)
        region.set_block(x, y, z, palette[static_cast<std::size_t>(x * 7 + y * 13 + z * 31) % palette.size()]);
  return schematic;
}

void legacy_to_newest_vs_from_113(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const UniversalSchematic legacy = legacy_terrain();
  UniversalSchematic flattened = legacy;
  flattened.convert_to_data_version(1519);
  constexpr std::int32_t newest = 4790;
  double legacy_seconds = 1e9;
  double flattened_seconds = 1e9;
  for (auto _ : state) {
    // Interleaved rounds, the fastest of each; the copies are made outside the clock.
    for (int round = 0; round < 3; ++round) {
      UniversalSchematic a = legacy;
      auto start = Clock::now();
      benchmark::DoNotOptimize(a.convert_to_data_version(newest));
      legacy_seconds = std::min(legacy_seconds, std::chrono::duration<double>(Clock::now() - start).count());
      UniversalSchematic b = flattened;
      start = Clock::now();
      benchmark::DoNotOptimize(b.convert_to_data_version(newest));
      flattened_seconds = std::min(flattened_seconds, std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  state.counters["from_112_s"] = legacy_seconds;
  state.counters["from_113_s"] = flattened_seconds;
  state.counters["vs_113"] = legacy_seconds / flattened_seconds;
}
BENCHMARK(legacy_to_newest_vs_from_113)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
