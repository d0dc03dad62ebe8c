/*
 * Builds a map from older texture names to canonical ones and answers queries with a single exact
 * lookup. build() fills it through one helper that puts "minecraft:entity/" on both sides, so rows
 * are written without that prefix; renames that share a pattern are loops, the rest are single
 * rows. renames() holds the finished map and canonical_texture() reads it. No target is itself a
 * key, so one lookup is enough and a name that is already canonical comes back unchanged.
 */
#include "tervane_block_assets/bake/texture_renames.hpp"

#include <initializer_list>
#include <string_view>

namespace tervane_block_assets::bake {

namespace {

using Words = std::initializer_list<std::string_view>;

std::map<std::string, std::string> build() {
  std::map<std::string, std::string> table;
  auto add = [&](std::string_view from, std::string_view to) {
    // emplace keeps the first row of a key, so a later add() with the same old name changes
    // nothing and raises no error.
    table.emplace("minecraft:entity/" + std::string(from), "minecraft:entity/" + std::string(to));
  };
  // Each part is converted to std::string first, because the parts mix string literals and
  // string_views, which operator+ does not join with each other.
  auto s = [](auto... parts) { return (std::string() + ... + std::string(parts)); };

  // An entity's texture moved into a folder of its own name.
  for (auto x :
       Words{"armadillo", "bat", "blaze", "dolphin", "end_portal", "endermite", "guardian", "iron_golem", "lead_knot",
             "minecart", "phantom", "silverfish", "snow_golem", "squid", "trident", "wandering_trader", "witch"})
    add(x, s(x, "/", x));
  // Loose textures moved into the folder of what they belong to.
  for (auto [x, folder] :
       std::initializer_list<std::pair<std::string_view, std::string_view>>{{"banner_base", "banner"},
                                                                            {"beacon_beam", "beacon"},
                                                                            {"end_gateway_beam", "end_portal"},
                                                                            {"experience_orb", "experience"},
                                                                            {"fishing_hook", "fishing"},
                                                                            {"guardian_beam", "guardian"},
                                                                            {"guardian_elder", "guardian"},
                                                                            {"phantom_eyes", "phantom"},
                                                                            {"shield_base", "shield"},
                                                                            {"shield_base_nopattern", "shield"},
                                                                            {"spider_eyes", "spider"},
                                                                            {"trident_riptide", "trident"},
                                                                            {"enchanting_table_book", "enchantment"}})
    add(x, s(folder, "/", x));
  // Variants named after their animal: a/v becomes a/a_v.
  auto prefixed = [&](std::string_view a, Words variants) {
    // For "cat" and "red" this adds cat/red to cat/cat_red.
    for (auto v : variants) add(s(a, "/", v), s(a, "/", a, "_", v));
  };
  prefixed("cat", {"all_black", "black", "british_shorthair", "calico", "jellie", "persian", "ragdoll", "red",
                   "siamese", "tabby", "white"});
  prefixed("llama", {"brown", "creamy", "gray", "spit", "white"});
  prefixed("rabbit", {"black", "brown", "caerbannog", "gold", "salt", "toast", "white", "white_splotched"});
  // a/v_a becomes a/a_v.
  auto swapped = [&](std::string_view a, Words variants) {
    // For "chicken" and "cold" this adds chicken/cold_chicken to chicken/chicken_cold.
    for (auto v : variants) add(s(a, "/", v, "_", a), s(a, "/", a, "_", v));
  };
  for (auto a : Words{"chicken", "cow", "frog", "pig"}) swapped(a, {"cold", "temperate", "warm"});
  swapped("fox", {"snow"});
  swapped("panda", {"aggressive", "brown", "lazy", "playful", "weak", "worried"});
  // swapped() above yields only fox/snow_fox; here the animal's name stands in the middle, so the
  // row is spelled out.
  add("fox/snow_fox_sleep", "fox/fox_snow_sleep");
  // The folder is "cow" but the name part that trades places is "mooshroom", so swapped(), which
  // uses one word for both, does not fit.
  for (auto v : Words{"brown", "red"}) add(s("cow/", v, "_mooshroom"), s("cow/mooshroom_", v));
  for (auto v : Words{"exposed", "oxidized", "weathered"}) {
    add(s("copper_golem/", v, "_copper_golem"), s("copper_golem/copper_golem_", v));
    // The variant goes behind "eyes": oxidized_copper_golem_eyes becomes
    // copper_golem_eyes_oxidized.
    add(s("copper_golem/", v, "_copper_golem_eyes"), s("copper_golem/copper_golem_eyes_", v));
  }
  for (auto v : Words{"spectral", "tipped"}) add(s("projectiles/", v, "_arrow"), s("projectiles/arrow_", v));
  // These go the other way, from the end to the front: pottery_pattern_skull becomes
  // skull_pottery_pattern.
  for (auto v : Words{"archer", "arms_up", "prize", "skull"})
    add(s("decorated_pot/pottery_pattern_", v), s("decorated_pot/", v, "_pottery_pattern"));
  // Names without a variant go to the temperate one. "chicken" and "chicken/chicken" each point
  // straight at it, since a result is not looked up a second time.
  add("chicken", "chicken/chicken_temperate");
  add("chicken/chicken", "chicken/chicken_temperate");
  add("cow/cow", "cow/cow_temperate");
  add("pig/pig", "pig/pig_temperate");
  add("elytra", "equipment/wings/elytra");
  // The "horse_armor_" part is dropped as well: horse/armor/horse_armor_gold becomes
  // equipment/horse_body/gold.
  for (auto m : Words{"diamond", "gold", "iron", "leather"})
    add(s("horse/armor/horse_armor_", m), s("equipment/horse_body/", m));
  for (auto c : Words{"black", "blue", "brown", "cyan", "gray", "green", "light_blue", "light_gray", "lime", "magenta",
                      "orange", "pink", "purple", "red", "trader_llama", "white", "yellow"})
    add(s("llama/decor/", c), s("equipment/llama_body/", c));
  add("strider/strider_saddle", "equipment/strider_saddle/saddle");
  add("wolf/wolf_armor", "equipment/wolf_body/armadillo_scute");
  add("wolf/wolf_armor_overlay", "equipment/wolf_body/armadillo_scute_overlay");
  add("armorstand/wood", "armorstand/armorstand");
  add("sign", "signs/oak");
  add("turtle/big_sea_turtle", "turtle/turtle");
  return table;
}

}  // namespace

// The reference stays valid until the program's statics are destroyed, so callers may keep it.
const std::map<std::string, std::string>& renames() {
  static const std::map<std::string, std::string> table = build();
  return table;
}

// Only a full name matches: "entity/sign" has no "minecraft:" and is returned as given. The
// parameter is taken by value so that a miss can hand the same string back.
std::string canonical_texture(std::string texture) {
  const auto& table = renames();
  auto found = table.find(texture);
  if (found == table.end()) return texture;
  return found->second;
}

}  // namespace tervane_block_assets::bake
