// Which item's icon stands for a block, and which colormap tints that icon. Most blocks have an
// item of their own name; wall-mounted variants, crops, stems, potted plants and filled
// cauldrons borrow another's. The table is the embedded "data/block_items.json", parsed once on
// first use (safe from several threads) and read-only afterwards.
//
//   icon_item("minecraft:oak_wall_sign[facing=north]");   // "minecraft:item/oak_sign"
//   icon_tint("minecraft:short_grass");                   // "grass"
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tervane_block_assets::block_items {

struct Table {
  // Block path to item path; a key with one "*" is a wildcard rule whose capture fills the
  // value's "*".
  std::map<std::string, std::string> items;
  std::map<std::string, std::string> tints;  // block path to "grass" or "foliage"
};

const Table& table();
// "{namespace}:item/{item path}"; the block's own path when no row applies.
std::string icon_item(std::string_view block);
std::optional<std::string_view> icon_tint(std::string_view block);

}  // namespace tervane_block_assets::block_items
