// Data version 705 (1.11): entities take namespaced ids. The rename and most walkers of the new
// ids are the build's own; these are the walkers that need more than the shared ones.
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v705 {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

void area_effect_cloud_walker(const Registry& r, NbtMap& cloud, EncodedVersion from, EncodedVersion to) {
  walker::convert(r, r.particle, cloud, "Particle", from, to);
}

void command_block_minecart_walker(const Registry& r, NbtMap& minecart, EncodedVersion from, EncodedVersion to) {
  walker::convert(r, r.text_component, minecart, "LastOutput", from, to);
}

// The minecart carries its spawner's fields at its own top level.
void spawner_minecart_walker(const Registry& r, NbtMap& minecart, EncodedVersion from, EncodedVersion to) {
  r.spawner.convert(r, minecart, from, to);
}

void villager_walker(const Registry& r, NbtMap& villager, EncodedVersion from, EncodedVersion to) {
  walker::convert_list(r, r.item_stack, villager, "Inventory", from, to);
  zombie_villager_walker(r, villager, from, to);
}

void zombie_villager_walker(const Registry& r, NbtMap& zombie, EncodedVersion from, EncodedVersion to) {
  if (NbtMap* offers = zombie.get_map_mut("Offers"))
    walker::convert_list(r, r.villager_trade, *offers, "Recipes", from, to);
}

}  // namespace kelvara::dataconverter::versions::v705
