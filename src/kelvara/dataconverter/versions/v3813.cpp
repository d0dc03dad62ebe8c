// Data version 3813 (1.20.5): block positions are int arrays [X, Y, Z] instead of compounds, under
// keys in snake case.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3813 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Converters for each direction are registered under this one number, always at step 0.
constexpr std::int32_t kVersion = 3813;

using KeyPair = std::pair<std::string_view, std::string_view>;  // legacy key, new key

// Positions move in the listed order going up and in the same order going down.
template <std::size_t N>
void register_moves(engine::DataType& type, std::string_view id, const std::array<KeyPair, N>& keys) {
  // The lambda copies the key array because register_version passes a temporary that is gone once
  // the call returns, while the registered converter lives on.
  type.add_converter_for_id(id, kVersion, 0, [keys](NbtMap& data, EncodedVersion, EncodedVersion) {
    for (const auto& [legacy, modern] : keys) {
      // The value is reshaped while it still sits under the legacy key, then renamed: HivePos
      // {X:1, Y:64, Z:-3} becomes HivePos [1, 64, -3] and then hive_pos. A value that can't be
      // flattened still gets the new key.
      flatten_block_pos(data, legacy);
      data.rename_key(legacy, modern);
    }
  });
  type.add_reverse_converter_for_id(id, kVersion, 0, [keys](NbtMap& data, EncodedVersion, EncodedVersion) {
    for (const auto& [legacy, modern] : keys) {
      // The rename comes first here, because the next step looks the array up under the legacy
      // key.
      data.rename_key(modern, legacy);
      unflatten_block_pos(data, legacy);
    }
  });
}

}  // namespace

// Rewrites the compound under the same key and leaves renaming to the caller; the compass relies
// on that, as its key never changes.
void flatten_block_pos(NbtMap& data, std::string_view key) {
  const NbtMap* pos = data.get_map(key);
  if (!pos) return;
  const auto x = pos->get_i32("X");
  const auto y = pos->get_i32("Y");
  const auto z = pos->get_i32("Z");
  // A compound lacking any coordinate stays as it is, instead of being filled up with zeros. The
  // three numbers are read out before set_generic replaces the compound that `pos` points into.
  if (!x || !y || !z) return;
  data.set_generic(key, NbtValue::IntArray{*x, *y, *z});
}

// Inverse of flatten_block_pos, again under an unchanged key; a missing key or a value of another
// type is left alone.
void unflatten_block_pos(NbtMap& data, std::string_view key) {
  const auto* value = data.get(key);
  const auto* array = value ? value->get_if<NbtValue::IntArray>() : nullptr;
  // Only an array of exactly three numbers can be a position, which also keeps the indexing below
  // within bounds.
  if (!array || array->size() != 3) return;
  NbtMap pos;
  pos.set_i32("X", (*array)[0]);
  pos.set_i32("Y", (*array)[1]);
  pos.set_i32("Z", (*array)[2]);
  // The array is read through a pointer into `data`, so the compound has to be complete before it
  // replaces that value.
  data.set_map(key, std::move(pos));
}

void register_version(types::Registry& r) {
  register_moves(r.entity, "minecraft:bee",
                 std::to_array<KeyPair>({{"HivePos", "hive_pos"}, {"FlowerPos", "flower_pos"}}));
  register_moves(r.entity, "minecraft:end_crystal", std::to_array<KeyPair>({{"BeamTarget", "beam_target"}}));
  register_moves(r.entity, "minecraft:wandering_trader", std::to_array<KeyPair>({{"WanderTarget", "wander_target"}}));
  // These six raiders share one key pair, so each id gets its own copy of the same converter.
  for (std::string_view raider : {"minecraft:witch", "minecraft:ravager", "minecraft:pillager", "minecraft:illusioner",
                                  "minecraft:evoker", "minecraft:vindicator"})
    register_moves(r.entity, raider, std::to_array<KeyPair>({{"PatrolTarget", "patrol_target"}}));
  const auto at = types::encode(kVersion, 0);
  // Registered for entities of every id, since a leash isn't tied to one kind. A Leash compound
  // without X, Y and Z, such as one naming its holder by UUID, only has its key renamed.
  r.entity.converters.push_back({at, [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                   flatten_block_pos(entity, "Leash");
                                   entity.rename_key("Leash", "leash");
                                 }});
  r.entity.reverse_converters.push_back({at, [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                           // As in register_moves, the old key must be back before
                                           // the position is looked up under it.
                                           entity.rename_key("leash", "Leash");
                                           unflatten_block_pos(entity, "Leash");
                                         }});
  register_moves(r.tile_entity, "minecraft:beehive", std::to_array<KeyPair>({{"FlowerPos", "flower_pos"}}));
  register_moves(r.tile_entity, "minecraft:end_gateway", std::to_array<KeyPair>({{"ExitPortal", "exit_portal"}}));
  r.item_stack.add_converter_for_id("minecraft:compass", kVersion, 0,
                                    [](NbtMap& compass, EncodedVersion, EncodedVersion) {
                                      // Item stacks still have a "tag" at this version, and the
                                      // position lies inside it. Only the shape changes;
                                      // "LodestonePos" keeps its name in both directions.
                                      if (NbtMap* tag = compass.get_map_mut("tag"))
                                        flatten_block_pos(*tag, "LodestonePos");
                                    });
  r.item_stack.add_reverse_converter_for_id("minecraft:compass", kVersion, 0,
                                            [](NbtMap& compass, EncodedVersion, EncodedVersion) {
                                              if (NbtMap* tag = compass.get_map_mut("tag"))
                                                unflatten_block_pos(*tag, "LodestonePos");
                                            });
}

}  // namespace kelvara::dataconverter::versions::v3813
