// A schematic's entities as a few distinct models, each meshed once, and one placed instance per
// entity: a model index, a model matrix and, for entities that turn toward the viewer, a
// billboard. Entities whose pseudo-blocks are equal share a model (a hundred equal item frames
// cost one mesh); an aimed entity's facing leaves its key, since its matrix carries the turn.
//
//   auto built = instances(mesher, schematic.get_entities_as_list());
//   for (const auto& instance : built->instances)
//     draw(built->models[instance.model].mesh, instance.transform);
//
// Matrices are column-major and act on column vectors (in A * B, B acts first). A model is meshed
// as one block at the origin (block n spans n - 0.5 to n + 0.5), while entity positions are the
// game's (block n spans n to n + 1): the placements below subtract 0.5 where it matters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelvara/entity.hpp"
#include "kelvara/meshing/mesh_error.hpp"
#include "meshwright/mesh_output.hpp"
#include "meshwright/mesher/config.hpp"
#include "meshwright/mesher/entity/model.hpp"

namespace kelvara::meshing {

using Mat4 = meshwright::mesher::entity::model::Mat4;
using Vec3 = std::array<float, 3>;

enum class BillboardMode : std::uint8_t { Center = 0, Vertical = 1, Horizontal = 2 };

struct Billboard {
  Vec3 position{};
  float yaw = 0;    // degrees, the entity's own after the row's aim factor
  float pitch = 0;  // degrees, likewise
  Mat4 base{};      // the display transformation, applied before turning
  BillboardMode mode = BillboardMode::Center;

  // The model matrix turned toward `back`, the unit vector from the scene toward the viewer.
  Mat4 turned(const Vec3& back) const;
};

struct EntityModel {
  std::string name;  // the entity pseudo-block's name
  meshwright::mesh_output::MeshOutput mesh;
  Vec3 center{};     // of the box around every vertex
  float radius = 0;  // half that box's diagonal
};

struct EntityInstance {
  Mat4 transform{};
  std::size_t model = 0;  // into `EntityInstances::models`
  std::optional<Billboard> billboard{};
};

struct EntityBox {
  Vec3 min{};
  Vec3 max{};
};

struct EntityInstances {
  std::vector<EntityModel> models;        // in order of first use
  std::vector<EntityInstance> instances;  // in entity order; entities without a model are left out
  std::vector<std::string> undrawable;    // full ids the pack cannot draw, sorted, once each

  // The box around every instance's bounding sphere; none without instances.
  std::optional<EntityBox> bounds() const;
};

// Fails with the meshing error of the first model whose meshing fails; nothing is kept then.
MeshResult<EntityInstances> instances(const meshwright::mesher::Mesher& mesher,
                                      const std::vector<entity::Entity>& entities);

// Element `index` of the entity's "Rotation" list when a float or a double; 0 otherwise.
float rotation(const entity::Entity& entity, std::size_t index);

Mat4 multiply(const Mat4& a, const Mat4& b);

// The display matrix of a display entity's "transformation": sixteen numbers row by row, or a
// compound of translation, left rotation, scale and right rotation; the identity otherwise.
Mat4 display_transformation(const entity::EntityMap& data);

}  // namespace kelvara::meshing
