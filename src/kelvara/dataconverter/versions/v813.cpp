// Data version 813 (1.11): a shulker box item names its colour in its id, and the shulker box
// tile entity no longer keeps one.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v813 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Moves a shulker box item's colour from its block entity data into the item id, and drops the
// colour from the tile entity. The table position is the colour number both ways: going up it is
// indexed by colour, and going down each coloured id has a converter that knows its position. A
// tile entity has no such id to read, so it comes back with colour 0 and a reported loss.
constexpr std::int32_t kVersion = 813;
constexpr std::string_view kShulkerBox = "minecraft:shulker_box";
// By colour number.
constexpr std::array<std::string_view, 16> kShulkerBoxes = {
    "minecraft:white_shulker_box",      "minecraft:orange_shulker_box", "minecraft:magenta_shulker_box",
    "minecraft:light_blue_shulker_box", "minecraft:yellow_shulker_box", "minecraft:lime_shulker_box",
    "minecraft:pink_shulker_box",       "minecraft:gray_shulker_box",   "minecraft:silver_shulker_box",
    "minecraft:cyan_shulker_box",       "minecraft:purple_shulker_box", "minecraft:blue_shulker_box",
    "minecraft:brown_shulker_box",      "minecraft:green_shulker_box",  "minecraft:red_shulker_box",
    "minecraft:black_shulker_box"};

void colour_into_id(NbtMap& item, EncodedVersion, EncodedVersion) {
  NbtMap* tag = item.get_map_mut("tag");
  // An item without block entity data keeps the plain id.
  if (!tag || tag->empty()) return;
  NbtMap* block_entity = tag->get_map_mut("BlockEntityTag");
  if (!block_entity) return;
  const std::int32_t colour = block_entity->get_i32("Color").value_or(0);
  block_entity->remove("Color");
  // The mask keeps the index within the sixteen entries: 14 gives the red box, 16 wraps to 0,
  // white, and -1 becomes 15, black.
  item.set_string("id", std::string(kShulkerBoxes[static_cast<std::size_t>(colour & 15)]));
}

void drop_tile_colour(NbtMap& box, EncodedVersion, EncodedVersion) { box.remove("Color"); }

void restore_tile_colour(NbtMap& box, EncodedVersion, EncodedVersion) {
  loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                    "shulker_box tile entity Color was dropped forward with no surviving discriminator; restoring "
                    "default Color=0 (white)");
  box.set_i32("Color", 0);
}

}  // namespace

void register_version(registry::Registry& r) {
  r.item_stack.add_converter_for_id(kShulkerBox, kVersion, 0, colour_into_id);
  // Each closure holds its own copy of the position, so "minecraft:cyan_shulker_box" goes back to
  // the plain id with Color 9.
  for (std::size_t colour = 0; colour < kShulkerBoxes.size(); ++colour)
    r.item_stack.add_reverse_converter_for_id(
        kShulkerBoxes[colour], kVersion, 0, [colour](NbtMap& item, EncodedVersion, EncodedVersion) {
          item.set_string("id", std::string(kShulkerBox));
          // Missing levels are created first because the pointers are dereferenced unchecked. An
          // item without a tag comes back with one that holds only the colour.
          if (!item.get_map("tag")) item.set_map("tag", NbtMap{});
          NbtMap& tag = *item.get_map_mut("tag");
          if (!tag.get_map("BlockEntityTag")) tag.set_map("BlockEntityTag", NbtMap{});
          tag.get_map_mut("BlockEntityTag")->set_i32("Color", static_cast<std::int32_t>(colour));
        });
  r.tile_entity.add_converter_for_id(kShulkerBox, kVersion, 0, drop_tile_colour);
  r.tile_entity.add_reverse_converter_for_id(kShulkerBox, kVersion, 0, restore_tile_colour);
}

}  // namespace kelvara::dataconverter::versions::v813
