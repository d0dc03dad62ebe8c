// Data version 2100 (1.15): the bees a beehive holds are entities; the build registers the walker.
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v2100 {

void beehive_walker(const types::Registry& r, types::NbtMap& hive, types::EncodedVersion from,
                    types::EncodedVersion to) {
  walker::convert_list_path(r, r.entity, hive, "Bees", "EntityData", from, to);
}

}  // namespace kelvara::dataconverter::versions::v2100
