#pragma once
// Tables and small helpers shared by the item-stack upgrade and downgrade across data version 3818.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kelvara/nbt.hpp"

namespace kelvara::dataconverter::components::tables {

// Map decoration types by their legacy number.
inline constexpr std::array<std::string_view, 34> kDecorationTypes = {
    "player",        "frame",          "red_marker",        "blue_marker",       "target_x",
    "target_point",  "player_off_map", "player_off_limits", "mansion",           "monument",
    "banner_white",  "banner_orange",  "banner_magenta",    "banner_light_blue", "banner_yellow",
    "banner_lime",   "banner_pink",    "banner_gray",       "banner_light_gray", "banner_cyan",
    "banner_purple", "banner_blue",    "banner_brown",      "banner_green",      "banner_red",
    "banner_black",  "red_x",          "village_desert",    "village_plains",    "village_savanna",
    "village_snowy", "village_taiga",  "jungle_temple",     "swamp_hut"};

// Banner base colours by their legacy "Base" number.
inline constexpr std::array<std::string_view, 16> kBannerColors = {
    "white",      "orange", "magenta", "light_blue", "yellow", "lime",  "pink", "gray",
    "light_gray", "cyan",   "purple",  "blue",       "brown",  "green", "red",  "black"};

inline constexpr std::array<std::string_view, 6> kBuckets = {
    "minecraft:cod_bucket",           "minecraft:salmon_bucket",  "minecraft:pufferfish_bucket",
    "minecraft:tropical_fish_bucket", "minecraft:axolotl_bucket", "minecraft:tadpole_bucket"};

// The entity keys a mob bucket carries at the top level of its legacy tag.
inline constexpr std::array<std::string_view, 10> kBucketKeys = {
    "NoAI",   "Silent", "NoGravity", "Glowing",         "Invulnerable",
    "Health", "Age",    "Variant",   "HuntingCooldown", "BucketVariantTag"};

inline constexpr std::array<std::string_view, 4> kPotions = {"minecraft:potion", "minecraft:splash_potion",
                                                             "minecraft:lingering_potion", "minecraft:tipped_arrow"};

template <std::size_t N>
constexpr bool one_of(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::ranges::find(list, value) != list.end();
}

// The position of `value` in `list`, or 0 when it is not there.
template <std::size_t N>
constexpr int index_or_zero(const std::array<std::string_view, N>& list, std::string_view value) {
  auto it = std::ranges::find(list, value);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

// The data version of the item-stack change, which every component loss names.
inline constexpr std::int32_t kComponentsVersion = 3818;

// Present and numeric zero; an absent or non-numeric field is not false.
inline bool is_false(const nbt::NbtMap& map, std::string_view key) { return map.get_bool(key) == false; }

}  // namespace kelvara::dataconverter::components::tables
