// Data version 3689 (1.20.3): the entities the trial spawner spawns are walked.
#include <string_view>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3689 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Finds the entities in a trial spawner's data and runs the entity converters on them in place.
// The walker below visits the "data" of each entry in "spawn_potentials" and then the single
// "spawn_data", and hands both to this function. The path scope is held in a local, so it lasts
// until the conversion has returned.
void convert_entity_of(const types::Registry& r, NbtMap& data, EncodedVersion from, EncodedVersion to) {
  NbtMap* entity = data.get_map_mut("entity");
  if (!entity) return;
  auto segment = loss::path_scope(std::string_view("entity"));
  r.entity.convert(r, *entity, from, to);
}

}  // namespace

void trial_spawner_walker(const types::Registry& r, NbtMap& spawner, EncodedVersion from, EncodedVersion to) {
  if (auto* potentials = spawner.get_list_mut("spawn_potentials")) {
    for (auto& element : *potentials) {
      NbtMap* potential = element.as_map();
      // An entry that is not a compound or has no "data" is passed over, and the rest are still
      // converted.
      NbtMap* data = potential ? potential->get_map_mut("data") : nullptr;
      if (data) convert_entity_of(r, *data, from, to);
    }
  }
  if (NbtMap* data = spawner.get_map_mut("spawn_data")) convert_entity_of(r, *data, from, to);
}

}  // namespace kelvara::dataconverter::versions::v3689
