// Data version 3825 (1.20.5): the names the game gives explorer maps and the ominous banner move
// from the custom name to the item name; the trial spawner's settings move into `normal_config`.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"
#include "tervane_json/json.hpp"

namespace kelvara::dataconverter::versions::v3825 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Every registration in this file uses step 0 of this version.
constexpr std::int32_t kVersion = 3825;
constexpr std::string_view kCustomName = "minecraft:custom_name";
constexpr std::string_view kItemName = "minecraft:item_name";
constexpr std::string_view kHideTooltip = "minecraft:hide_additional_tooltip";
constexpr std::string_view kOminousBanner = "block.minecraft.ominous_banner";

// Translation keys the game itself puts on explorer maps. Only a name using one of these moves;
// any other custom name is taken as the player's own.
constexpr std::array<std::string_view, 11> kMapNames = {
    "filled_map.buried_treasure", "filled_map.explorer_jungle", "filled_map.explorer_swamp",
    "filled_map.mansion",         "filled_map.monument",        "filled_map.trial_chambers",
    "filled_map.village_desert",  "filled_map.village_plains",  "filled_map.village_savanna",
    "filled_map.village_snowy",   "filled_map.village_taiga"};
// An array of one, so that own_names can return maps and banners through the same span type.
constexpr std::array<std::string_view, 1> kBannerNames = {kOminousBanner};

// These keys move into normal_config going up; other spawner fields, such as spawn_data, stay at
// the top level, where spawner_walker looks for them.
constexpr std::array<std::string_view, 9> kSpawnerSettings = {"spawn_range",
                                                              "total_mobs",
                                                              "simultaneous_mobs",
                                                              "total_mobs_added_per_player",
                                                              "simultaneous_mobs_added_per_player",
                                                              "ticks_between_spawn",
                                                              "spawn_potentials",
                                                              "loot_tables_to_eject",
                                                              "items_to_drop_when_ominous"};

// The game's own names for the item, or nothing for an item without any.
std::span<const std::string_view> own_names(const NbtMap& stack) {
  // The ominous banner is a white banner with patterns, so that is the only banner id that
  // matters. The spans refer to constants with static storage and remain valid after the return.
  auto id = stack.get_string("id");
  if (id == "minecraft:filled_map") return kMapNames;
  if (id == "minecraft:white_banner") return kBannerNames;
  return {};
}

bool names_one_of(std::string_view text, std::span<const std::string_view> keys) {
  // The name is JSON text, so the key has to be extracted before comparing. Text without a
  // translation key never matches.
  auto key = retrieve_translation_string(text);
  return key && std::ranges::find(keys, *key) != keys.end();
}

// Moves the string component `from` to `to` when it is one of the item's own names.
bool move_own_name(NbtMap& stack, std::string_view from, std::string_view to) {
  // The id is checked first, so for items without names of their own the components aren't looked
  // at.
  const auto keys = own_names(stack);
  NbtMap* components = keys.empty() ? nullptr : stack.get_map_mut("components");
  if (!components) return false;
  auto text = components->get_string(from);
  // {"translate":"filled_map.mansion"} on a filled map passes, while a name typed by a player
  // holds no such key and stays where it is.
  if (!text || !names_one_of(*text, keys)) return false;
  // The text is copied out before the component holding it is removed.
  std::string name(*text);
  components->remove(from);
  components->set_string(to, std::move(name));
  return true;
}

void update_item_name(NbtMap& stack, EncodedVersion, EncodedVersion) { move_own_name(stack, kCustomName, kItemName); }

void revert_item_name(NbtMap& stack, EncodedVersion, EncodedVersion) {
  // An item name that was already there in modern data looks the same as a promoted custom name,
  // so each move back is reported. The flag from move_own_name keeps untouched stacks out of the
  // report.
  if (move_own_name(stack, kItemName, kCustomName))
    loss::report_loss(
        kVersion, loss::LossKind::FingerprintCollapse, true,
        "standard item_name may be a modern value or a promoted legacy custom_name; restored legacy custom_name");
}

void update_banner(NbtMap& banner, EncodedVersion, EncodedVersion) {
  auto name = banner.get_string("CustomName");
  // Only the ominous banner's own name moves. Other names, including those that are no valid JSON,
  // stay in CustomName.
  if (!name || retrieve_translation_string(*name) != kOminousBanner) return;
  std::string text(*name);
  banner.remove("CustomName");
  // A placed banner may have no components yet. Creating them here guarantees that the dereference
  // below finds a compound.
  if (!banner.get_map("components")) banner.set_map("components", NbtMap{});
  NbtMap& components = *banner.get_map_mut("components");
  components.set_string(kItemName, std::move(text));
  // An empty compound is the whole value, as the component works by being present.
  components.set_map(kHideTooltip, NbtMap{});
}

void revert_banner(NbtMap& banner, EncodedVersion, EncodedVersion) {
  NbtMap* components = banner.get_map_mut("components");
  // Covers both a banner without components and one without an item name; past the check below,
  // `components` is known not to be null.
  auto name = components ? components->get_string(kItemName) : std::nullopt;
  if (!name || retrieve_translation_string(*name) != kOminousBanner) return;
  std::string text(*name);
  components->remove(kItemName);
  // Removed along with the name, because update_banner adds the two together. It is reported only
  // when it was actually there.
  if (components->remove(kHideTooltip))
    loss::report_loss(kVersion, loss::LossKind::ComponentDropped, true,
                      "removed ominous banner hide_additional_tooltip while restoring legacy CustomName");
  // Drops the compound when the name and the tooltip flag were all it held, as when update_banner
  // created it. `components` is no longer valid after this line.
  if (components->empty()) banner.remove("components");
  banner.set_string("CustomName", std::move(text));
  // Reported for every banner restored, with or without the tooltip flag, since the name alone
  // doesn't tell where it came from.
  loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                    "ominous banner item_name may be modern or converted from legacy CustomName; restored legacy "
                    "CustomName");
}

void update_spawner(NbtMap& spawner, EncodedVersion, EncodedVersion) {
  NbtMap config;
  for (std::string_view key : kSpawnerSettings)
    if (auto value = spawner.remove(key)) config.insert(std::string(key), std::move(*value));
  // A spawner without any of these settings gets no empty normal_config.
  if (!config.empty()) spawner.set_map("normal_config", std::move(config));
}

void revert_spawner(NbtMap& spawner, EncodedVersion, EncodedVersion) {
  auto value = spawner.remove("normal_config");
  if (!value) return;
  NbtMap* config = value->as_map();
  // A value of another type can't be unpacked and is put back under the same key.
  if (!config) {
    spawner.insert("normal_config", std::move(*value));
    return;
  }
  // Moves every entry back to the top level, including settings that aren't in kSpawnerSettings,
  // so none is lost with the compound.
  for (auto& [key, setting] : *config) spawner.insert(key, std::move(setting));
}

// Serves both places that hold a spawned entity: the "data" of each potential and the spawner's
// current "spawn_data".
void convert_spawned(const types::Registry& r, NbtMap& holder, EncodedVersion from, EncodedVersion to) {
  walker::convert(r, r.entity, holder, "entity", from, to);
}

void spawner_walker(const types::Registry& r, NbtMap& spawner, EncodedVersion from, EncodedVersion to) {
  // Both configs can hold their own list of potentials. Each entry leads to its entity through
  // "data" and then "entity", and a missing or empty level skips just that entry or config.
  for (std::string_view key : {"normal_config", "ominous_config"}) {
    NbtMap* config = spawner.get_map_mut(key);
    auto* potentials = config && !config->empty() ? config->get_list_mut("spawn_potentials") : nullptr;
    if (!potentials) continue;
    for (auto& element : *potentials) {
      NbtMap* potential = element.as_map();
      NbtMap* data = potential && !potential->empty() ? potential->get_map_mut("data") : nullptr;
      if (data) convert_spawned(r, *data, from, to);
    }
  }
  // The mob chosen for the next spawn is kept outside the configs, so it needs its own call.
  if (NbtMap* data = spawner.get_map_mut("spawn_data")) convert_spawned(r, *data, from, to);
}

}  // namespace

// Extracts the "translate" key from a text component in JSON: {"translate":"filled_map.monument"}
// gives "filled_map.monument". Text that can't be parsed, has no such field or holds something
// other than a string there gives nothing, which callers treat as a name not to be moved.
std::optional<std::string> retrieve_translation_string(std::string_view text) {
  auto parsed = tervane_json::parse(text);
  if (!parsed) return std::nullopt;
  auto translate = parsed->find("translate");
  auto key = translate ? translate->as_string() : std::nullopt;
  // The result is an owned string, as the parsed document ends with this function.
  return key ? std::optional<std::string>(*key) : std::nullopt;
}

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.item_stack.converters.push_back({at, update_item_name});
  r.item_stack.reverse_converters.push_back({at, revert_item_name});
  r.tile_entity.add_converter_for_id("minecraft:banner", kVersion, 0, update_banner);
  r.tile_entity.add_reverse_converter_for_id("minecraft:banner", kVersion, 0, revert_banner);
  // Finds potentials under "normal_config", so it relies on the layout update_spawner produces at
  // this same step.
  r.tile_entity.add_walker(kVersion, 0, "minecraft:trial_spawner", types::make_walker(spawner_walker));
  r.tile_entity.add_converter_for_id("minecraft:trial_spawner", kVersion, 0, update_spawner);
  r.tile_entity.add_reverse_converter_for_id("minecraft:trial_spawner", kVersion, 0, revert_spawner);
  // This entity carries a stack under "item", which has to be walked so that later item changes
  // reach it.
  r.entity.add_walker(kVersion, 0, "minecraft:ominous_item_spawner", walker::items({"item"}));
}

}  // namespace kelvara::dataconverter::versions::v3825
