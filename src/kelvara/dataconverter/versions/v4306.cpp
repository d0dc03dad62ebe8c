// Data version 4306 (1.21.5): the thrown potion splits into splash and lingering potions, told
// apart by the item it carries.
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4306 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 4306;
constexpr std::string_view kLingering = "minecraft:lingering_potion";

void update_potion(NbtMap& potion, EncodedVersion, EncodedVersion) {
  const NbtMap* item = potion.get_map("Item");
  const bool lingering = item && item->get_string("id") == kLingering;
  potion.set_string("id", lingering ? std::string(kLingering) : "minecraft:splash_potion");
}

void revert_potion(NbtMap& potion, EncodedVersion, EncodedVersion) { potion.set_string("id", "minecraft:potion"); }

}  // namespace

void register_version(types::Registry& r) {
  r.entity.add_converter_for_id("minecraft:potion", kVersion, 0, update_potion);
  r.entity.add_reverse_converter_for_id("minecraft:splash_potion", kVersion, 0, revert_potion);
  r.entity.add_reverse_converter_for_id(kLingering, kVersion, 0, revert_potion);
  // The new ids walk what the old one walked; the old id itself walks nothing from here on.
  r.entity.copy_walkers(kVersion, 0, "minecraft:potion", "minecraft:splash_potion");
  r.entity.copy_walkers(kVersion, 0, "minecraft:potion", kLingering);
  r.entity.add_walker(kVersion, 0, "minecraft:potion",
                      types::make_walker([](const types::Registry&, NbtMap&, EncodedVersion, EncodedVersion) {}));
}

}  // namespace kelvara::dataconverter::versions::v4306
