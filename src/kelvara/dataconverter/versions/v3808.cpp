// Data version 3808 (1.20.5): a horse's armour and a llama's carpet are body armour, with a drop
// chance of their own. An older game always drops them, so another chance is reported.
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3808 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Moves the armour of horses and the carpet of llamas into a shared body armour key and back.
// register_entity pairs a forward converter with from_body_armor, which is told the older key to
// write to. The upgrade sets the drop chance to kAlwaysDrops, and the way back takes that same
// value as the sign that nothing is lost.
constexpr std::int32_t kVersion = 3808;
constexpr float kAlwaysDrops = 2.0F;
constexpr float kDefaultChestChance = 0.085F;

// Moves the item under `key` to the body armour; false when there was none to move.
bool to_body_armor(NbtMap& entity, std::string_view key) {
  auto value = entity.remove(key);
  if (!value || !value->as_map()) return false;
  entity.set_generic("body_armor_item", std::move(*value));
  entity.set_generic("body_armor_drop_chance", kAlwaysDrops);
  return true;
}

// Index 2 is the chest, as the armour lists run from the feet up. A list with fewer than three
// elements has no such slot and is left as it is.
void set_at_chest_slot(NbtMap& entity, std::string_view key, NbtValue value) {
  auto* list = entity.get_list_mut(key);
  if (list && list->size() >= 3) (*list)[2] = std::move(value);
}

void update_horse(NbtMap& horse, EncodedVersion, EncodedVersion) {
  // The chest slot is cleared only when armour was really moved; otherwise its contents and chance
  // stay untouched.
  if (!to_body_armor(horse, "ArmorItem")) return;
  set_at_chest_slot(horse, "ArmorItems", NbtValue(NbtMap{}));
  set_at_chest_slot(horse, "ArmorDropChances", NbtValue(kDefaultChestChance));
}

void update_llama(NbtMap& llama, EncodedVersion, EncodedVersion) { to_body_armor(llama, "DecorItem"); }

void from_body_armor(NbtMap& entity, std::string_view key) {
  auto value = entity.remove("body_armor_item");
  if (!value) return;
  if (!value->as_map()) {
    // A value that is not a compound goes back under its key, and the drop chance stays beside it.
    entity.set_generic("body_armor_item", std::move(*value));
    return;
  }
  entity.set_generic(key, std::move(*value));
  const auto chance = entity.remove("body_armor_drop_chance");
  if (!chance) return;
  // 2.0 has an exact floating-point form, so comparing with == is sound here. A chance of 0.085,
  // or a value that is not a number, goes on to the report.
  if (const auto number = chance->float_view(); number && *number == kAlwaysDrops) return;
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                    fmt::format("{} body_armor_drop_chance is not representable before 3808; dropped", key));
}

// The reverse converter keeps only a view of the older key, so the text has to outlive the
// registry. The callers pass string literals, which do.
void register_entity(types::Registry& r, std::string_view id, std::int32_t step, const types::ConverterFn& forward,
                     std::string_view legacy_key) {
  r.entity.add_converter_for_id(id, kVersion, step, forward);
  r.entity.add_reverse_converter_for_id(
      id, kVersion, step,
      [legacy_key](NbtMap& entity, EncodedVersion, EncodedVersion) { from_body_armor(entity, legacy_key); });
}

}  // namespace

void register_version(types::Registry& r) {
  register_entity(r, "minecraft:horse", 0, update_horse, "ArmorItem");
  r.entity.add_walker(kVersion, 0, "minecraft:horse", walker::items({"SaddleItem"}));
  // Each llama kind gets a step of its own after the horse's 0: 1 for the llama and 2 for the
  // trader llama. Its converters and walkers share that step.
  std::int32_t step = 1;
  for (std::string_view llama : {"minecraft:llama", "minecraft:trader_llama"}) {
    register_entity(r, llama, step, update_llama, "DecorItem");
    r.entity.add_walker(kVersion, step, llama, walker::item_lists({"Items"}));
    r.entity.add_walker(kVersion, step, llama, walker::items({"SaddleItem"}));
    ++step;
  }
}

}  // namespace kelvara::dataconverter::versions::v3808
