// Data version 4067 (1.21.2): boats and chest boats lose their wood `Type` and take one entity id
// per wood; a boat item's entity data is given the wood so that split can follow.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v4067 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Splits two boat entity ids into one id per wood and variant, and joins them again on the way
// back. kWoods drives both directions: boat_path and chest_path build the new names from its rows,
// and revert_boat compares against the same names. update_item writes the wood into a boat item's
// entity data, where update_boat looks for it.
constexpr std::int32_t kVersion = 4067;
constexpr std::string_view kNamespace = "minecraft:";

struct Wood {
  std::string_view wood;
  std::string_view kind;  // "boat" or "raft"
};

constexpr auto kWoods = std::to_array<Wood>({
    {"oak", "boat"},
    {"spruce", "boat"},
    {"birch", "boat"},
    {"jungle", "boat"},
    {"acacia", "boat"},
    {"cherry", "boat"},
    {"dark_oak", "boat"},
    {"mangrove", "boat"},
    {"bamboo", "raft"},
});

// The row for oak gives oak_boat and oak_chest_boat; the row for bamboo gives bamboo_raft and
// bamboo_chest_raft.
std::string boat_path(const Wood& row) { return std::string(row.wood) + "_" + std::string(row.kind); }
std::string chest_path(const Wood& row) { return std::string(row.wood) + "_chest_" + std::string(row.kind); }

void update_item(NbtMap& item, EncodedVersion, EncodedVersion) {
  const auto id = item.get_string("id");
  if (!id) return;
  for (const Wood& row : kWoods) {
    const std::string boat = std::string(kNamespace) + boat_path(row);
    const std::string chest = std::string(kNamespace) + chest_path(row);
    if (*id != boat && *id != chest) continue;
    NbtMap* components = item.get_map_mut("components");
    NbtMap* entity = components && !components->empty() ? components->get_map_mut("minecraft:entity_data") : nullptr;
    // The item's own id already names the wood, so it replaces any Type stored here. An item
    // without entity data gets none.
    if (entity) entity->set_string("Type", std::string(row.wood));
    return;
  }
}

void update_boat(NbtMap& entity, EncodedVersion, EncodedVersion) {
  const auto id = entity.get_string("id");
  if (!id || (*id != "minecraft:boat" && *id != "minecraft:chest_boat")) return;
  const bool chest = *id == "minecraft:chest_boat";
  // Type leaves the entity whatever it holds. If it is missing, not a string or not in the table,
  // the oak id chosen below stands.
  const auto type = entity.remove("Type");
  const std::string* wood = type ? type->get_if<std::string>() : nullptr;
  std::string new_id = chest ? "minecraft:oak_chest_boat" : "minecraft:oak_boat";
  for (const Wood& row : kWoods) {
    if (wood && *wood == row.wood) {
      new_id = std::string(kNamespace) + (chest ? chest_path(row) : boat_path(row));
      break;
    }
  }
  entity.set_string("id", std::move(new_id));
}

void revert_boat(NbtMap& entity, EncodedVersion, EncodedVersion) {
  const auto id = entity.get_string("id");
  if (!id) return;
  std::string_view path = *id;
  // Ids match with or without the namespace: both spruce_boat and minecraft:spruce_boat become
  // minecraft:boat with Type spruce.
  if (path.size() >= kNamespace.size() && path.starts_with(kNamespace)) path.remove_prefix(kNamespace.size());
  for (const Wood& row : kWoods) {
    const bool chest = path == chest_path(row);
    if (!chest && path != boat_path(row)) continue;
    entity.set_string("id", chest ? "minecraft:chest_boat" : "minecraft:boat");
    entity.set_string("Type", std::string(row.wood));
    return;
  }
}

}  // namespace

void register_version(types::Registry& r) {
  // The new chest boat ids need their own walker so that the stacks in Items are converted; plain
  // boats get none here.
  for (const Wood& row : kWoods)
    r.entity.add_walker(kVersion, 0, std::string(kNamespace) + chest_path(row), walker::item_lists({"Items"}));
  const auto at = types::encode(kVersion, 0);
  r.item_stack.converters.push_back({at, update_item});
  r.entity.converters.push_back({at, update_boat});
  r.entity.reverse_converters.push_back({at, revert_boat});
}

}  // namespace kelvara::dataconverter::versions::v4067
