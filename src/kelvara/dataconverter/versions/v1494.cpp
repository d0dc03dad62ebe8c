// Data version 1494 (1.13): enchantments are named by namespaced id instead of number, and an
// item's `ench` list is called `Enchantments`.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1494 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Replaces enchantment numbers with namespaced ids, and ids with numbers on the way back, using
// one table for both directions. move_list carries an item's list from its old key to its new one
// and runs the given rewrite on it, then on StoredEnchantments, which keeps its key. The rewrites
// work on a bare list, apart from any item, and change nothing but the id of each entry.
constexpr std::int32_t kVersion = 1494;

// Numbers and names are each unique, so a lookup from either side has one answer. The numbers have
// gaps, such as 11 to 15, so they cannot serve as indexes.
constexpr std::array<std::pair<std::int32_t, std::string_view>, 34> kEnchantments = {{
    {0, "minecraft:protection"},
    {1, "minecraft:fire_protection"},
    {2, "minecraft:feather_falling"},
    {3, "minecraft:blast_protection"},
    {4, "minecraft:projectile_protection"},
    {5, "minecraft:respiration"},
    {6, "minecraft:aqua_affinity"},
    {7, "minecraft:thorns"},
    {8, "minecraft:depth_strider"},
    {9, "minecraft:frost_walker"},
    {10, "minecraft:binding_curse"},
    {16, "minecraft:sharpness"},
    {17, "minecraft:smite"},
    {18, "minecraft:bane_of_arthropods"},
    {19, "minecraft:knockback"},
    {20, "minecraft:fire_aspect"},
    {21, "minecraft:looting"},
    {22, "minecraft:sweeping"},
    {32, "minecraft:efficiency"},
    {33, "minecraft:silk_touch"},
    {34, "minecraft:unbreaking"},
    {35, "minecraft:fortune"},
    {48, "minecraft:power"},
    {49, "minecraft:punch"},
    {50, "minecraft:flame"},
    {51, "minecraft:infinity"},
    {61, "minecraft:luck_of_the_sea"},
    {62, "minecraft:lure"},
    {65, "minecraft:loyalty"},
    {66, "minecraft:impaling"},
    {67, "minecraft:riptide"},
    {68, "minecraft:channeling"},
    {70, "minecraft:mending"},
    {71, "minecraft:vanishing_curse"},
}};

// An unknown number becomes the text null, which has no entry in the table; going back, it ends as
// 0.
std::string_view name_of(std::int32_t number) {
  for (const auto& [n, name] : kEnchantments)
    if (n == number) return name;
  return "null";
}

std::optional<std::int32_t> number_of(std::string_view name) {
  for (const auto& [n, known] : kEnchantments)
    if (known == name) return n;
  return std::nullopt;
}

// Moves `from` to `to` inside the tag; a list is rewritten on the way, anything else dropped.
void move_list(NbtMap& tag, std::string_view from, std::string_view to, void (*rewrite)(types::NbtValue::List&)) {
  auto* found = tag.get_list_mut(from);
  if (found) {
    // The list is moved out before its key is removed, as removal destroys the value that found
    // points to.
    types::NbtValue::List list = std::move(*found);
    tag.remove(from);
    rewrite(list);
    tag.set_list(to, std::move(list));
  } else {
    tag.remove(from);
  }
  // Looked up only after the tag has been changed, so the pointer cannot be made stale by the
  // removal or the insertion above.
  if (auto* stored = tag.get_list_mut("StoredEnchantments")) rewrite(*stored);
}

void update_enchantments(NbtMap& item, EncodedVersion, EncodedVersion) {
  if (NbtMap* tag = item.get_map_mut("tag")) move_list(*tag, "ench", "Enchantments", rewrite_enchant_ids);
}

void revert_enchantments(NbtMap& item, EncodedVersion, EncodedVersion) {
  if (NbtMap* tag = item.get_map_mut("tag")) move_list(*tag, "Enchantments", "ench", restore_enchant_ids);
}

}  // namespace

void rewrite_enchant_ids(types::NbtValue::List& list) {
  for (auto& element : list) {
    NbtMap* enchantment = element.as_map();
    if (!enchantment) continue;
    // Keeps the low 32 bits as a signed number, so 4294967312 reads as 16, sharpness. A missing id
    // counts as 0 and becomes protection.
    const auto number = static_cast<std::int32_t>(enchantment->get_i64("id").value_or(0) & 0xFFFFFFFF);
    enchantment->set_string("id", std::string(name_of(number)));
  }
}

// Entries that are not compounds are left as they are. An id outside the table is reported and
// becomes 0, the number of protection, so the entry survives as a different enchantment.
void restore_enchant_ids(types::NbtValue::List& list) {
  for (auto& element : list) {
    NbtMap* enchantment = element.as_map();
    if (!enchantment) continue;
    const auto id = enchantment->get_string("id");
    auto number = number_of(id ? *id : std::string_view());
    if (!number) {
      loss::report_loss(kVersion, loss::LossKind::RenameAmbiguous, false,
                        "enchantment id has no numeric preimage; restored to 0");
      number = 0;
    }
    enchantment->set_i32("id", *number);
  }
}

void register_version(types::Registry& r) {
  const EncodedVersion at = types::encode(kVersion, 0);
  r.item_stack.converters.push_back({at, update_enchantments});
  r.item_stack.reverse_converters.push_back({at, revert_enchantments});
}

}  // namespace kelvara::dataconverter::versions::v1494
