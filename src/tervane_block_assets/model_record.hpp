// Baked model records. A `BakedModel` is ready to draw: its parent chain is merged and its
// texture variables resolved to texture names. A `ParentModel` is one model file as written
// (parent named, "#variable" references open), kept so that packs baked later can inherit from
// it. Units are the model files': 16 to a block edge, angles in degrees.
//
// JSON: compact, keys in field order, defaults left out ({} for an empty model); faces are keyed
// by direction name in direction order. The document form of a `ParentModel` (`to_value`) is
// itself a raw model document that model baking reads.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tervane_block_assets/texture.hpp"
#include "tervane_json/record.hpp"

namespace tervane_block_assets {

using Vec3 = std::array<float, 3>;

struct Rotation {
  Vec3 origin{8, 8, 8};
  Vec3 angles{0, 0, 0};  // degrees about x, y and z
  bool rescale = false;
  bool operator==(const Rotation&) const = default;
};

struct BakedFace {
  // A texture name; in a ParentModel also a "#variable" reference. Absent: did not resolve.
  std::optional<std::string> texture;
  std::optional<std::array<float, 4>> uv;
  std::optional<Direction> cullface;
  std::int32_t rotation = 0;
  std::optional<std::int32_t> tintindex;
  bool operator==(const BakedFace&) const = default;
};

struct BakedElement {
  Vec3 from{};
  Vec3 to{};
  std::optional<Rotation> rotation;
  bool shade = true;
  std::optional<Direction> shade_direction_override;
  std::uint8_t light_emission = 0;  // 0 to 15
  std::map<Direction, BakedFace> faces;
  bool operator==(const BakedElement&) const = default;
};

struct DisplayTransform {
  Vec3 rotation{0, 0, 0};
  Vec3 translation{0, 0, 0};
  Vec3 scale{1, 1, 1};
  bool operator==(const DisplayTransform&) const = default;
};

struct BakedModel {
  bool ambient_occlusion = true;
  std::map<std::string, std::string> textures;  // variable (no "#") to texture name
  std::vector<BakedElement> elements;
  std::map<std::string, DisplayTransform> display;
  bool operator==(const BakedModel&) const = default;
};

struct ParentModel {
  // Namespaced, or a "builtin/..." name as written; absent for a root model.
  std::optional<std::string> parent;
  std::optional<bool> ambientocclusion;
  std::map<std::string, std::string> textures;
  std::vector<BakedElement> elements;
  std::map<std::string, DisplayTransform> display;
  bool operator==(const ParentModel&) const = default;
};

tervane_json::Record<Rotation> json_record(tervane_json::Tag<Rotation>);
tervane_json::Record<BakedFace> json_record(tervane_json::Tag<BakedFace>);
tervane_json::Record<BakedElement> json_record(tervane_json::Tag<BakedElement>);
tervane_json::Record<DisplayTransform> json_record(tervane_json::Tag<DisplayTransform>);
tervane_json::Record<BakedModel> json_record(tervane_json::Tag<BakedModel>);
tervane_json::Record<ParentModel> json_record(tervane_json::Tag<ParentModel>);

}  // namespace tervane_block_assets
