// Data version 3682 (1.20.3): the crafter's name and items are walked.
#include <cstdint>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3682 {

namespace {

constexpr std::int32_t kVersion = 3682;

}  // namespace

void register_version(types::Registry& r) {
  r.tile_entity.add_walker(kVersion, 0, "minecraft:crafter", v1458::named());
  r.tile_entity.add_walker(kVersion, 0, "minecraft:crafter", walker::item_lists({"Items"}));
}

}  // namespace kelvara::dataconverter::versions::v3682
