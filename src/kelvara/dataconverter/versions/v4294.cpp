// Data version 4294 (1.21.5): the creaking heart's `active` property becomes a named state.
#include <cstdint>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4294 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 4294;

// Gives null for another block and for a heart without properties, so both converters leave those
// states alone.
NbtMap* heart_properties(NbtMap& state) {
  if (state.get_string("Name") != "minecraft:creaking_heart") return nullptr;
  return state.get_map_mut("Properties");
}

void update_state(NbtMap& state, EncodedVersion, EncodedVersion) {
  NbtMap* properties = heart_properties(state);
  const auto active = properties ? properties->get_string("active") : std::nullopt;
  if (!active) return;
  // Decided before the property is removed, so that its text is not read afterwards. Any text but
  // "true" counts as inactive and becomes "uprooted".
  const bool awake = *active == "true";
  properties->remove("active");
  properties->set_string("creaking_heart_state", awake ? "awake" : "uprooted");
}

// Every state but awake was inactive before; which one it was cannot be told back.
void revert_state(NbtMap& state, EncodedVersion, EncodedVersion) {
  NbtMap* properties = heart_properties(state);
  const auto named = properties ? properties->get_string("creaking_heart_state") : std::nullopt;
  if (!named) return;
  // Compared before the removal for the same reason as in update_state. A state such as "dormant"
  // gives "false", and a later update would turn that into "uprooted", which is why the loss is
  // reported.
  const bool awake = *named == "awake";
  properties->remove("creaking_heart_state");
  if (!awake)
    loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                      "creaking_heart_state is not awake; legacy active value collapsed to false preimage");
  // Written only when a named state was found, so a heart without one does not gain an `active`
  // property.
  properties->set_string("active", awake ? "true" : "false");
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.block_state.converters.push_back({at, update_state});
  r.block_state.reverse_converters.push_back({at, revert_state});
}

}  // namespace kelvara::dataconverter::versions::v4294
