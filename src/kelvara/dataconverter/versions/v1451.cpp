// Data version 1451 (1.13): what tile entities and entities still name by numeric block id and
// data value (a moving piston's block, a falling block, an enderman's carried block, the block an
// arrow is stuck in, a minecart's shown block) becomes a block state, and back where the legacy
// numbering has one. Its steps run in a piece of their own (the registry's breakpoints).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v1451 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 1451;
constexpr std::int32_t kPistonStep = 2;
constexpr std::int32_t kEntityStep = 3;

struct BlockKeys {
  std::string_view block;
  std::string_view data;
  std::string_view state;
};

constexpr BlockKeys kDisplayKeys{"DisplayTile", "DisplayData", "DisplayState"};
constexpr BlockKeys kArrowKeys{"inTile", "inData", "inBlockState"};
constexpr BlockKeys kCarriedKeys{"carried", "carriedData", "carriedBlockState"};

constexpr std::array<std::string_view, 7> kMinecarts = {"minecraft:commandblock_minecart", "minecraft:minecart",
                                                        "minecraft:chest_minecart",        "minecraft:furnace_minecart",
                                                        "minecraft:tnt_minecart",          "minecraft:hopper_minecart",
                                                        "minecraft:spawner_minecart"};

constexpr std::array<std::string_view, 8> kThrown = {
    "minecraft:egg",          "minecraft:ender_pearl",    "minecraft:fireball",
    "minecraft:potion",       "minecraft:small_fireball", "minecraft:snowball",
    "minecraft:wither_skull", "minecraft:xp_bottle"};

std::int32_t packed(std::int32_t block, std::int32_t data) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(block) * 16U) | (data & 15);
}

// The packed legacy id of a state, also of a state that is still in the legacy form.
std::optional<std::int32_t> numeric_of(const NbtMap& state) {
  if (auto n = flattening::flat_to_numeric(state)) return *n;
  if (auto flat = flattening::flatten_nbt(state))
    if (auto n = flattening::flat_to_numeric(*flat)) return *n;
  return std::nullopt;
}

std::int32_t block_number(const NbtMap& entity, std::string_view key) {
  if (auto number = entity.get_i32(key)) return *number;
  auto name = entity.get_string(key);
  return flattening::entity_block_id(name ? *name : std::string_view());
}

void flatten_piston(NbtMap& piston, EncodedVersion, EncodedVersion) {
  const auto block = piston.get_i32("blockId");
  const auto data = piston.get_i32("blockData");
  piston.remove("blockId");
  piston.remove("blockData");
  const std::int32_t id =
      (block ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*block) * 16U) : 0) | (data ? *data & 15 : 0);
  piston.set_map("blockState", flattening::get_nbt_for_id(id));
}

void unflatten_piston(NbtMap& piston, EncodedVersion, EncodedVersion) {
  const NbtMap* found = piston.get_map("blockState");
  if (!found) return;
  const NbtMap state = *found;
  piston.remove("blockState");
  if (auto n = numeric_of(state)) {
    piston.set_i32("blockId", *n >> 4);
    piston.set_i32("blockData", *n & 15);
    return;
  }
  loss::report_loss(kVersion, loss::LossKind::FlatteningUnknownBlock, false,
                    "piston blockState has no pre-1.13 numeric id; blockId/blockData not restored");
}

void flatten_falling_block(NbtMap& block, EncodedVersion, EncodedVersion) {
  std::int32_t id = 0;
  if (block.has_key("Block"))
    id = block_number(block, "Block");
  else if (auto tile_id = block.get_i32("TileID"))
    id = *tile_id;
  else
    id = static_cast<std::uint8_t>(block.get_i32("Tile").value_or(0));
  const std::int32_t data = block.get_i32("Data").value_or(0);
  for (std::string_view key : {"Block", "Data", "TileID", "Tile"}) block.remove(key);
  block.set_map("BlockState", flattening::get_nbt_for_id(packed(id, data)));
}

void unflatten_falling_block(NbtMap& block, EncodedVersion, EncodedVersion) {
  const NbtMap* found = block.get_map("BlockState");
  if (!found) return;
  const NbtMap state = *found;
  block.remove("BlockState");
  const auto n = numeric_of(state);
  std::optional<NbtMap> legacy;
  if (auto unflattened = flattening::unflatten_nbt(state))
    legacy = std::visit([](auto& chosen) { return std::move(chosen.state); }, *unflattened);
  else if (flattening::flatten_nbt(state))
    legacy = state;
  const auto name = legacy ? legacy->get_string("Name") : std::nullopt;
  if (n && name) {
    block.set_string("Block", std::string(*name));
    block.set_i32("Data", *n & 15);
    return;
  }
  loss::report_loss(kVersion, loss::LossKind::FlatteningUnknownBlock, false,
                    "falling_block BlockState has no pre-1.13 form; Block/Data not restored");
}

types::ConverterFn flatten_entity_state(BlockKeys keys) {
  return [keys](NbtMap& entity, EncodedVersion, EncodedVersion) {
    const std::int32_t block = block_number(entity, keys.block);
    const std::int32_t data = entity.get_i32(keys.data).value_or(0);
    entity.remove(keys.block);
    entity.remove(keys.data);
    entity.set_map(keys.state, flattening::get_nbt_for_id(packed(block, data)));
  };
}

types::ConverterFn unflatten_entity_state(BlockKeys keys) {
  return [keys](NbtMap& entity, EncodedVersion, EncodedVersion) {
    const NbtMap* found = entity.get_map(keys.state);
    if (!found) return;
    const NbtMap state = *found;
    entity.remove(keys.state);
    if (auto n = numeric_of(state)) {
      entity.set_i32(keys.block, *n >> 4);
      entity.set_i32(keys.data, *n & 15);
      return;
    }
    loss::report_loss(
        kVersion, loss::LossKind::FlatteningUnknownBlock, false,
        fmt::format("{} block state has no pre-1.13 numeric id; legacy {} not restored", keys.state, keys.block));
  };
}

types::Walker block_state_path(std::string_view key) {
  return types::make_walker([key](const Registry& r, NbtMap& data, EncodedVersion from, EncodedVersion to) {
    walker::convert(r, r.block_state, data, key, from, to);
  });
}

types::Walker text_component_path(std::string_view key) {
  return types::make_walker([key](const Registry& r, NbtMap& data, EncodedVersion from, EncodedVersion to) {
    walker::convert(r, r.text_component, data, key, from, to);
  });
}

void spawner_walker(const Registry& r, NbtMap& minecart, EncodedVersion from, EncodedVersion to) {
  r.spawner.convert(r, minecart, from, to);
}

}  // namespace

void register_version(Registry& r) {
  auto& t = r.tile_entity;
  auto& e = r.entity;
  t.add_walker(kVersion, 0, "minecraft:trapped_chest", walker::item_lists({"Items"}));
  t.add_converter_for_id("minecraft:piston", kVersion, kPistonStep, flatten_piston);
  t.add_walker(kVersion, kPistonStep, "minecraft:piston", block_state_path("blockState"));

  const int s = kEntityStep;
  e.add_converter_for_id("minecraft:falling_block", kVersion, s, flatten_falling_block);
  e.add_converter_for_id("minecraft:enderman", kVersion, s, flatten_entity_state(kCarriedKeys));
  e.add_converter_for_id("minecraft:arrow", kVersion, s, flatten_entity_state(kArrowKeys));
  e.add_converter_for_id("minecraft:spectral_arrow", kVersion, s, flatten_entity_state(kArrowKeys));
  for (std::string_view minecart : kMinecarts)
    e.add_converter_for_id(minecart, kVersion, s, flatten_entity_state(kDisplayKeys));
  for (std::string_view thrown : kThrown)
    e.add_converter_for_id(thrown, kVersion, s,
                           [](NbtMap& entity, EncodedVersion, EncodedVersion) { entity.remove("inTile"); });

  e.add_walker(kVersion, s, "minecraft:potion", walker::items({"Potion"}));
  e.add_walker(kVersion, s, "minecraft:arrow", block_state_path("inBlockState"));
  e.add_walker(kVersion, s, "minecraft:enderman", block_state_path("carriedBlockState"));
  e.add_walker(kVersion, s, "minecraft:falling_block", block_state_path("BlockState"));
  e.add_walker(kVersion, s, "minecraft:falling_block", walker::tile_entities({"TileEntityData"}));
  e.add_walker(kVersion, s, "minecraft:spectral_arrow", block_state_path("inBlockState"));
  e.add_walker(kVersion, s, "minecraft:chest_minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:chest_minecart", walker::item_lists({"Items"}));
  e.add_walker(kVersion, s, "minecraft:commandblock_minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:commandblock_minecart", text_component_path("LastOutput"));
  e.add_walker(kVersion, s, "minecraft:furnace_minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:hopper_minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:hopper_minecart", walker::item_lists({"Items"}));
  e.add_walker(kVersion, s, "minecraft:minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:spawner_minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:spawner_minecart", types::make_walker(spawner_walker));
  e.add_walker(kVersion, s, "minecraft:tnt_minecart", block_state_path("DisplayState"));

  t.add_reverse_converter_for_id("minecraft:piston", kVersion, kPistonStep, unflatten_piston);
  e.add_reverse_converter_for_id("minecraft:falling_block", kVersion, s, unflatten_falling_block);
  e.add_reverse_converter_for_id("minecraft:enderman", kVersion, s, unflatten_entity_state(kCarriedKeys));
  e.add_reverse_converter_for_id("minecraft:arrow", kVersion, s, unflatten_entity_state(kArrowKeys));
  e.add_reverse_converter_for_id("minecraft:spectral_arrow", kVersion, s, unflatten_entity_state(kArrowKeys));
  for (std::string_view minecart : kMinecarts)
    e.add_reverse_converter_for_id(minecart, kVersion, s, unflatten_entity_state(kDisplayKeys));
}

}  // namespace kelvara::dataconverter::versions::v1451
