// Data version 2518 (1.16): the jigsaw block entity names its fields `name`, `target` and `pool`,
// and the jigsaw block faces two directions (`orientation`) instead of one.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v2518 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Carries jigsaw data across the step to 2518 and back. One pair of callbacks renames the fields
// of the block entity, the other trades the one-word `facing` of the block state for a two-word
// `orientation`, reading the same table in both directions. The older form holds less, so each way
// back reports a loss when a value does not fit it. Registration ties the four callbacks to the
// registry; they share no state that changes.
constexpr std::int32_t kVersion = 2518;
constexpr std::string_view kEmpty = "minecraft:empty";
constexpr std::string_view kJigsaw = "minecraft:jigsaw";

// Each facing and the orientation it becomes; the way back reads the first word.
constexpr auto kOrientations = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"down", "down_south"},
    {"up", "up_north"},
    {"north", "north_up"},
    {"south", "south_up"},
    {"west", "west_up"},
    {"east", "east_up"},
});

// Returns an owned copy, so callers can remove or overwrite the key they have just read and still
// use its value.
std::string string_or(const NbtMap& data, std::string_view key, std::string_view fallback) {
  return std::string(data.get_string(key).value_or(fallback));
}

void update_jigsaw(NbtMap& jigsaw, EncodedVersion, EncodedVersion) {
  const std::string name = string_or(jigsaw, "attachement_type", kEmpty);
  const std::string pool = string_or(jigsaw, "target_pool", kEmpty);
  jigsaw.remove("attachement_type");
  jigsaw.remove("target_pool");
  jigsaw.set_string("name", name);
  // The older form has one name for both ends, so it fills both fields: attachement_type "a:door"
  // gives name "a:door" and target "a:door".
  jigsaw.set_string("target", name);
  jigsaw.set_string("pool", pool);
}

void revert_jigsaw(NbtMap& jigsaw, EncodedVersion, EncodedVersion) {
  const std::string name = string_or(jigsaw, "name", kEmpty);
  const std::string pool = string_or(jigsaw, "pool", kEmpty);
  // Only one of the two names fits into `attachement_type`, and `name` wins. With name "a:x" and
  // target "a:y" the old field gets "a:x" and the loss is reported; a missing target is no loss.
  if (auto target = jigsaw.get_string("target"); target && *target != name)
    loss::report_loss(
        kVersion, loss::LossKind::UnsupportedInTarget, false,
        fmt::format("minecraft:jigsaw target `{}` differs from name `{}` and has no legacy attachement_type field",
                    *target, name));
  jigsaw.remove("name");
  jigsaw.remove("target");
  jigsaw.remove("pool");
  jigsaw.set_string("attachement_type", name);
  jigsaw.set_string("target_pool", pool);
}

NbtMap* jigsaw_properties(NbtMap& state) {
  // A state without a Name compares unequal, and null tells both callers to leave the state as it
  // is.
  return state.get_string("Name") == kJigsaw ? state.get_map_mut("Properties") : nullptr;
}

void update_jigsaw_state(NbtMap& state, EncodedVersion, EncodedVersion) {
  NbtMap* properties = jigsaw_properties(state);
  if (!properties) return;
  // A missing facing counts as "north" and so becomes "north_up". A facing that is in no row
  // passes through unchanged as the orientation.
  std::string orientation = string_or(*properties, "facing", "north");
  for (const auto& [facing, turned] : kOrientations)
    if (orientation == facing) {
      orientation = turned;
      break;
    }
  properties->remove("facing");
  properties->set_string("orientation", std::move(orientation));
}

void revert_jigsaw_state(NbtMap& state, EncodedVersion, EncodedVersion) {
  NbtMap* properties = jigsaw_properties(state);
  if (!properties) return;
  // A missing orientation reads as "north_up", which matches a row exactly, so it becomes "north"
  // without a report.
  const std::string orientation = string_or(*properties, "orientation", "north_up");
  // Stays "north" when neither an exact row nor a usable first word is found; `exact` is then
  // still false, so that guess is reported too.
  std::string_view facing = "north";
  bool exact = false;
  for (const auto& [front, turned] : kOrientations) {
    if (orientation == turned) {
      facing = front;
      exact = true;
      break;
    }
    // Any other second word: the facing stays, the turn is lost. "up_down" and the like name no state.
    const auto underscore = orientation.find('_');
    if (underscore == std::string::npos) continue;
    const std::string_view first = std::string_view(orientation).substr(0, underscore);
    const std::string_view second = std::string_view(orientation).substr(underscore + 1);
    const bool vertical = first == "up" || first == "down";
    const bool second_vertical = second == "up" || second == "down";
    const bool known_second =
        second_vertical || second == "north" || second == "south" || second == "west" || second == "east";
    // "up_east" gets here on the "up" row: the second word is known, differs from the first and is
    // not vertical too, so the facing is "up" and `exact` stays false. "up_down" fails the last
    // test and falls back to "north".
    if (first == front && known_second && second != first && !(vertical && second_vertical)) facing = front;
  }
  properties->remove("orientation");
  properties->set_string("facing", std::string(facing));
  if (!exact)
    loss::report_loss(kVersion, loss::LossKind::RenameAmbiguous, true,
                      "minecraft:jigsaw orientation has no legacy single-axis facing; approximated by facing axis");
}

}  // namespace

void register_version(types::Registry& r) {
  r.tile_entity.add_converter_for_id("minecraft:jigsaw", kVersion, 0, update_jigsaw);
  r.tile_entity.add_reverse_converter_for_id("minecraft:jigsaw", kVersion, 0, revert_jigsaw);
  // Unlike the block entity pair, these two are not bound to an id, which is why they check the
  // block's name themselves.
  r.block_state.converters.push_back({types::encode(kVersion, 0), update_jigsaw_state});
  r.block_state.reverse_converters.push_back({types::encode(kVersion, 0), revert_jigsaw_state});
}

}  // namespace kelvara::dataconverter::versions::v2518
