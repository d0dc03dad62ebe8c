// Data version 4064 (1.21.2): fire resistance of items becomes damage resistance to the fire tag.
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4064 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 4064;
constexpr std::string_view kFireTag = "#minecraft:is_fire";

void update_item(NbtMap& item, EncodedVersion, EncodedVersion) {
  NbtMap* components = item.get_map_mut("components");
  if (!components || components->empty() || !components->remove("minecraft:fire_resistant")) return;
  NbtMap resistance;
  resistance.set_string("types", std::string(kFireTag));
  components->set_map("minecraft:damage_resistant", std::move(resistance));
}

// Resistance to any other damage has no older form and stays as it is.
void revert_item(NbtMap& item, EncodedVersion, EncodedVersion) {
  NbtMap* components = item.get_map_mut("components");
  const NbtMap* resistance = components ? components->get_map("minecraft:damage_resistant") : nullptr;
  if (!resistance || resistance->empty() || resistance->get_string("types") != kFireTag) return;
  components->remove("minecraft:damage_resistant");
  components->set_map("minecraft:fire_resistant", NbtMap{});
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.item_stack.converters.push_back({at, update_item});
  r.item_stack.reverse_converters.push_back({at, revert_item});
}

}  // namespace kelvara::dataconverter::versions::v4064
