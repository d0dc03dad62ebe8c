// Data version 4054 (1.21.2): the ominous banner carries its "uncommon" rarity as a component; the
// build registers the converters for the banner block entity and the white banner item.
#include <cstdint>
#include <string>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4054 {

namespace {

constexpr std::int32_t kVersion = 4054;
constexpr std::string_view kOminousBanner = "block.minecraft.ominous_banner";

// The components of an ominous banner, or nothing for any other data.
types::NbtMap* ominous_components(types::NbtMap& data) {
  types::NbtMap* components = data.get_map_mut("components");
  if (!components) return nullptr;
  auto name = components->get_string("minecraft:item_name");
  return name && v3825::retrieve_translation_string(*name) == kOminousBanner ? components : nullptr;
}

}  // namespace

void convert_components(types::NbtMap& data, types::EncodedVersion, types::EncodedVersion) {
  types::NbtMap* components = ominous_components(data);
  if (!components) return;
  components->set_string("minecraft:rarity", "uncommon");
  components->set_string("minecraft:item_name", helpers::create_translatable_component(kOminousBanner));
}

void reverse_convert_components(types::NbtMap& data, types::EncodedVersion, types::EncodedVersion) {
  types::NbtMap* components = ominous_components(data);
  if (!components || components->get_string("minecraft:rarity") != "uncommon") return;
  components->remove("minecraft:rarity");
  loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                    "ominous banner uncommon rarity may be forward-added or user-authored; removed it for the legacy "
                    "preimage");
}

}  // namespace kelvara::dataconverter::versions::v4054
