// Data version 3833 (1.20.5): a brushable block whose buried item is empty has none; the build
// registers it.
#include <string>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3833 {

void drop_empty_item(types::NbtMap& block, types::EncodedVersion, types::EncodedVersion) {
  const types::NbtMap* item = block.get_map("item");
  if (!item) return;
  // Not the general namespace correction: a path with a colon of its own is taken as it is.
  const std::string id = v3803::correct_namespace(item->get_string("id").value_or("minecraft:air"));
  const auto count = item->get_i32("count");
  if (!count || *count <= 0 || id == "minecraft:air") block.remove("item");
}

}  // namespace kelvara::dataconverter::versions::v3833
