// Data version 2516 (1.16): a villager's gossips name their target by four ints instead of the
// `TargetMost`/`TargetLeast` pair; the build registers both directions.
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v2516 {

void convert_gossips(types::NbtMap& villager, types::EncodedVersion, types::EncodedVersion) {
  auto* gossips = villager.get_list_mut("Gossips");
  if (!gossips) return;
  for (types::NbtValue& gossip : *gossips)
    if (types::NbtMap* entry = gossip.as_map()) v2514::replace_uuid_least_most(*entry, "Target", "Target");
}

void restore_gossips(types::NbtMap& villager, types::EncodedVersion, types::EncodedVersion) {
  auto* gossips = villager.get_list_mut("Gossips");
  if (!gossips) return;
  for (types::NbtValue& gossip : *gossips) {
    types::NbtMap* entry = gossip.as_map();
    if (entry && !entry->empty()) v2514::restore_uuid_least_most(*entry, "Target", "Target");
  }
}

}  // namespace kelvara::dataconverter::versions::v2516
