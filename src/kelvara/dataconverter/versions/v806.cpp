// Data version 806 (1.11): potion-like items always name their potion, water by default.
#include <array>
#include <string_view>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v806 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Going up, gives a potion-like stack without a potion name the water default; going down, removes
// that name again. The two converters are registered as a pair for each listed item id. The way
// down cannot tell a default from a water potion that was named on purpose, so it drops both and
// reports the loss.
constexpr std::int32_t kVersion = 806;
constexpr std::string_view kWater = "minecraft:water";
constexpr std::array<std::string_view, 4> kPotionItems = {"minecraft:potion", "minecraft:splash_potion",
                                                          "minecraft:lingering_potion", "minecraft:tipped_arrow"};

void default_potion(NbtMap& item, EncodedVersion, EncodedVersion) {
  // The tag has to exist before the next line, which dereferences the pointer without a check.
  if (!item.get_map("tag")) item.set_map("tag", NbtMap{});
  NbtMap& tag = *item.get_map_mut("tag");
  if (!tag.get_string("Potion")) tag.set_string("Potion", std::string(kWater));
}

void drop_default_potion(NbtMap& item, EncodedVersion, EncodedVersion) {
  NbtMap* tag = item.get_map_mut("tag");
  if (!tag) return;
  if (tag->get_string("Potion") == kWater) {
    tag->remove("Potion");
    loss::report_loss(kVersion, loss::LossKind::RenameAmbiguous, true,
                      "potion item: dropped defaulted tag.Potion=\"minecraft:water\" (cannot distinguish a "
                      "forward-added default from an explicitly-set water bottle)");
  }
  // Also reached when no potion name was dropped, so a tag that was empty before goes too.
  if (tag->empty()) item.remove("tag");
}

}  // namespace

void register_version(registry::Registry& r) {
  for (std::string_view id : kPotionItems) {
    r.item_stack.add_converter_for_id(id, kVersion, 0, default_potion);
    r.item_stack.add_reverse_converter_for_id(id, kVersion, 0, drop_default_potion);
  }
}

}  // namespace kelvara::dataconverter::versions::v806
