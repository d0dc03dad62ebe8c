// The texture atlas: one square RGBA image with a tile for every texture a meshing run's faces
// use, and a region per texture saying where its tile lies. Tiles are shelf-packed, tallest
// first, with their edge pixels repeated into the padding so that filtering does not bleed.
//
//   AtlasBuilder builder{.textures = std::move(textures), .max_size = 4096, .padding = 1};
//   auto atlas = std::move(builder).build();            // Result<TextureAtlas>
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "meshwright/error.hpp"
#include "meshwright/resource_pack/texture.hpp"

namespace meshwright::atlas::builder {

struct AtlasRegion {
  float u_min = 0;
  float v_min = 0;
  float u_max = 0;
  float v_max = 0;
  bool operator==(const AtlasRegion&) const = default;
};

struct TextureAtlas {
  std::vector<std::uint8_t> data{};
  std::map<std::string, AtlasRegion> regions{};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

inline constexpr const char* kMissing = "__missing__";
// 16x16 magenta and black checkerboard of 8x8 squares.
resource_pack::TextureData missing_texture();

struct AtlasBuilder {
  std::map<std::string, resource_pack::TextureData> textures{};
  std::uint32_t max_size = 4096;
  std::uint32_t padding = 1;
  // Names among `textures` the atlas may go without when not all fit: it then leaves out those
  // too large for it on their own, and keeps the longest run from the front of this list that
  // fits with the rest. The others must fit, or the build fails.
  std::vector<std::string> optional{};

  // Whether every texture fits the largest atlas the build may make.
  bool fits() const;
  Result<TextureAtlas> build() &&;
};

}  // namespace meshwright::atlas::builder
