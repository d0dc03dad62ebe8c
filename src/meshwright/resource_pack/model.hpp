// The mesher's block model records: boxes in model units (16 to a block edge) with their faces.
// Models made from baked packs are already merged (no parent); resolution (resolver/) merges
// models that still name one.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "meshwright/types/direction.hpp"
#include "meshwright/types/transform.hpp"
#include "tervane_json/value.hpp"

namespace meshwright::resource_pack {

struct ModelFace {
  std::string texture = "#missing";  // "#variable" or a texture name
  std::optional<std::array<float, 4>> uv{};
  std::int32_t rotation = 0;
  std::int32_t tintindex = -1;
  std::optional<types::Direction> cullface{};
};

struct ModelElement {
  types::Vec3 from{0, 0, 0};
  types::Vec3 to{16, 16, 16};
  std::optional<types::ElementRotation> rotation{};
  // Ordered by direction, which is the order faces are emitted in.
  std::map<types::Direction, ModelFace> faces{};
  bool shade = true;
  std::optional<types::Direction> shade_direction_override{};
};

struct BlockModel {
  std::optional<std::string> parent{};
  std::unordered_map<std::string, std::string> textures{};
  std::vector<ModelElement> elements{};
  std::optional<tervane_json::Value> display{};
  std::optional<bool> ambient_occlusion{};
};

}  // namespace meshwright::resource_pack
