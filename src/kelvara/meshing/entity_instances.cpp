/*
 * Turns a list of entities into a small set of meshed models plus one placed instance per drawable
 * entity. The function instances works in two passes: the first makes an input block per entity,
 * places it and gives equal blocks one slot, and the second meshes each slot once. Placement has
 * to come before the slot is chosen, because place moves an entity's heading out of the block and
 * into its transform, which lets entities that differ only in heading share a mesh. Entities that
 * turn with the camera also carry a Billboard, from which turned builds a matrix for a given view.
 */
#include "kelvara/meshing/entity_instances.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

#include "kelvara/meshing/entity_data.hpp"
#include "kelvara/meshing/input_blocks.hpp"
#include "kelvara/meshing/vec_block_source.hpp"
#include "meshwright/mesher/entity/bindings.hpp"

namespace kelvara::meshing {
namespace {

using entity::EntityMap;
using entity::NbtValue;
using meshwright::types::InputBlock;
namespace bindings = meshwright::mesher::entity::bindings;

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
// Boxes start inverted, with min at kBig and max at -kBig, so that the first point sets both
// sides.
constexpr float kBig = std::numeric_limits<float>::max();
// How far a hanging entity's position moves into the cell it hangs in.
constexpr double kInset = 0.46875;

Mat4 translate(const Vec3& v) { return Mat4::translate(v[0], v[1], v[2]); }
Mat4 turn_y(float degrees) { return Mat4::rotate_y(degrees * kRadiansPerDegree); }
Mat4 turn_x(float degrees) { return Mat4::rotate_x(degrees * kRadiansPerDegree); }

const NbtValue* find(const EntityMap& data, std::string_view key) {
  auto found = data.find(key);
  return found == data.end() ? nullptr : &found->second;
}

// Accepts float, double and 32-bit int. Other kinds, such as bytes and longs, give none, which
// makes the callers drop the whole list.
std::optional<float> number(const NbtValue& value) {
  if (const auto* f = value.get_if<float>()) return *f;
  if (const auto* d = value.get_if<double>()) return static_cast<float>(*d);
  if (const auto* i = value.get_if<std::int32_t>()) return static_cast<float>(*i);
  return std::nullopt;
}

// A list of exactly `N` numbers.
template <std::size_t N>
std::optional<std::array<float, N>> numbers(const NbtValue* value) {
  // A null value is allowed, so the result of find can be passed straight in.
  const auto* list = value ? value->get_if<NbtValue::List>() : nullptr;
  if (!list || list->size() != N) return std::nullopt;
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    auto n = number((*list)[i]);
    // One element that is not a number rejects the whole list, so that callers never get a
    // half-filled vector.
    if (!n) return std::nullopt;
    out[i] = *n;
  }
  return out;
}

// Reads a rotation in either of two forms: a list of four numbers as the quaternion x, y, z, w, or
// a compound with "angle" in radians and "axis". Anything else, null included, leaves the identity
// quaternion.
Mat4 rotation_matrix(const NbtValue* member) {
  std::array<float, 4> q{0, 0, 0, 1};
  if (auto listed = numbers<4>(member)) {
    q = *listed;
  } else if (const auto* boxed = member ? member->get_if<nbt::Box<EntityMap>>() : nullptr) {
    float angle = 0;
    if (const NbtValue* a = find(**boxed, "angle")) {
      if (const auto* d = a->get_if<double>())
        angle = static_cast<float>(*d);
      else if (const auto* f = a->get_if<float>())
        angle = *f;
    }
    Vec3 axis = numbers<3>(find(**boxed, "axis")).value_or(Vec3{0, 1, 0});
    // The lower bound avoids a division by zero: an axis of all zeros then adds no turn instead of
    // NaN.
    float n = std::max(std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]), 1e-9f);
    float s = std::sin(angle / 2);
    // The half-angle form of a quaternion. A quarter turn about y, angle 1.5708 and axis (0, 1,
    // 0), gives about (0, 0.707, 0, 0.707).
    q = {s * axis[0] / n, s * axis[1] / n, s * axis[2] / n, std::cos(angle / 2)};
  }
  // The matrix below is a pure rotation only for a unit quaternion, so a listed one is scaled to
  // length 1. Four zeros stay zeros through the bound and yield the identity matrix.
  float length = std::max(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]), 1e-9f);
  auto [x, y, z, w] = std::array<float, 4>{q[0] / length, q[1] / length, q[2] / length, q[3] / length};
  Mat4 out;
  // Stored column by column: the first four entries are the first column. For the quarter turn
  // about y that column is (0, 0, -1, 0), so x turns to -z.
  out.m = {1 - 2 * (y * y + z * z),
           2 * (x * y + z * w),
           2 * (x * z - y * w),
           0,
           2 * (x * y - z * w),
           1 - 2 * (x * x + z * z),
           2 * (y * z + x * w),
           0,
           2 * (x * z + y * w),
           2 * (y * z - x * w),
           1 - 2 * (x * x + y * y),
           0,
           0,
           0,
           0,
           1};
  return out;
}

// Text other than these three gives none, and place then adds no Billboard.
std::optional<BillboardMode> billboard_mode(std::string_view text) {
  if (text == "center") return BillboardMode::Center;
  if (text == "vertical") return BillboardMode::Vertical;
  if (text == "horizontal") return BillboardMode::Horizontal;
  return std::nullopt;
}

// The name, then each property sorted by name and value, each after a unit separator.
std::string model_key(const InputBlock& block) {
  // Sorting makes the key independent of the order in which the properties are stored, so equal
  // blocks always meet in one slot.
  std::vector<std::pair<std::string_view, std::string_view>> pairs(block.properties.begin(), block.properties.end());
  std::sort(pairs.begin(), pairs.end());
  std::string key = block.name;
  for (const auto& [name, value] : pairs) key.append(1, '\x1f').append(name).append("=").append(value);
  return key;
}

// Floors before narrowing, so that negative positions go to the cell below: -0.2 gives -1, where a
// cast to int would give 0.
float floored(double value) { return static_cast<float>(std::floor(value)); }

// Where one entity stands. The transform is always set; the billboard is present only for entities
// that turn with the camera.
struct Placement {
  Mat4 transform;
  std::optional<Billboard> billboard;
};

// Tries the cases in order: a binding with an aim, a hanging entity, a binding with a horizontal
// or boat facing, and last the plain cell. It may change the "facing" property of `block`, so the
// model key must be taken afterwards.
Placement place(const entity::Entity& entity, InputBlock& block, const std::optional<bindings::Bound>& bound) {
  const auto& p = entity.position;
  const auto hung = hung_facing(entity.nbt);
  if (bound && bound->binding->aim) {
    const bindings::Aim& aim = *bound->binding->aim;
    float yaw = rotation(entity, 0);
    // A hanging entity's side replaces the stored yaw. With "up", "down" or no side, the yaw from
    // "Rotation" stays.
    if (hung == "south")
      yaw = 0;
    else if (hung == "west")
      yaw = 90;
    else if (hung == "north")
      yaw = 180;
    else if (hung == "east")
      yaw = 270;
    // The aim's yaw and pitch are factors, not angles: a factor of -1 reverses the turn and 0
    // switches it off.
    const float turned_yaw = yaw * aim.yaw;
    const float turned_pitch = rotation(entity, 1) * aim.pitch;
    // The heading is now in the transform. Left in place, the property would split one model into
    // a slot per facing.
    block.properties.erase("facing");
    const Mat4 display = display_transformation(entity.nbt);
    const Vec3 position{static_cast<float>(p[0]) - 0.5f + aim.origin[0],
                        static_cast<float>(p[1]) - 0.5f + aim.origin[1],
                        static_cast<float>(p[2]) - 0.5f + aim.origin[2]};
    Placement placed{translate(position) * turn_y(turned_yaw) * turn_x(turned_pitch) * display, std::nullopt};
    std::optional<BillboardMode> mode;
    // The binding's own mode goes first. If its text is unknown there is no billboard, and the
    // entity's "billboard" value is not consulted.
    if (bound->binding->billboard) {
      mode = billboard_mode(*bound->binding->billboard);
    } else if (const NbtValue* own = find(entity.nbt, "billboard")) {
      if (const auto* text = own->get_if<std::string>()) mode = billboard_mode(*text);
    }
    // Keeps the factors of the transform apart, because turned has to replace the two angles in
    // the middle of the product.
    if (mode) placed.billboard = Billboard{position, turned_yaw, turned_pitch, display, *mode};
    return placed;
  }
  if (hung) {
    // Moves the position along the facing before flooring, so that an entity on a cell boundary
    // lands in the cell it hangs in. Facing north at z = 6.0 gives 5.53125 and cell 5, where
    // flooring alone would give 6; facing south at z = 5.0 gives 5.46875, also cell 5.
    std::array<double, 3> offset{};
    if (*hung == "up")
      offset[1] = kInset;
    else if (*hung == "down")
      offset[1] = -kInset;
    else if (*hung == "south")
      offset[2] = kInset;
    else if (*hung == "north")
      offset[2] = -kInset;
    else if (*hung == "east")
      offset[0] = kInset;
    else if (*hung == "west")
      offset[0] = -kInset;
    return {Mat4::translate(floored(p[0] + offset[0]), floored(p[1] + offset[1]), floored(p[2] + offset[2])),
            std::nullopt};
  }
  if (bound &&
      (bound->binding->facing == bindings::Facing::Horizontal || bound->binding->facing == bindings::Facing::Boat)) {
    // One fixed facing for all headings, so that they share a mesh; the real heading follows as a
    // turn about y. Unlike the aim case, y is not lowered by a half.
    block.properties.insert_or_assign("facing", "south");
    const Vec3 position{static_cast<float>(p[0]) - 0.5f, static_cast<float>(p[1]), static_cast<float>(p[2]) - 0.5f};
    return {translate(position) * turn_y(-rotation(entity, 0)), std::nullopt};
  }
  // The plain case snaps to the cell and leaves "facing" alone, so here entities with different
  // facings keep different models.
  return {Mat4::translate(floored(p[0]), floored(p[1]), floored(p[2])), std::nullopt};
}

// The box around the vertices of all three layers; none when they have no vertex.
std::optional<EntityBox> vertex_box(const meshwright::mesh_output::MeshOutput& mesh) {
  EntityBox box{{kBig, kBig, kBig}, {-kBig, -kBig, -kBig}};
  // Needed because the inverted start box must not reach the caller, who would compute a centre
  // and radius from it.
  bool any = false;
  for (const auto* layer : {&mesh.opaque, &mesh.cutout, &mesh.transparent})
    for (const auto& position : layer->positions) {
      any = true;
      for (std::size_t a = 0; a < 3; ++a) {
        box.min[a] = std::min(box.min[a], position[a]);
        box.max[a] = std::max(box.max[a], position[a]);
      }
    }
  if (!any) return std::nullopt;
  return box;
}

}  // namespace

// Rebuilds the placement for a camera, given a direction `back` that should have length 1. In
// Center mode both angles come from the camera, Vertical keeps the entity's own pitch, and
// Horizontal keeps its own yaw.
Mat4 Billboard::turned(const Vec3& back) const {
  // Rounding can push a unit vector's y slightly past 1, for which asin would return NaN; hence
  // the clamp.
  const float camera_pitch = std::asin(std::clamp(back[1], -1.0f, 1.0f));
  const float camera_yaw = std::atan2(back[0], -back[2]);
  // For back = (0, 0, 1) the camera yaw is 180 degrees and c is 0; for (1, 0, 0) it is 90 degrees
  // and c is 90.
  float c = 180 - camera_yaw * kDegreesPerRadian;
  float e = -camera_pitch * kDegreesPerRadian;
  if (mode == BillboardMode::Vertical) e = pitch;
  if (mode == BillboardMode::Horizontal) c = yaw;
  return translate(position) * turn_y(c) * turn_x(e) * base;
}

std::optional<EntityBox> EntityInstances::bounds() const {
  if (instances.empty()) return std::nullopt;
  EntityBox box{{kBig, kBig, kBig}, {-kBig, -kBig, -kBig}};
  for (const auto& instance : instances) {
    const EntityModel& model = models[instance.model];
    // Treats the instance as a sphere around its moved centre, which avoids walking the vertices
    // again. The box is therefore loose: a unit cube has radius 0.866 and takes 1.732 on each
    // axis.
    const Vec3 centre = instance.transform.point(model.center);
    for (std::size_t a = 0; a < 3; ++a) {
      box.min[a] = std::min(box.min[a], centre[a] - model.radius);
      box.max[a] = std::max(box.max[a], centre[a] + model.radius);
    }
  }
  return box;
}

// Index 0 is the yaw and 1 the pitch, in degrees. A missing list, a short list or an element that
// is neither float nor double counts as 0.
float rotation(const entity::Entity& entity, std::size_t index) {
  const NbtValue* value = find(entity.nbt, "Rotation");
  const auto* list = value ? value->get_if<NbtValue::List>() : nullptr;
  if (!list || index >= list->size()) return 0;
  const NbtValue& element = (*list)[index];
  if (const auto* f = element.get_if<float>()) return *f;
  if (const auto* d = element.get_if<double>()) return static_cast<float>(*d);
  return 0;
}

Mat4 multiply(const Mat4& a, const Mat4& b) { return a * b; }

// Accepts a list of 16 numbers or a compound of four parts. A missing value, a wrong length or a
// single element that is not a number gives the default matrix, never a partly filled one.
Mat4 display_transformation(const EntityMap& data) {
  const NbtValue* value = find(data, "transformation");
  if (!value) return {};
  if (const auto* list = value->get_if<NbtValue::List>()) {
    if (list->size() != 16) return {};
    Mat4 out;
    for (std::size_t i = 0; i < 16; ++i) {
      auto n = number((*list)[i]);
      if (!n) return {};
      const std::size_t row = i / 4, column = i % 4;
      // The list runs row by row while Mat4 stores columns, so the indices are swapped: element 3,
      // the x translation in row 0 and column 3, goes to m[12].
      out.m[column * 4 + row] = *n;
    }
    return out;
  }
  if (const auto* boxed = value->get_if<nbt::Box<EntityMap>>()) {
    const EntityMap& parts = **boxed;
    // Each part falls back on its own, so a compound with just "scale" still works. The scale
    // defaults to 1, since 0 would flatten the model.
    const Vec3 translation = numbers<3>(find(parts, "translation")).value_or(Vec3{0, 0, 0});
    const Vec3 scale = numbers<3>(find(parts, "scale")).value_or(Vec3{1, 1, 1});
    // The product acts from right to left: right rotation, scale, left rotation, then translation.
    // Changing the order would let the scale act along other axes.
    return translate(translation) * rotation_matrix(find(parts, "left_rotation")) *
           Mat4::scale(scale[0], scale[1], scale[2]) * rotation_matrix(find(parts, "right_rotation"));
  }
  return {};
}

MeshResult<EntityInstances> instances(const meshwright::mesher::Mesher& mesher,
                                      const std::vector<entity::Entity>& entities) {
  const auto& looks = mesher.resource_pack.entity_looks;
  // slot_blocks holds one block per distinct look, and slots maps a model key to its index there.
  std::vector<InputBlock> slot_blocks;
  std::map<std::string, std::size_t> slots;
  struct Pending {
    Placement placement;
    std::size_t slot;
  };
  std::vector<Pending> pending;
  pending.reserve(entities.size());
  for (const auto& entity : entities) {
    InputBlock block = entity_to_input_block(entity);
    // Looked up before place runs, while the block still has its original "facing".
    const auto bound = bindings::find_for(looks, block);
    Placement placement = place(entity, block, bound);
    // The size before the push is the index the new block will get, so the map and the vector stay
    // in step. For a known key the stored slot is returned and the block is dropped.
    auto [slot, added] = slots.try_emplace(model_key(block), slot_blocks.size());
    if (added) slot_blocks.push_back(std::move(block));
    pending.push_back({std::move(placement), slot->second});
  }

  EntityInstances out;
  const std::vector<std::string> undrawable = meshwright::mesher::undrawable_blocks(mesher.resource_pack, slot_blocks);
  // Slots and models are numbered apart: a slot whose mesh has no vertices gets no model, so later
  // models have lower numbers than their slots.
  std::vector<std::optional<std::size_t>> model_of(slot_blocks.size());
  for (std::size_t slot = 0; slot < slot_blocks.size(); ++slot) {
    // An entity the pack cannot draw is still meshed: the mesher gives it its placeholder cube,
    // and it stays listed as undrawable.
    const InputBlock& block = slot_blocks[slot];
    // A source of a single cell at the origin that holds just this block, so the mesh is free of
    // any world position; the instance transform supplies that.
    VecBlockSource source({block}, {Cell{{0, 0, 0}, 0}}, {0, 0, 0}, {1, 1, 1});
    auto meshed = mesher.mesh(source);
    // One failed mesh ends the whole call, and the models built so far are discarded.
    if (!meshed) return std::unexpected(MeshError::meshing(meshed.error().to_string()));
    auto mesh = meshwright::mesh_output::MeshOutput::from(std::move(*meshed));
    const auto box = vertex_box(mesh);
    if (!box) continue;
    Vec3 center{}, half{};
    for (std::size_t a = 0; a < 3; ++a) {
      center[a] = (box->min[a] + box->max[a]) / 2;
      half[a] = (box->max[a] - box->min[a]) / 2;
    }
    // Taken before the push, so it is the index of the model added next. The radius stored there
    // is half the box's diagonal.
    model_of[slot] = out.models.size();
    out.models.push_back(
        {block.name, std::move(mesh), center, std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2])});
  }
  for (auto& [placement, slot] : pending)
    if (model_of[slot]) out.instances.push_back({placement.transform, *model_of[slot], std::move(placement.billboard)});

  for (const std::string& name : undrawable) {
    // Brings the names to full ids: "entity:pig" becomes "minecraft:pig", and a name that still
    // has a colon after the prefix is removed keeps its own namespace.
    std::string id = name.starts_with("entity:") ? name.substr(7) : name;
    if (id.find(':') == std::string::npos) id = "minecraft:" + id;
    out.undrawable.push_back(std::move(id));
  }
  std::sort(out.undrawable.begin(), out.undrawable.end());
  // std::unique removes only neighbouring duplicates, so it relies on the sort before it.
  out.undrawable.erase(std::unique(out.undrawable.begin(), out.undrawable.end()), out.undrawable.end());
  return out;
}

}  // namespace kelvara::meshing
