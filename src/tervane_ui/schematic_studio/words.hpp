// Words for what the studio shows of blocks: display names from the names table (the id when the
// table misses), property words from the "studio-prop-" messages, and counts in stacks of 64.
//
//   block_name(names, "minecraft:oak_stairs");            // "Oak Stairs", or the id itself
//   property_words({{"facing", "north"}, {"waterlogged", "false"}});   // {"Facing north"}
//   stacks(200);                                          // "3 stacks + 8"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_block_assets/block_names.hpp"

namespace tervane_ui::schematic_studio::words {

using Property = std::pair<std::string, std::string>;

inline constexpr std::uint64_t kStackSize = 64;

// "en_us" in English, "zh_cn" otherwise.
std::string_view name_language();
std::string block_name(const tervane_block_assets::BlockNames& names, std::string_view id);
std::string entity_name(const tervane_block_assets::BlockNames& names, std::string_view id);
std::string key_word(std::string_view key);
// None for the value "false" (exactly): the property reads as absent.
std::optional<std::string> property_word(std::string_view key, std::string_view value);
// Never empty: a "false" property reads as "<key> no".
std::string property_line(std::string_view key, std::string_view value);
std::vector<std::string> property_words(const std::vector<Property>& properties);
std::string stacks(std::uint64_t count);
// name[key=value,...] without spaces, properties in their given order.
std::string state_string(std::string_view name, const std::vector<Property>& properties);

}  // namespace tervane_ui::schematic_studio::words
