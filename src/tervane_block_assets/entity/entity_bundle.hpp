// The entity geometry file: the model layers (bone trees of boxes) of the game's entities and
// block entities, shared by every supported game version, and per version the layers it names
// and how each entity looks. A zstd stream of "TERVENTS", format 1 (u32 LE) and one JSON
// document, at most 256 MiB decompressed.
//
//   auto bundle = EntityBundle::read(file_bytes);             // on a blocking pool: it is large
//   EntityLayers layers = bundle->layers_of("1.21.4");        // copies; empty for an unknown id
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/error.hpp"
#include "tervane_block_assets/texture.hpp"
#include "tervane_json/record.hpp"

namespace tervane_block_assets::entity {

inline constexpr std::size_t max_entity_file_bytes = 268'435'456;

struct Cube {
  std::array<float, 3> origin{};
  std::array<float, 3> size{};
  std::array<float, 2> uv{};
  std::array<float, 2> uv_scale{1, 1};
  std::array<float, 3> inflate{0, 0, 0};
  bool mirror = false;
  std::optional<std::vector<Direction>> faces;  // absent: all six
  bool operator==(const Cube&) const = default;
};

struct Bone {
  std::array<float, 3> pivot{};
  std::array<float, 3> rotation{};  // radians
  std::array<float, 3> scale{1, 1, 1};
  std::vector<Cube> cubes;
  std::map<std::string, Bone> children;
  bool operator==(const Bone&) const = default;
};

struct EntityLayer {
  std::array<std::uint32_t, 2> texture_size{};
  Bone root;
  bool operator==(const EntityLayer&) const = default;
};

struct EntityLook {
  std::vector<std::string> renderer;
  std::vector<std::string> entity;
  std::vector<std::string> layers;
  std::optional<std::string> texture;
  std::optional<std::string> baby_texture;
  std::vector<std::string> texture_fields;
  std::optional<std::string> error;
  bool operator==(const EntityLook&) const = default;

  bool is_living() const;
};

struct EntityVersion {
  std::string id;
  std::optional<std::string> geometry_from;
  std::map<std::string, std::uint32_t> layers;  // layer name to position in the bundle's list
  std::map<std::string, EntityLook> looks;
  bool operator==(const EntityVersion&) const = default;
};

struct EntityLayers {
  std::map<std::string, EntityLayer> layers;
  std::map<std::string, EntityLook> looks;
  bool operator==(const EntityLayers&) const = default;
};

struct EntityBundle {
  std::vector<EntityVersion> versions;
  std::vector<EntityLayer> layers;

  static std::expected<EntityBundle, ContainerError> read(std::span<const std::uint8_t> bytes);
  static std::expected<EntityBundle, ContainerError> from_decompressed(std::span<const std::uint8_t> bytes);
  // The first version of that id; empty maps when there is none.
  EntityLayers layers_of(std::string_view id) const;
};

tervane_json::Record<Cube> json_record(tervane_json::Tag<Cube>);
tervane_json::Record<Bone> json_record(tervane_json::Tag<Bone>);
tervane_json::Record<EntityLayer> json_record(tervane_json::Tag<EntityLayer>);
tervane_json::Record<EntityLook> json_record(tervane_json::Tag<EntityLook>);
tervane_json::Record<EntityVersion> json_record(tervane_json::Tag<EntityVersion>);
tervane_json::Record<EntityBundle> json_record(tervane_json::Tag<EntityBundle>);

}  // namespace tervane_block_assets::entity
