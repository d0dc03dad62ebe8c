// Data versions 2679 and 2684 (1.17), registered by the build: a cauldron holding water is a block
// of its own, and the sculk sensor's vibration listener names a game event.
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v2679 {

void split_cauldron(types::NbtMap& state, types::EncodedVersion, types::EncodedVersion) {
  if (state.get_string("Name") != "minecraft:cauldron" || !state.get_map("Properties")) return;
  const auto level = state.get_map("Properties")->get_string("level");
  if (!level || *level == "0")
    state.remove("Properties");
  else
    state.set_string("Name", "minecraft:water_cauldron");
}

void merge_cauldron(types::NbtMap& state, types::EncodedVersion, types::EncodedVersion) {
  state.set_string("Name", "minecraft:cauldron");
}

void listener_walker(const types::Registry& r, types::NbtMap& data, types::EncodedVersion from,
                     types::EncodedVersion to) {
  types::NbtMap* listener = data.get_map_mut("listener");
  types::NbtMap* event = listener && !listener->empty() ? listener->get_map_mut("event") : nullptr;
  if (!event || event->empty()) return;
  if (types::NbtValue* game_event = event->get_mut("game_event")) r.game_event_name.convert(*game_event, from, to);
}

}  // namespace kelvara::dataconverter::versions::v2679
