// Data versions 3078 to 3084 (1.19): the sculk shrieker, the warden and the allay carry vibration
// listeners, the allay an inventory; fifteen game events take new names, some merged into one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v3083 {

namespace {

using types::EncodedVersion;
using types::NbtValue;

// One upward rename, with both ids in namespaced form because event_id produces that form for the
// comparison.
struct EventRow {
  std::string_view old_id;
  std::string_view new_id;
};

// Fifteen old ids lead to twelve new ones: activate, deactivate and die each take in two. Two
// sources for one target are fine here, but the old ids must stay distinct, as rename_event stops
// at the first match.
constexpr auto kEvents = std::to_array<EventRow>({
    {"minecraft:block_press", "minecraft:block_activate"},
    {"minecraft:block_switch", "minecraft:block_activate"},
    {"minecraft:block_unpress", "minecraft:block_deactivate"},
    {"minecraft:block_unswitch", "minecraft:block_deactivate"},
    {"minecraft:drinking_finish", "minecraft:drink"},
    {"minecraft:elytra_free_fall", "minecraft:elytra_glide"},
    {"minecraft:entity_damaged", "minecraft:entity_damage"},
    {"minecraft:entity_dying", "minecraft:entity_die"},
    {"minecraft:entity_killed", "minecraft:entity_die"},
    {"minecraft:mob_interact", "minecraft:entity_interact"},
    {"minecraft:ravager_roar", "minecraft:entity_roar"},
    {"minecraft:ring_bell", "minecraft:block_change"},
    {"minecraft:shulker_close", "minecraft:container_close"},
    {"minecraft:shulker_open", "minecraft:container_open"},
    {"minecraft:wolf_shaking", "minecraft:entity_shake"},
});

// One downward rename. `merged` says that the new id may have had another source, and it decides
// whether restore_event reports a loss.
struct RestoreRow {
  std::string_view id;
  std::string_view restored;
  bool merged;
};

// Holds one row for each distinct new id in kEvents, so a new target there needs a row here as
// well. The flag cannot be worked out by counting rows: `minecraft:block_change` has
// `minecraft:ring_bell` as its one source in kEvents and is still marked as merged.
constexpr auto kRestored = std::to_array<RestoreRow>({
    {"minecraft:block_activate", "minecraft:block_press", true},
    {"minecraft:block_deactivate", "minecraft:block_unpress", true},
    {"minecraft:drink", "minecraft:drinking_finish", false},
    {"minecraft:elytra_glide", "minecraft:elytra_free_fall", false},
    {"minecraft:entity_damage", "minecraft:entity_damaged", false},
    {"minecraft:entity_die", "minecraft:entity_dying", true},
    {"minecraft:entity_interact", "minecraft:mob_interact", false},
    {"minecraft:entity_roar", "minecraft:ravager_roar", false},
    {"minecraft:block_change", "minecraft:ring_bell", true},
    {"minecraft:container_close", "minecraft:shulker_close", false},
    {"minecraft:container_open", "minecraft:shulker_open", false},
    {"minecraft:entity_shake", "minecraft:wolf_shaking", false},
});

// The namespaced form of a non-empty string value, for look-up only.
std::optional<std::string> event_id(const NbtValue& value) {
  const auto* text = value.get_if<std::string>();
  // Values that are not strings, and empty strings, give no id, so both converters leave them as
  // they are.
  if (!text || text->empty()) return std::nullopt;
  return helpers::correct_namespace(*text);
}

// The namespaced id serves the comparison, and the value is written on a match alone.
// `wolf_shaking` becomes `minecraft:entity_shake`, while an id outside the table keeps its
// spelling, even without a namespace.
void rename_event(NbtValue& value, EncodedVersion, EncodedVersion) {
  const auto id = event_id(value);
  if (!id) return;
  for (const auto& row : kEvents)
    if (*id == row.old_id) {
      value = NbtValue(std::string(row.new_id));
      return;
    }
}

// Mirrors rename_event with the other table. `minecraft:entity_die` becomes
// `minecraft:entity_dying` and is reported, since it may have been `minecraft:entity_killed`;
// `minecraft:drink` becomes `minecraft:drinking_finish` without a report.
void restore_event(NbtValue& value, EncodedVersion, EncodedVersion) {
  const auto id = event_id(value);
  if (!id) return;
  for (const auto& row : kRestored)
    if (*id == row.id) {
      if (row.merged)
        loss::report_loss(3084, loss::LossKind::RenameAmbiguous, true,
                          "game-event id merged in V3084; restored canonical preimage");
      value = NbtValue(std::string(row.restored));
      return;
    }
}

}  // namespace

void listener_value_walker(const types::Registry& r, types::NbtMap& data, EncodedVersion from, EncodedVersion to) {
  types::NbtMap* listener = data.get_map_mut("listener");
  // A missing or empty listener, or one without an event compound, ends the walk here with nothing
  // changed.
  types::NbtMap* event = listener && !listener->empty() ? listener->get_map_mut("event") : nullptr;
  // Hands the name under `game_event` to the game event type, whose converters are those that
  // register_3084 adds.
  if (event) walker::convert_value(r.game_event_name, *event, "game_event", from, to);
}

void register_version(types::Registry& r) {
  // The allay gets two separate walkers, one for the item stacks in its inventory and one for the
  // event its listener holds.
  r.entity.add_walker(3083, 0, "minecraft:allay", walker::item_lists({"Inventory"}));
  r.entity.add_walker(3083, 0, "minecraft:allay", types::make_walker(listener_value_walker));
}

void register_3084(types::Registry& r) {
  // Both functions are attached to the name type itself and not to a holder, so any walker that
  // passes a value to this type gets the renames.
  r.game_event_name.converters.push_back({types::encode(3084, 0), rename_event});
  r.game_event_name.reverse_converters.push_back({types::encode(3084, 0), restore_event});
}

}  // namespace kelvara::dataconverter::versions::v3083
