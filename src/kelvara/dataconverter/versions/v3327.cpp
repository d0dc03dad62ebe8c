// Data version 3327 (1.19.4): the decorated pot's shards and item, and the suspicious sand's item,
// are walked.
#include <cstdint>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3327 {

namespace {

constexpr std::int32_t kVersion = 3327;

}  // namespace

void register_version(types::Registry& r) {
  r.tile_entity.add_walker(kVersion, 0, "minecraft:decorated_pot",
                           types::make_walker([](const types::Registry& reg, types::NbtMap& pot,
                                                 types::EncodedVersion from, types::EncodedVersion to) {
                             // The shards are a list of bare item names, not item stacks, so they
                             // go through the item name type.
                             walker::convert_value_list(reg.item_name, pot, "shards", from, to);
                           }));
  // The pot's own item is a full stack, hence a second walker on the same id beside the one for
  // the shards.
  r.tile_entity.add_walker(kVersion, 0, "minecraft:decorated_pot", walker::items({"item"}));
  // Version 3438 copies this id's walkers to the brushable block, so the item is still walked
  // under the new name.
  r.tile_entity.add_walker(kVersion, 0, "minecraft:suspicious_sand", walker::items({"item"}));
}

}  // namespace kelvara::dataconverter::versions::v3327
