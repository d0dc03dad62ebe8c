// Data version 3322 (1.19.4): a mob effect's factor data counts the ticks it has been active instead
// of holding the game time it changed at, and back.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3322 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 3322;
// Items outside this list keep their custom effects untouched, even when their tag has the same
// key.
constexpr std::array<std::string_view, 4> kPotionItems = {"minecraft:potion", "minecraft:splash_potion",
                                                          "minecraft:lingering_potion", "minecraft:tipped_arrow"};

// Keeps the low 32 bits, so a result out of range wraps instead of being clamped: 2147483648
// becomes -2147483648. As both directions wrap, going up and back down returns the stored number.
std::int32_t wrapping(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// `upgrade`: the timestamp becomes ticks active (timestamp − duration); else the reverse.
void convert_effects(NbtMap& holder, std::string_view key, bool upgrade) {
  auto* effects = holder.get_list_mut(key);
  if (!effects) return;
  const std::string_view from_key = upgrade ? "effect_changed_timestamp" : "ticks_active";
  const std::string_view to_key = upgrade ? "ticks_active" : "effect_changed_timestamp";
  for (auto& element : *effects) {
    NbtMap* effect = element.as_map();
    NbtMap* factor = effect ? effect->get_map_mut("FactorCalculationData") : nullptr;
    // Elements that are not compounds, and effects without factor data, are left as they are.
    if (!factor) continue;
    // A missing number counts as -1, for the duration as well as the stored value. With both
    // missing, the way up writes -1 - (-1) = 0.
    const std::int64_t duration = effect->get_i32("Duration").value_or(-1);
    const std::int64_t stored = factor->get_i32(from_key).value_or(-1);
    factor->remove(from_key);
    // The sum is done in 64 bits and cut down afterwards. With a duration of 200, timestamp 500
    // becomes 300 ticks, and 200 + 300 gives 500 again. The new key is written even if the old one
    // was missing.
    factor->set_i32(to_key, wrapping(upgrade ? stored - duration : duration + stored));
  }
}

// Tries the three list keys on every entity, whatever its id; convert_effects returns at once for
// a key that has no list.
void entity_effects(NbtMap& entity, bool upgrade) {
  for (std::string_view key : {"Effects", "ActiveEffects", "CustomPotionEffects"})
    convert_effects(entity, key, upgrade);
}

void potion_effects(NbtMap& item, bool upgrade) {
  const auto id = item.get_string("id");
  if (!id || std::ranges::find(kPotionItems, *id) == kPotionItems.end()) return;
  if (NbtMap* tag = item.get_map_mut("tag")) convert_effects(*tag, "CustomPotionEffects", upgrade);
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  // Registered for the whole type and not for single ids, which is why potion_effects has to check
  // the item's id itself.
  r.entity.converters.push_back({at, [](NbtMap& e, EncodedVersion, EncodedVersion) { entity_effects(e, true); }});
  r.entity.reverse_converters.push_back(
      {at, [](NbtMap& e, EncodedVersion, EncodedVersion) { entity_effects(e, false); }});
  r.item_stack.converters.push_back({at, [](NbtMap& i, EncodedVersion, EncodedVersion) { potion_effects(i, true); }});
  r.item_stack.reverse_converters.push_back(
      {at, [](NbtMap& i, EncodedVersion, EncodedVersion) { potion_effects(i, false); }});
}

}  // namespace kelvara::dataconverter::versions::v3322
