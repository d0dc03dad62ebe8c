// Data version 3448 (1.20): the decorated pot's "shards" are its "sherds", walked under the new key.
#include <cstdint>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3448 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Gives the decorated pot's tile entity a key rename in each direction and two walkers, one
// passing the "sherds" list through the item name type and one for the pot's single "item".
constexpr std::int32_t kVersion = 3448;
constexpr std::string_view kPot = "minecraft:decorated_pot";

}  // namespace

void register_version(types::Registry& r) {
  r.tile_entity.add_walker(
      kVersion, 0, kPot,
      types::make_walker([](const types::Registry& reg, NbtMap& pot, EncodedVersion from, EncodedVersion to) {
        // The list is looked up under the new key alone, so one that still sits under "shards" is
        // not reached from here.
        walker::convert_value_list(reg.item_name, pot, "sherds", from, to);
      }));
  r.tile_entity.add_walker(kVersion, 0, kPot, walker::items({"item"}));
  // The two renames mirror each other, so a pot taken up and back down has its list under "shards"
  // again.
  r.tile_entity.add_converter_for_id(
      kPot, kVersion, 0, [](NbtMap& pot, EncodedVersion, EncodedVersion) { pot.rename_key("shards", "sherds"); });
  r.tile_entity.add_reverse_converter_for_id(
      kPot, kVersion, 0, [](NbtMap& pot, EncodedVersion, EncodedVersion) { pot.rename_key("sherds", "shards"); });
}

}  // namespace kelvara::dataconverter::versions::v3448
