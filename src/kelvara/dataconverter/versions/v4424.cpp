// Data version 4424 (1.21.6): an entity's locator bar icon names its style; older data implies the
// default one.
#include <cstdint>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4424 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Adds a style to an entity's locator bar icon on the upgrade and removes it on the downgrade.
// Both act on the icon compound alone, and an entity without one is not given one. Going down, the
// default style disappears silently because its absence means the same thing.
constexpr std::int32_t kVersion = 4424;
constexpr std::string_view kDefaultStyle = "minecraft:default";

void update_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  if (NbtMap* icon = entity.get_map_mut("locator_bar_icon")) icon->set_string("style", std::string(kDefaultStyle));
}

void revert_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  NbtMap* icon = entity.get_map_mut("locator_bar_icon");
  if (!icon || !icon->contains("style")) return;
  // A style that cannot be read as a string also differs from the default, so it is reported
  // before being removed.
  if (icon->get_string("style") != kDefaultStyle)
    loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                      "locator_bar_icon.style is not supported before V4424; dropping non-default style");
  icon->remove("style");
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.entity.converters.push_back({at, update_entity});
  r.entity.reverse_converters.push_back({at, revert_entity});
}

}  // namespace kelvara::dataconverter::versions::v4424
