// Data version 4176 (1.21.4): an empty legacy lock must not become a predicate on the name "";
// such predicates are removed.
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4176 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Removes locks whose whole content is a custom name of two quote characters, both on block
// entities and in item components. Just forward converters are registered.
constexpr std::int32_t kVersion = 4176;

}  // namespace

// The size checks make sure that nothing else is tested: a predicate with a second condition, or
// with another component beside the name, is a real lock and stays.
void fix_invalid_lock(NbtMap& data, std::string_view key) {
  const NbtMap* predicate = data.get_map(key);
  if (!predicate || predicate->size() != 1) return;
  const NbtMap* components = predicate->get_map("components");
  if (!components || components->size() != 1) return;
  if (components->get_string("minecraft:custom_name") == "\"\"") data.remove(key);
}

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.tile_entity.converters.push_back(
      {at, [](NbtMap& block, EncodedVersion, EncodedVersion) { fix_invalid_lock(block, "lock"); }});
  r.data_components.converters.push_back(
      {at, [](NbtMap& components, EncodedVersion, EncodedVersion) { fix_invalid_lock(components, "minecraft:lock"); }});
}

}  // namespace kelvara::dataconverter::versions::v4176
