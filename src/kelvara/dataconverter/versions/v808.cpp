// Data version 808 (1.11): a shulker always has a colour (10 by default), and a shulker box's
// items are walked.
#include <cstdint>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v808 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Fills in a missing shulker colour going up and removes it going down if it equals the default.
// It also has the item list of shulker box tile entities converted.
constexpr std::int32_t kVersion = 808;
constexpr std::int8_t kDefaultColour = 10;

void default_colour(NbtMap& shulker, EncodedVersion, EncodedVersion) {
  // Tests for presence, not for a nonzero value, so a stored 0 is kept.
  if (!shulker.get_f64("Color")) shulker.insert("Color", kDefaultColour);
}

void drop_default_colour(NbtMap& shulker, EncodedVersion, EncodedVersion) {
  // A colour set to 10 on purpose is removed as well.
  if (shulker.get_f64("Color") == kDefaultColour) shulker.remove("Color");
}

}  // namespace

void register_version(registry::Registry& r) {
  r.entity.add_converter_for_id("minecraft:shulker", kVersion, 1, default_colour);
  r.entity.add_reverse_converter_for_id("minecraft:shulker", kVersion, 1, drop_default_colour);
  r.tile_entity.add_walker(kVersion, 0, "minecraft:shulker_box", walker::item_lists({"Items"}));
}

}  // namespace kelvara::dataconverter::versions::v808
