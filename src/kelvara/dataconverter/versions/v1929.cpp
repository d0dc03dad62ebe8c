// Data versions 1929 to 1963 (1.14): the wandering trader and its llamas are walked, the ominous
// banner's translation key changes, villagers get experience from their trades, and golem gossip
// is forgotten.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"
#include "tervane_text/characters.hpp"

namespace kelvara::dataconverter::versions::v1929 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Gives villagers experience that fits their level, renames the banner key inside stored names,
// and clears golem gossip. villager_experience takes a stored level above 1 and otherwise
// estimates one from the number of trades, then looks up kLevelXp; the zombie form uses the stored
// level alone. The banner functions come in pairs that swap the same two texts, for items in
// `tag.display.Name` and for placed banners in `CustomName`. register_version adds the walkers
// only.
constexpr std::int32_t kVersion = 1929;
constexpr std::string_view kIllagerKey = R"("translate":"block.minecraft.illager_banner")";
constexpr std::string_view kOminousKey = R"("translate":"block.minecraft.ominous_banner")";
// Indexed by level minus 1, so level 3 means 50.
constexpr std::array<std::int32_t, 5> kLevelXp = {0, 10, 50, 100, 150};

// The text is matched raw and not parsed as JSON, so only this exact spelling of key and value
// changes and the rest of the name stays.
void replace_in(NbtMap& data, std::string_view key, std::string_view from, std::string_view to) {
  if (auto text = data.get_string(key)) data.set_string(key, tervane_text::replace_all(std::string(*text), from, to));
}

NbtMap* display_of(NbtMap& item) {
  NbtMap* tag = item.get_map_mut("tag");
  return tag ? tag->get_map_mut("display") : nullptr;
}

// Floats and doubles count too; an `Xp` that is text does not, and is then overwritten.
bool has_numeric(const NbtMap& data, std::string_view key) {
  const types::NbtValue* value = data.get(key);
  return value && (value->integer_view() || value->get_if<float>() || value->get_if<double>());
}

// The clamp keeps the index inside the table: level 0 gives 0, and level 9 gives 150, as level 5
// does.
std::int32_t xp_for_level(std::int64_t level) {
  const std::int64_t index = std::clamp<std::int64_t>(level - 1, 0, 4);
  return kLevelXp[static_cast<std::size_t>(index)];
}

void trader_walker(const types::Registry& r, NbtMap& trader, EncodedVersion from, EncodedVersion to) {
  walker::convert_list(r, r.item_stack, trader, "Inventory", from, to);
  if (NbtMap* offers = trader.get_map_mut("Offers"))
    walker::convert_list(r, r.villager_trade, *offers, "Recipes", from, to);
}

void trader_llama_walker(const types::Registry& r, NbtMap& llama, EncodedVersion from, EncodedVersion to) {
  walker::convert(r, r.item_stack, llama, "SaddleItem", from, to);
  walker::convert(r, r.item_stack, llama, "DecorItem", from, to);
  walker::convert_list(r, r.item_stack, llama, "Items", from, to);
}

}  // namespace

void register_version(types::Registry& r) {
  r.entity.add_walker(kVersion, 0, "minecraft:wandering_trader", types::make_walker(trader_walker));
  r.entity.add_walker(kVersion, 0, "minecraft:trader_llama", types::make_walker(trader_llama_walker));
}

void ominous_banner_item(NbtMap& banner, EncodedVersion, EncodedVersion) {
  if (NbtMap* display = display_of(banner)) replace_in(*display, "Name", kIllagerKey, kOminousKey);
}

void illager_banner_item(NbtMap& banner, EncodedVersion, EncodedVersion) {
  if (NbtMap* display = display_of(banner)) replace_in(*display, "Name", kOminousKey, kIllagerKey);
}

void ominous_banner(NbtMap& banner, EncodedVersion, EncodedVersion) {
  replace_in(banner, "CustomName", kIllagerKey, kOminousKey);
}

void illager_banner(NbtMap& banner, EncodedVersion, EncodedVersion) {
  replace_in(banner, "CustomName", kOminousKey, kIllagerKey);
}

void villager_experience(NbtMap& villager, EncodedVersion, EncodedVersion) {
  std::int64_t level = 1;
  const NbtMap* data = villager.get_map("VillagerData");
  const auto stored = data ? data->get_i32("level") : std::nullopt;
  // Levels 0 and 1 count as not set. The unsigned cast turns a negative level into a large number,
  // so it is taken here, and xp_for_level clamps it to 0 experience.
  if (stored && static_cast<std::uint32_t>(*stored) > 1) {
    level = *stored;
  } else {
    const NbtMap* offers = villager.get_map("Offers");
    const auto* recipes = offers ? offers->get_list("Recipes") : nullptr;
    if (recipes && recipes->size() >= 4) {
      // Two trades make a level: 7 recipes give 3, and 12 give 5 after the clamp. Below 4 recipes
      // the result would stay 1, so nothing is written.
      level = std::clamp<std::int64_t>(static_cast<std::int64_t>(recipes->size() / 2), 1, 5);
      if (!villager.get_map("VillagerData")) villager.set_map("VillagerData", NbtMap{});
      villager.get_map_mut("VillagerData")->set_i32("level", static_cast<std::int32_t>(level));
    }
  }
  // A level estimated above is kept even when experience is already there.
  if (has_numeric(villager, "Xp")) return;
  villager.set_i32("Xp", xp_for_level(level));
}

void zombie_villager_experience(NbtMap& zombie, EncodedVersion, EncodedVersion) {
  if (has_numeric(zombie, "Xp")) return;
  const NbtMap* data = zombie.get_map("VillagerData");
  const auto level = data ? data->get_i32("level") : std::nullopt;
  zombie.set_i32("Xp", level ? xp_for_level(*level) : kLevelXp[0]);
}

void forget_golem_gossip(NbtMap& villager, EncodedVersion, EncodedVersion) {
  auto* gossips = villager.get_list_mut("Gossips");
  if (!gossips) return;
  // Elements that are no compound are kept.
  std::erase_if(*gossips, [](const types::NbtValue& gossip) {
    const NbtMap* entry = gossip.as_map();
    return entry && entry->get_string("Type") == "golem";
  });
}

void golem_gossip_lost(NbtMap& villager, EncodedVersion, EncodedVersion) {
  // The stripped entries leave no trace, so the loss is reported whenever a `Gossips` list exists,
  // an empty one included.
  if (villager.get_list("Gossips"))
    loss::report_loss(1963, loss::LossKind::Other, false,
                      "villager golem-type gossips were stripped on upgrade and cannot be restored");
}

}  // namespace kelvara::dataconverter::versions::v1929
