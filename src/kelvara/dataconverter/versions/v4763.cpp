// Data version 4763: villagers and zombie villagers carry `VillagerDataFinalized`.
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4763 {

void finalize_villager(types::NbtMap& villager, types::EncodedVersion, types::EncodedVersion) {
  villager.set_bool("VillagerDataFinalized", true);
}

// The older format has no such flag; a false one is left for the game to ignore.
void revert_villager(types::NbtMap& villager, types::EncodedVersion, types::EncodedVersion) {
  if (villager.get_bool("VillagerDataFinalized") == true) villager.remove("VillagerDataFinalized");
}

}  // namespace kelvara::dataconverter::versions::v4763
