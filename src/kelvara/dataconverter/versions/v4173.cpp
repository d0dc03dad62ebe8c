// Data version 4173 (1.21.4): the TNT minecart's fuse is stored as `fuse`.
#include <cstdint>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4173 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Renames one key on entity maps, TNTFuse to fuse on the way up and the reverse on the way down;
// the number stored under it is not recalculated, and an entity's other fields are not touched.
constexpr std::int32_t kVersion = 4173;

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.entity.converters.push_back(
      {at, [](NbtMap& entity, EncodedVersion, EncodedVersion) { entity.rename_key("TNTFuse", "fuse"); }});
  r.entity.reverse_converters.push_back(
      {at, [](NbtMap& entity, EncodedVersion, EncodedVersion) { entity.rename_key("fuse", "TNTFuse"); }});
}

}  // namespace kelvara::dataconverter::versions::v4173
