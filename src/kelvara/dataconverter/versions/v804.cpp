// Data version 804 (1.11): a banner item carries its base colour as its damage value.
#include <cstdint>

#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v804 {

namespace {

using types::NbtMap;
using types::NbtValue;

// The one line of lore the game shows on an item whose tag it copied with ctrl-pick.
bool copied_with_tag(const NbtMap& tag) {
  const NbtMap* display = tag.get_map("display");
  if (!display || display->empty()) return false;
  const auto* lore = display->get_list("Lore");
  return lore && lore->size() == 1 && lore->front() == NbtValue(std::string("(+NBT)"));
}

}  // namespace

void update_banner(NbtMap& banner, types::EncodedVersion, types::EncodedVersion) {
  NbtMap* tag = banner.get_map_mut("tag");
  if (!tag || tag->empty()) return;
  NbtMap* block_entity = tag->get_map_mut("BlockEntityTag");
  if (!block_entity || block_entity->empty()) return;
  const auto base = block_entity->get_i32("Base");
  if (!base) return;
  banner.insert("Damage", static_cast<std::int16_t>(*base & 15));
  if (copied_with_tag(*tag)) return;
  block_entity->remove("Base");
  if (block_entity->empty()) tag->remove("BlockEntityTag");
  if (tag->empty()) banner.remove("tag");
}

void revert_banner(NbtMap& banner, types::EncodedVersion, types::EncodedVersion) {
  const auto damage = banner.get_i32("Damage");
  if (!damage) return;
  if (!banner.get_map("tag")) banner.set_map("tag", NbtMap{});
  NbtMap& tag = *banner.get_map_mut("tag");
  if (!tag.get_map("BlockEntityTag")) tag.set_map("BlockEntityTag", NbtMap{});
  tag.get_map_mut("BlockEntityTag")->insert("Base", static_cast<std::int16_t>(*damage & 15));
}

}  // namespace kelvara::dataconverter::versions::v804
