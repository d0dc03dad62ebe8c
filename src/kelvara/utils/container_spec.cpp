/*
 * Maps a block id to its container's base id, message text and slot count. Exact names are looked
 * up in a fixed table first; dyed shulker boxes are then recognised by colour prefix and share one
 * result. Any other block yields an empty optional, which callers use to tell that a block is not
 * a supported container.
 */
#include "kelvara/utils/container_spec.hpp"

namespace kelvara::utils::container_spec {

std::optional<ContainerSpec> get_container_spec(std::string_view id) {
  // Ten is the length of "minecraft:". Another namespace stays in the id and so matches nothing
  // below.
  if (id.starts_with("minecraft:")) id.remove_prefix(10);
  struct Entry {
    std::string_view block;
    std::string_view id;
    std::string_view description;
    std::uint32_t slots;
  };
  static constexpr Entry table[] = {
      {"barrel", "barrel", "Barrel (3 rows of 9 slots)", 27},
      {"chest", "chest", "Single Chest (3 rows of 9 slots)", 27},
      {"trapped_chest", "trapped_chest", "Trapped Chest (3 rows of 9 slots)", 27},
      {"shulker_box", "shulker_box", "Shulker Box (3 rows of 9 slots)", 27},
      {"hopper", "hopper", "Hopper (1 row of 5 slots)", 5},
      {"dispenser", "dispenser", "Dispenser (3x3 grid)", 9},
      {"dropper", "dropper", "Dropper (3x3 grid)", 9},
      {"furnace", "furnace", "Furnace (input, fuel, output)", 3},
      {"blast_furnace", "blast_furnace", "Blast Furnace (input, fuel, output)", 3},
      {"smoker", "smoker", "Smoker (input, fuel, output)", 3},
      {"brewing_stand", "brewing_stand", "Brewing Stand (3 potions, ingredient, fuel)", 5},
  };
  for (const Entry& e : table) {
    if (e.block == id) return ContainerSpec{std::string(e.id), std::string(e.description), e.slots};
  }
  static constexpr std::string_view colours[] = {"white", "orange", "magenta",    "light_blue", "yellow", "lime",
                                                 "pink",  "gray",   "light_gray", "cyan",       "purple", "blue",
                                                 "brown", "green",  "red",        "black"};
  for (std::string_view colour : colours) {
    // Twelve is the length of "_shulker_box", so "red_shulker_box" must be 3 + 12 = 15 characters;
    // an unknown colour or extra text falls through.
    if (id.size() == colour.size() + 12 && id.starts_with(colour) && id.substr(colour.size()) == "_shulker_box") {
      return ContainerSpec{"shulker_box", "Shulker Box (3 rows of 9 slots)", 27};
    }
  }
  return std::nullopt;
}

}  // namespace kelvara::utils::container_spec
