// The world spawn and the slime chunks of the Overworld of a world whose seed is known. Slime
// chunks come back as one object of 16-block cells per request.
//
//   auto layers = landmarks::catalog_for(generator, context);
//   auto found = landmarks::objects(generator, spawns, request);
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "tervane_plugin_world_explorer/answers.hpp"
#include "tervane_plugin_world_explorer/seed_generator.hpp"

namespace tervane_plugin_world_explorer::landmarks {

using seed_generator::SeedGenerator;
using seed_generator::Spawn;
using seed_generator::Version;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::WorldContext;
using tervane_plugin_api::plugin::PluginResult;

// The spawns of the eight worlds asked for last; a spawn is computed with the lock held.
class SpawnCache {
 public:
  static constexpr std::size_t capacity = 8;
  seed_generator::Result<Spawn> get(const SeedGenerator& generator, Version version, std::uint64_t seed);

 private:
  struct Entry {
    std::uint64_t seed = 0;
    std::int32_t version = 0;
    Spawn spawn;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;  // oldest first
};

// "world.spawn" and "world.slime", the spawn with the given estimated flag.
std::vector<OverlayInfo> layers(bool spawn_estimated);
// The landmarks of one world: none without a version, a seed or the Overworld; no spawn for a
// save (its own spawn is shown from the save) or when the generator cannot find spawns.
std::vector<OverlayInfo> catalog_for(const SeedGenerator& generator, const WorldContext& context);
PluginResult<std::vector<MapObject>> objects(const SeedGenerator& generator, SpawnCache& spawns,
                                             const OverlayRequest& request);

}  // namespace tervane_plugin_world_explorer::landmarks
