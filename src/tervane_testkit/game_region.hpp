#pragma once
// A region file shaped like the ones the game writes for a 1.20 overworld, for benchmarks and tests
// of the world readers: 32 x 32 chunks of 24 sections (y -4 to 19) with deep, varied columns -
// bedrock, deepslate and stone with ore, gravel, dirt and rock blobs, caves with water and lava
// and some open to the sky, oceans about twenty blocks deep with seagrass and kelp, beaches,
// grass with flowers and oak trees, snowy slopes with spruces and snow layers, snowy peaks - so
// that sections carry a few dozen palette entries (many with properties), their indices compress
// as the game's do, and a map's column scan goes as deep as in a real world. Each chunk also has
// section biomes (those of the surface varying by column), block and sky light, the four
// heightmaps as the game counts them, block entities (chests with items, spawners), ticks,
// post-processing lists and structure references, zlib-compressed as the game stores them. The
// same seed gives the same bytes.

#include <cstdint>
#include <vector>

namespace tervane_testkit {

std::vector<std::uint8_t> game_shaped_region(std::uint32_t seed = 1);

}  // namespace tervane_testkit
