// Data version 2501 (1.16): furnaces, smokers and blast furnaces keep the recipes they used as one
// map of recipe id to count instead of numbered pairs of keys.
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v2501 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

constexpr std::int32_t kVersion = 2501;
constexpr std::string_view kFurnaces[] = {"minecraft:furnace", "minecraft:blast_furnace", "minecraft:smoker"};

// Longs give their low 32 bits; a floating count is not a count the older form knew.
std::int32_t stored_count(const NbtValue& value) {
  if (value.kind() == NbtValue::Kind::Float || value.kind() == NbtValue::Kind::Double) return 0;
  const auto integer = value.integer_view();
  return integer ? static_cast<std::int32_t>(*integer) : 0;
}

}  // namespace

types::ConverterFn recipes_used_converter() {
  return [](NbtMap& furnace, EncodedVersion, EncodedVersion) {
    const std::int32_t size = furnace.get_i32("RecipesUsedSize").value_or(0);
    furnace.remove("RecipesUsedSize");
    if (size <= 0) return;
    NbtMap used;
    for (std::int32_t i = 0; i < size; ++i) {
      const std::string location_key = fmt::format("RecipeLocation{}", i);
      const std::string amount_key = fmt::format("RecipeAmount{}", i);
      auto location = furnace.get_string(location_key).transform([](std::string_view s) { return std::string(s); });
      const std::int32_t amount = furnace.get_i32(amount_key).value_or(0);
      furnace.remove(location_key);
      furnace.remove(amount_key);
      // The game never read the pair at index 0 back, and stored files rely on that numbering.
      if (i >= 1 && location) used.set_i32(*location, amount);
    }
    furnace.set_map("RecipesUsed", std::move(used));
  };
}

types::ConverterFn recipes_used_reverse_converter() {
  return [](NbtMap& furnace, EncodedVersion, EncodedVersion) {
    auto used = furnace.remove("RecipesUsed");
    if (!used || !used->as_map()) return;
    std::int32_t index = 1;
    // Sorted by recipe id, so the same map always gives the same numbering.
    for (const auto& [recipe, count] : used->as_map()->sorted_entries()) {
      furnace.set_string(fmt::format("RecipeLocation{}", index), *recipe);
      furnace.set_i32(fmt::format("RecipeAmount{}", index), stored_count(*count));
      ++index;
    }
    furnace.set_i32("RecipesUsedSize", index);
  };
}

types::Walker register_furnace() {
  return types::make_walker([](const types::Registry& r, NbtMap& furnace, EncodedVersion from, EncodedVersion to) {
    walker::convert_list(r, r.item_stack, furnace, "Items", from, to);
    walker::convert(r, r.text_component, furnace, "CustomName", from, to);
  });
}

void register_version(types::Registry& r) {
  for (std::string_view id : kFurnaces) r.tile_entity.add_converter_for_id(id, kVersion, 0, recipes_used_converter());
  for (std::string_view id : kFurnaces)
    r.tile_entity.add_reverse_converter_for_id(id, kVersion, 0, recipes_used_reverse_converter());
  for (std::string_view id : {"minecraft:furnace", "minecraft:smoker", "minecraft:blast_furnace"})
    r.tile_entity.add_walker(kVersion, 0, id, register_furnace());
}

}  // namespace kelvara::dataconverter::versions::v2501
