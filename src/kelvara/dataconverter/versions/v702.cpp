// Data version 702 (1.11): zombie villagers and husks are entities of their own instead of a
// zombie type number; a zombie villager keeps its profession and its trades.
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v702 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 702;
constexpr std::int32_t kHusk = 6;

void split_zombie(NbtMap& zombie, EncodedVersion, EncodedVersion) {
  const std::int32_t type = zombie.get_i32("ZombieType").value_or(0);
  zombie.remove("ZombieType");
  if (type >= 1 && type <= 5) {
    zombie.set_string("id", "ZombieVillager");
    zombie.set_i32("Profession", type - 1);
  } else if (type == kHusk) {
    zombie.set_string("id", "Husk");
  }
}

void revert_zombie_villager(NbtMap& zombie, EncodedVersion, EncodedVersion) {
  const auto profession = zombie.get_i32("Profession");
  zombie.remove("Profession");
  zombie.set_string("id", "Zombie");
  zombie.set_i32("ZombieType", profession ? *profession + 1 : 1);
}

void revert_husk(NbtMap& zombie, EncodedVersion, EncodedVersion) {
  zombie.set_string("id", "Zombie");
  zombie.set_i32("ZombieType", kHusk);
}

void revert_zombie(NbtMap& zombie, EncodedVersion, EncodedVersion) { zombie.set_i32("ZombieType", 0); }

void trades_walker(const Registry& r, NbtMap& zombie, EncodedVersion from, EncodedVersion to) {
  if (NbtMap* offers = zombie.get_map_mut("Offers"))
    walker::convert_list(r, r.villager_trade, *offers, "Recipes", from, to);
}

}  // namespace

// The reverse converter of the kept id is registered last, so it runs first going down: it never
// sees a husk or zombie villager that has just been named "Zombie".
void register_version(Registry& r) {
  auto& e = r.entity;
  e.add_converter_for_id("Zombie", kVersion, 0, split_zombie);
  e.add_reverse_converter_for_id("ZombieVillager", kVersion, 0, revert_zombie_villager);
  e.add_reverse_converter_for_id("Husk", kVersion, 0, revert_husk);
  e.add_reverse_converter_for_id("Zombie", kVersion, 0, revert_zombie);
  e.add_walker(kVersion, 0, "ZombieVillager", types::make_walker(trades_walker));
}

}  // namespace kelvara::dataconverter::versions::v702
