#pragma once
// Converting schematic content between data versions with the converter registry: every region's
// palette entries, block entities and entities (the cells keep their palette indices, so the cost
// follows the palette and entity counts, not the volume). Upgrades run forward and answer what the
// forward tables do not hold; downgrades run in a reverse loss session and answer what could not
// be carried back. The usual entry point is
// `UniversalSchematic::convert_to_data_version`; the functions here take the registry so tests
// can convert with small registries of their own.
//
//   auto losses = schematic.convert_to_data_version(3465);  // what was lost or left as it was

#include <cstdint>
#include <vector>

#include "kelvara/block_state.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/entity.hpp"
#include "kelvara/region.hpp"

namespace kelvara::universal_schematic {
class UniversalSchematic;
}

namespace kelvara::dataconverter::apply {

using block_entity::generic::BlockEntity;
using block_state::BlockState;
using loss::LossEntry;
using region::Region;
using registry::Registry;
using universal_schematic::UniversalSchematic;

// The schematic's data version (else `mc_version`, else 4790) to `target`; both versions are
// then `target`.
std::vector<LossEntry> convert_schematic(UniversalSchematic& schematic, std::int32_t target,
                                         const Registry& reg = registry::registry());

void convert_region(Region& region, std::int32_t source, std::int32_t target,
                    const Registry& reg = registry::registry());
// Opens (or joins) a reverse loss session; answers the losses when it opened it.
std::vector<LossEntry> convert_schematic_reverse(UniversalSchematic& schematic, std::int32_t source,
                                                 std::int32_t target, const Registry& reg = registry::registry());
// Inside a reverse session; each element is converted under its own loss path segment.
void convert_region_reverse(Region& region, std::int32_t source, std::int32_t target,
                            const Registry& reg = registry::registry());

void convert_block_state_struct(BlockState& state, std::int32_t source, std::int32_t target,
                                const Registry& reg = registry::registry());
void convert_block_state_struct_reverse(BlockState& state, std::int32_t source, std::int32_t target,
                                        const Registry& reg = registry::registry());
void convert_block_entity_struct(BlockEntity& block_entity, std::int32_t source, std::int32_t target,
                                 const Registry& reg = registry::registry());
void convert_entity_struct(entity::Entity& entity, std::int32_t source, std::int32_t target,
                           const Registry& reg = registry::registry());

// The two value trees kind for kind; the entity tree's `Boolean` becomes a byte of 1 or 0.
nbt::NbtMap entity_map_to_nbt(const entity::EntityMap& map);
entity::EntityMap nbt_map_to_entity(const nbt::NbtMap& map);
nbt::NbtValue entity_value_to_nbt(const entity::NbtValue& value);
entity::NbtValue nbt_value_to_entity(const nbt::NbtValue& value);

}  // namespace kelvara::dataconverter::apply
