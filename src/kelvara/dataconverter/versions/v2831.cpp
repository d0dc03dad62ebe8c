// Data version 2831 (1.18): a spawner wraps the entity it spawns, in `SpawnData` and in each of its
// `SpawnPotentials`, so that further settings can stand beside it.
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v2831 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Converts spawners between a bare entity and an entity wrapped in a compound under `entity`, for
// `SpawnData` and for each compound in `SpawnPotentials`. The forward callback wraps and renames,
// the reverse one unwraps and reports wrapper fields that have no older place. A walker then
// reaches the entities through the wrapped layout and hands them to the entity converters, so it
// relies on the shape the forward callback writes.
constexpr std::int32_t kVersion = 2831;

// Accepts a null or empty wrapper, so the walker can pass lookups straight in.
void convert_wrapped(const types::Registry& r, NbtMap* wrapper, EncodedVersion from, EncodedVersion to) {
  NbtMap* entity = wrapper && !wrapper->empty() ? wrapper->get_map_mut("entity") : nullptr;
  if (!entity) return;
  // Must stay a named local: a temporary would end with this statement, before the entity is
  // converted.
  const auto segment = loss::path_scope(std::string_view("entity"));
  r.entity.convert(r, *entity, from, to);
}

void spawner_walker(const types::Registry& r, NbtMap& spawner, EncodedVersion from, EncodedVersion to) {
  if (auto* potentials = spawner.get_list_mut("SpawnPotentials")) {
    for (NbtValue& element : *potentials) {
      NbtMap* entry = element.as_map();
      if (entry && !entry->empty()) convert_wrapped(r, entry->get_map_mut("data"), from, to);
    }
  }
  convert_wrapped(r, spawner.get_map_mut("SpawnData"), from, to);
}

// Takes the entity by value; callers move it in, so a large compound need not be copied.
NbtMap wrap(NbtMap entity) {
  NbtMap wrapper;
  wrapper.set_map("entity", std::move(entity));
  return wrapper;
}

void update_spawner(NbtMap& spawner, EncodedVersion, EncodedVersion) {
  // Removing first gives ownership of the old value, which can then be moved into the wrapper and
  // stored under the same key.
  if (auto data = spawner.remove("SpawnData"); data && data->as_map())
    spawner.set_map("SpawnData", wrap(std::move(*data->as_map())));
  auto* potentials = spawner.get_list_mut("SpawnPotentials");
  if (!potentials) return;
  for (NbtValue& element : *potentials) {
    NbtMap* entry = element.as_map();
    if (!entry) continue;
    const std::int32_t weight = entry->get_i32("Weight").value_or(1);
    auto entity = entry->remove("Entity");
    entry->remove("Weight");
    entry->set_i32("weight", weight);
    // {Weight: 5, Entity: {id: "minecraft:pig"}} becomes {weight: 5, data: {entity: {id:
    // "minecraft:pig"}}}. Without a compound `Entity` the entry still gets `data`, but empty.
    entry->set_map("data", entity && entity->as_map() ? wrap(std::move(*entity->as_map())) : NbtMap{});
  }
}

void report(const char* message) { loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false, message); }

void revert_spawner(NbtMap& spawner, EncodedVersion, EncodedVersion) {
  if (auto data = spawner.remove("SpawnData"); data && data->as_map()) {
    NbtMap& wrapper = *data->as_map();
    // The entity is taken out before the emptiness test, so whatever is left in the wrapper is a
    // field the older form cannot hold.
    auto entity = wrapper.remove("entity");
    if (entity && entity->as_map()) {
      if (!wrapper.empty())
        report("SpawnData wrapper had modern-only fields outside `entity`; dropping them for legacy spawner format");
      spawner.set_map("SpawnData", std::move(*entity->as_map()));
    } else {
      if (!wrapper.empty())
        report(
            "SpawnData wrapper had no compound `entity`; preserving empty legacy SpawnData and dropping wrapper "
            "fields");
      // `SpawnData` stays present as an empty compound here, whereas a potential without an entity
      // simply gets no `Entity`.
      spawner.set_map("SpawnData", NbtMap{});
    }
  }
  auto* potentials = spawner.get_list_mut("SpawnPotentials");
  if (!potentials) return;
  for (NbtValue& element : *potentials) {
    NbtMap* entry = element.as_map();
    if (!entry) continue;
    const std::int32_t weight = entry->get_i32("weight").value_or(1);
    entry->remove("weight");
    entry->set_i32("Weight", weight);
    auto data = entry->remove("data");
    // The weight is already renamed at this point, so an entry without `data` keeps that change
    // and needs nothing more.
    if (!data) continue;
    NbtMap* wrapper = data->as_map();
    if (!wrapper) {
      report("SpawnPotentials entry `data` was not a compound and cannot be represented before V2831");
      continue;
    }
    auto entity = wrapper->remove("entity");
    if (entity && entity->as_map()) {
      if (!wrapper->empty())
        report(
            "SpawnPotentials entry data wrapper had modern-only fields outside `entity`; dropping them for legacy "
            "spawner format");
      entry->set_map("Entity", std::move(*entity->as_map()));
    } else if (!wrapper->empty()) {
      report("SpawnPotentials entry data wrapper had no compound `entity`; dropping wrapper fields");
    }
  }
}

}  // namespace

void register_version(types::Registry& r) {
  // The walker and both converters are registered for the same version and step.
  r.spawner.add_structure_walker(kVersion, 0, types::make_walker(spawner_walker));
  r.spawner.converters.push_back({types::encode(kVersion, 0), update_spawner});
  r.spawner.reverse_converters.push_back({types::encode(kVersion, 0), revert_spawner});
}

}  // namespace kelvara::dataconverter::versions::v2831
