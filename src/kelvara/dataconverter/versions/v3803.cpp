// Data version 3803 (1.20.5): the enchantment "sweeping" is "sweeping_edge".
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3803 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Renames one enchantment on items, in both the applied and the stored list, with the same
// function for both directions and the two ids swapped. Ids are completed by correct_namespace
// before they are compared, so a short id matches as well.
constexpr std::int32_t kVersion = 3803;
constexpr std::string_view kSweeping = "minecraft:sweeping";
constexpr std::string_view kSweepingEdge = "minecraft:sweeping_edge";

// Only the id is compared with its namespace; an id that matches is written in full.
void rename_enchantments(NbtMap& item, std::string_view from, std::string_view to) {
  NbtMap* tag = item.get_map_mut("tag");
  if (!tag) return;
  for (std::string_view key : {"Enchantments", "StoredEnchantments"}) {
    auto* list = tag->get_list_mut(key);
    if (!list) continue;
    for (auto& element : *list) {
      NbtMap* enchantment = element.as_map();
      const auto id = enchantment ? enchantment->get_string("id") : std::nullopt;
      // An id is present only if the element was a compound, so the pointer is valid here.
      // "sweeping" is compared as "minecraft:sweeping" and replaced by "minecraft:sweeping_edge";
      // an id that does not match is not rewritten, not even to add its namespace.
      if (id && correct_namespace(*id) == from) enchantment->set_string("id", std::string(to));
    }
  }
}

}  // namespace

// Puts "minecraft:" before an id that has no colon and is made only of characters allowed in a
// path. An empty id, one with a namespace, or one such as "Sweeping" with a capital letter comes
// back as it was.
std::string correct_namespace(std::string_view id) {
  if (id.empty() || id.contains(':')) return std::string(id);
  const bool plain = id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-./") == std::string_view::npos;
  return plain ? "minecraft:" + std::string(id) : std::string(id);
}

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.item_stack.converters.push_back(
      {at, [](NbtMap& item, EncodedVersion, EncodedVersion) { rename_enchantments(item, kSweeping, kSweepingEdge); }});
  r.item_stack.reverse_converters.push_back(
      {at, [](NbtMap& item, EncodedVersion, EncodedVersion) { rename_enchantments(item, kSweepingEdge, kSweeping); }});
}

}  // namespace kelvara::dataconverter::versions::v3803
