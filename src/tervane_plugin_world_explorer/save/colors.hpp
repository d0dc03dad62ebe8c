#pragma once
// The map colour tables shared by the world explorer's base maps: block colours and biome tints
// of a few game releases, carried in the program as JSON documents ("version", "data_version",
// "blocks": name to [red, green, blue, kind], "biomes": name to [grass, foliage, water]).
// No source of the game's map colours is at hand, so the documents list few blocks; every other
// block draws in the fallback colour.

#include <span>
#include <string_view>

namespace tervane_plugin_world_explorer::save::colors {

// The documents in the order they are stored, oldest release first.
std::span<const std::string_view> embedded_documents();

}  // namespace tervane_plugin_world_explorer::save::colors
