// Data version 106 (1.9): a spawner holds whole entity compounds, in its spawn data and in each
// weighted spawn choice, instead of bare entity ids.
#include <string>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v106 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// On the way up EntityId moves into SpawnData.id, and a spawn choice's Type and Properties are
// folded into one Entity compound; the way down takes the id back out and returns what remains to
// Properties. The converters reshape the spawner itself, while the walker passes the entity
// compounds in SpawnData and SpawnPotentials to the entity type. Choices that lack the expected
// fields are skipped and stay as they are.
constexpr std::int32_t kVersion = 106;

void update_spawner(NbtMap& spawner, EncodedVersion, EncodedVersion) {
  if (auto entity = spawner.get_string("EntityId")) {
    // Copied first, since removing the key destroys the stored text.
    std::string id(*entity);
    spawner.remove("EntityId");
    if (!spawner.get_map("SpawnData")) spawner.set_map("SpawnData", NbtMap{});
    // EntityId overrides an id already in SpawnData; the other fields there are kept.
    spawner.get_map_mut("SpawnData")->set_string("id", std::move(id));
  }
  auto* choices = spawner.get_list_mut("SpawnPotentials");
  if (!choices) return;
  for (NbtValue& element : *choices) {
    NbtMap* choice = element.as_map();
    auto type = choice ? choice->get_string("Type") : std::nullopt;
    if (!type) continue;
    std::string id(*type);
    choice->remove("Type");
    NbtMap entity;
    if (auto properties = choice->remove("Properties"))
      if (NbtMap* map = properties->as_map()) entity = std::move(*map);
    // Set after the properties are moved in, so that Type beats an id among them: Type Pig with
    // Properties {Age:5} gives Entity {Age:5, id:Pig}.
    entity.set_string("id", std::move(id));
    choice->set_map("Entity", std::move(entity));
  }
}

void revert_spawner(NbtMap& spawner, EncodedVersion, EncodedVersion) {
  if (NbtMap* data = spawner.get_map_mut("SpawnData")) {
    if (auto id = data->get_string("id")) {
      std::string entity(*id);
      data->remove("id");
      spawner.set_string("EntityId", std::move(entity));
    }
  }
  auto* choices = spawner.get_list_mut("SpawnPotentials");
  if (!choices) return;
  for (NbtValue& element : *choices) {
    NbtMap* choice = element.as_map();
    if (!choice || choice->empty() || !choice->get_map("Entity")) continue;
    auto id = choice->get_map("Entity")->get_string("id");
    if (!id) {
      loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                        "SpawnPotentials[].Entity is missing id; cannot restore legacy Type");
      continue;
    }
    // The id has to be copied out before Entity is moved away on the next line.
    std::string type(*id);
    NbtMap entity = std::move(*choice->remove("Entity")->as_map());
    entity.remove("id");
    choice->set_string("Type", std::move(type));
    // An entity that held nothing but its id gets no Properties, matching a choice that had just a
    // Type.
    if (!entity.empty()) choice->set_map("Properties", std::move(entity));
  }
}

void spawner_walker(const Registry& r, NbtMap& spawner, EncodedVersion from, EncodedVersion to) {
  walker::convert_list_path(r, r.entity, spawner, "SpawnPotentials", "Entity", from, to);
  walker::convert(r, r.entity, spawner, "SpawnData", from, to);
}

}  // namespace

void register_version(Registry& r) {
  r.spawner.converters.push_back({types::encode(kVersion, 0), update_spawner});
  r.spawner.reverse_converters.push_back({types::encode(kVersion, 0), revert_spawner});
  r.spawner.add_structure_walker(kVersion, 0, types::make_walker(spawner_walker));
}

}  // namespace kelvara::dataconverter::versions::v106
