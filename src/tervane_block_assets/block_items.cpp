/*
 * Turns a block id into an item icon name and an optional tint name, using rows parsed from the
 * JSON text embedded here. Both lookups first pass the id through split(), which removes the state
 * and separates the namespace, then consult the shared table(). Rows are matched on the path
 * alone, so they apply to blocks of other namespaces too.
 */
#include "tervane_block_assets/block_items.hpp"

#include "tervane_json/json.hpp"

namespace tervane_block_assets::block_items {

namespace {

// data/block_items.json
constexpr std::string_view document = R"({
  "items": {
    "wall_torch": "torch",
    "soul_wall_torch": "soul_torch",
    "redstone_wall_torch": "redstone_torch",
    "copper_wall_torch": "copper_torch",
    "redstone_wire": "redstone",
    "tripwire": "string",
    "carrots": "carrot",
    "potatoes": "potato",
    "beetroots": "beetroot_seeds",
    "wheat": "wheat_seeds",
    "cocoa": "cocoa_beans",
    "sweet_berry_bush": "sweet_berries",
    "melon_stem": "melon_seeds",
    "attached_melon_stem": "melon_seeds",
    "pumpkin_stem": "pumpkin_seeds",
    "attached_pumpkin_stem": "pumpkin_seeds",
    "kelp_plant": "kelp",
    "cave_vines": "glow_berries",
    "cave_vines_plant": "glow_berries",
    "twisting_vines_plant": "twisting_vines",
    "weeping_vines_plant": "weeping_vines",
    "bamboo_sapling": "bamboo",
    "big_dripleaf_stem": "big_dripleaf",
    "tall_seagrass": "seagrass",
    "torchflower_crop": "torchflower_seeds",
    "pitcher_crop": "pitcher_pod",
    "water_cauldron": "cauldron",
    "lava_cauldron": "cauldron",
    "powder_snow_cauldron": "cauldron",
    "*_wall_sign": "*_sign",
    "*_wall_hanging_sign": "*_hanging_sign",
    "*_wall_banner": "*_banner",
    "*_wall_fan": "*_fan",
    "potted_*": "flower_pot"
  },
  "tints": {
    "vine": "foliage",
    "short_grass": "grass",
    "grass": "grass",
    "fern": "grass",
    "tall_grass": "grass",
    "large_fern": "grass",
    "lily_pad": "foliage"
  }
})";

}  // namespace

// Binds the two JSON keys to the members of Table; a new top-level key in the document needs a
// field here as well.
tervane_json::Record<Table> json_record(tervane_json::Tag<Table>) {
  return tervane_json::Record<Table>("struct Table").field("items", &Table::items).field("tints", &Table::tints);
}

namespace {

// The state is cut off before the colon is looked for, so only the id itself is searched. An id
// without a colon gets "minecraft". The results are views into the caller's text or a literal.
std::pair<std::string_view, std::string_view> split(std::string_view block) {
  block = block.substr(0, block.find('['));
  std::size_t colon = block.find(':');
  if (colon == std::string_view::npos) return {"minecraft", block};
  return {block.substr(0, colon), block.substr(colon + 1)};
}

}  // namespace

const Table& table() {
  // The document is part of the program; its parse cannot fail.
  static const Table built = tervane_json::read<Table>(document).value_or(Table{});
  return built;
}

std::string icon_item(std::string_view block) {
  auto [namespace_, path] = split(block);
  const Table& rows = table();
  std::string item(path);
  // An exact row wins over every wildcard; without any match, item keeps the block's own path.
  if (auto exact = rows.items.find(item); exact != rows.items.end()) {
    item = exact->second;
  } else {
    // Wildcards are tried in the map's key order and the first match ends the search.
    for (const auto& [key, value] : rows.items) {
      std::size_t star = key.find('*');
      if (star == std::string::npos) continue;
      std::string_view prefix = std::string_view(key).substr(0, star);
      std::string_view suffix = std::string_view(key).substr(star + 1);
      // The path must be longer than prefix and suffix together, so the capture has at least one
      // character and the subtraction below cannot wrap. "_wall_sign" has 10 characters against a
      // suffix of 10 and is skipped.
      if (path.size() <= prefix.size() + suffix.size() || !path.starts_with(prefix) || !path.ends_with(suffix))
        continue;
      // For oak_wall_sign this is 13 - 0 - 10 = 3 characters, "oak".
      std::string_view capture = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
      item.clear();
      // A value without "*" drops the capture, so potted_cactus gives flower_pot.
      for (char c : value) {
        if (c == '*')
          item += capture;
        else
          item += c;
      }
      break;
    }
  }
  return std::string(namespace_) + ":item/" + item;
}

// Tints have no wildcard rules. The returned view points into the static table, not into the
// argument, so it outlives the block text.
std::optional<std::string_view> icon_tint(std::string_view block) {
  auto path = split(block).second;
  const Table& rows = table();
  auto found = rows.tints.find(std::string(path));
  if (found == rows.tints.end()) return std::nullopt;
  return found->second;
}

}  // namespace tervane_block_assets::block_items
