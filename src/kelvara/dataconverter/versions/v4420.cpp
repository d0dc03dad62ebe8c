// Data version 4420 (1.21.6): the area effect cloud's particle is stored as `custom_particle`.
#include <cstdint>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v4420 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Renames the cloud's particle field in both directions and registers a walker that follows it
// under the new name. The converters move the value without looking inside it; converting the
// particle data itself is the walker's part.
constexpr std::int32_t kVersion = 4420;
constexpr std::string_view kCloud = "minecraft:area_effect_cloud";

}  // namespace

void register_version(types::Registry& r) {
  r.entity.add_converter_for_id(kCloud, kVersion, 0, [](NbtMap& cloud, EncodedVersion, EncodedVersion) {
    cloud.rename_key("Particle", "custom_particle");
  });
  r.entity.add_reverse_converter_for_id(kCloud, kVersion, 0, [](NbtMap& cloud, EncodedVersion, EncodedVersion) {
    cloud.rename_key("custom_particle", "Particle");
  });
  // From this version on the particle sits under "custom_particle", so the walker has to name that
  // key; one looking for "Particle" would find nothing after the rename.
  r.entity.add_walker(
      kVersion, 0, kCloud,
      types::make_walker([](const types::Registry& reg, NbtMap& cloud, EncodedVersion from, EncodedVersion to) {
        walker::convert(reg, reg.particle, cloud, "custom_particle", from, to);
      }));
}

}  // namespace kelvara::dataconverter::versions::v4420
