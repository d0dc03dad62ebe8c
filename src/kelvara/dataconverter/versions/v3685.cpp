// Data version 3685 (1.20.3): arrows, spectral arrows and tridents carry the item they were shot as.
// An older arrow knows its item only from its kind and potion, so anything more is reported.
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3685 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Gives arrows and spectral arrows an "item" on the way up and removes it on the way down, while a
// trident's item only changes its key. The way down works out which item the way up would have
// made and reports a loss if the stored one holds more. arrow_item serves both ways, so the item
// made and the item expected follow the same rule. Each of the three entities also gets walkers
// for its item and its block state.
constexpr std::int32_t kVersion = 3685;
constexpr std::string_view kSpectralArrow = "minecraft:spectral_arrow";

// A missing potion and "minecraft:empty" both mean a plain arrow; any other potion means a tipped
// one.
std::string_view arrow_item(const NbtMap& arrow) {
  const auto potion = arrow.get_string("Potion");
  return !potion || *potion == "minecraft:empty" ? "minecraft:arrow" : "minecraft:tipped_arrow";
}

// made_by_upgrade accepts only these two keys and a count of 1, so a change to what is written
// here has to be made there too.
void give_item(NbtMap& arrow, std::string_view id) {
  NbtMap item;
  item.set_string("id", std::string(id));
  item.set_i32("Count", 1);
  arrow.set_map("item", std::move(item));
}

// Whether the item is no more than the forward converter would have made from the entity.
bool made_by_upgrade(const NbtMap& arrow, std::string_view expected) {
  if (arrow.empty()) return true;
  const auto* value = arrow.get("item");
  // Without an item, or with one that is not a compound, there is nothing to compare, and
  // take_item stays silent.
  if (!value) return true;
  const NbtMap* item = value->as_map();
  if (!item) return true;
  // An item without an id differs from the expected one as well, so it is reported.
  if (item->get_string("id") != expected) return false;
  const auto* count = item->get("Count");
  // The count is compared by value and not by its number type. A missing count passes, while a
  // count of 2 does not.
  const auto number = count ? count->float_view() : std::nullopt;
  if (count && number && *number != 1.0) return false;
  // Any further key, such as "tag", is something the upgrade would not have written.
  for (const auto& [key, unused] : *item)
    if (key != "id" && key != "Count") return false;
  return true;
}

// The comparison comes first because it reads the item; the item is then removed whether or not a
// loss was reported.
void take_item(NbtMap& arrow, std::string_view expected, std::string_view message) {
  if (!made_by_upgrade(arrow, expected))
    loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false, message);
  arrow.remove("item");
}

}  // namespace

void register_arrow_entity(types::Registry& r, std::string_view id) {
  r.entity.add_walker(
      kVersion, 0, id,
      types::make_walker([](const types::Registry& reg, NbtMap& arrow, EncodedVersion from, EncodedVersion to) {
        walker::convert(reg, reg.block_state, arrow, "inBlockState", from, to);
      }));
  r.entity.add_walker(kVersion, 0, id, walker::items({"item"}));
}

void register_version(types::Registry& r) {
  // The older trident already stores its whole item, so a rename loses nothing in either direction
  // and no report is needed.
  r.entity.add_converter_for_id("minecraft:trident", kVersion, 0, [](NbtMap& trident, EncodedVersion, EncodedVersion) {
    trident.rename_key("Trident", "item");
  });
  r.entity.add_reverse_converter_for_id(
      "minecraft:trident", kVersion, 0,
      [](NbtMap& trident, EncodedVersion, EncodedVersion) { trident.rename_key("item", "Trident"); });
  r.entity.add_converter_for_id("minecraft:arrow", kVersion, 0, [](NbtMap& arrow, EncodedVersion, EncodedVersion) {
    give_item(arrow, arrow_item(arrow));
  });
  r.entity.add_reverse_converter_for_id(
      "minecraft:arrow", kVersion, 0, [](NbtMap& arrow, EncodedVersion, EncodedVersion) {
        // The expected id comes from the entity's own potion. An arrow with the potion
        // "minecraft:poison" is expected to hold "minecraft:tipped_arrow", so a plain
        // "minecraft:arrow" in it is reported.
        take_item(arrow, arrow_item(arrow),
                  "arrow item field contains modern-only state with no pre-23w42a entity representation");
      });
  r.entity.add_converter_for_id(kSpectralArrow, kVersion, 0, [](NbtMap& arrow, EncodedVersion, EncodedVersion) {
    give_item(arrow, kSpectralArrow);
  });
  r.entity.add_reverse_converter_for_id(kSpectralArrow, kVersion, 0, [](NbtMap& arrow, EncodedVersion, EncodedVersion) {
    take_item(arrow, kSpectralArrow,
              "spectral_arrow item field contains modern-only state with no pre-23w42a entity representation");
  });
  for (std::string_view id : {"minecraft:trident", "minecraft:spectral_arrow", "minecraft:arrow"})
    register_arrow_entity(r, id);
}

}  // namespace kelvara::dataconverter::versions::v3685
