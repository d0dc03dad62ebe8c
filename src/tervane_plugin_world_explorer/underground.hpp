// The large copper and iron ore veins and the ravines of the Overworld, from the version ore
// veins came in. Veins come back as one object of 16-block cells per request; each ravine as
// its carved path and a marker at its start.
//
//   auto found = underground::objects(generator, host, request);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tervane_plugin_world_explorer/answers.hpp"
#include "tervane_plugin_world_explorer/seed_generator.hpp"

namespace tervane_plugin_world_explorer::underground {

using seed_generator::SeedGenerator;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::Rgb;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

struct Row {
  std::string_view id;
  std::string_view label;
  std::uint32_t largest_scale = 0;
  std::optional<seed_generator::VeinKind> vein;  // none: ravines
  Rgb color;
  tervane_plugin_api::map::MapIcon icon = tervane_plugin_api::map::MapIcon::Ravine;
};

std::span<const Row> rows();
OverlayInfo info(const Row& row);
// The three layers when the world's version resolves, it has a seed, it shows the Overworld
// and the version has ore veins; otherwise none.
std::vector<OverlayInfo> catalog_for(const SeedGenerator& generator,
                                     const tervane_plugin_api::map::WorldContext& context);
PluginResult<std::vector<MapObject>> objects(const SeedGenerator& generator, HostContext& host,
                                             const OverlayRequest& request);

}  // namespace tervane_plugin_world_explorer::underground
