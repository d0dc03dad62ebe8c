// The scene's queries and the display-state setters the shader highlights with.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

#include "tervane_schematic_render/pick.hpp"
#include "tervane_schematic_render/scene.hpp"

namespace tervane_schematic_render::scene {

namespace gpu = kelvara::rendering::gpu;

namespace scene_queries_detail {

// Compares the whole name. Picking, counting and marking share this list, so they agree on what is
// not a block; mask_of does not use it and can mask air by name.
bool empty_name(std::string_view name) {
  return name == "minecraft:air" || name == "minecraft:cave_air" || name == "minecraft:void_air" ||
         name == "minecraft:structure_void";
}

}  // namespace scene_queries_detail

// A cell for which get_block returns null counts as empty, just like air.
bool Scene::empty_cell(const Cell& cell) const {
  const auto* block = schematic_.get_block(cell[0], cell[1], cell[2]);
  return block == nullptr || scene_queries_detail::empty_name(block->name);
}

// Uses the same camera, drawn bounds and picture size as the picture, so the ray passes through
// what is seen at that pixel. The walk then covers the schematic's cells, not the mesh, so a hit
// takes in the whole cell even if the block's shape fills only part of it.
std::optional<Picked> Scene::pick(const View& view, std::uint32_t width, std::uint32_t height, float x,
                                  float y) const {
  const auto [low, high] = drawn_bounds();
  const auto ray = pick::camera_ray(view::scene_camera(view), low, high, width, height, x, y);
  if (!ray) return std::nullopt;
  // Hide only hides while a mask is in force: a box too large for one shows every block, and a
  // click must not reach past the block it lands on.
  const bool hiding = focus_ && focus_mask_ && !focus_mask_->mask.empty() && focus_mode_ == 2;
  const CellBounds box = cell_bounds();
  const auto hit = pick::march(*ray, box.min, box.max, [&](const Cell& cell) {
    // Lets the ray pass through layers the slice removes: with layer 3 on y, a block at y = 4 is
    // skipped and one at y = 3 can be hit. The axis test also keeps no_axis from being used as an
    // index.
    if (slice_axis_ < 3 && cell[slice_axis_] > slice_layer_) return false;
    const auto* block = schematic_.get_block(cell[0], cell[1], cell[2]);
    if (block == nullptr || scene_queries_detail::empty_name(block->name)) return false;
    // hiding is true only when focus_ holds a value, so the dereference is guarded by the short
    // circuit.
    return !hiding || block->name == focus_->name;
  });
  if (!hit) return std::nullopt;
  return block_at(*hit);
}

std::optional<Picked> Scene::block_at(const Cell& cell) const {
  const auto* block = schematic_.get_block(cell[0], cell[1], cell[2]);
  if (block == nullptr || scene_queries_detail::empty_name(block->name)) return std::nullopt;
  return Picked{block->text(), cell};
}

// The two corners may come in any order and both are included. Counts go by name, so states of one
// block that differ only in properties are added together.
std::vector<BlockCount> Scene::blocks_in(const Cell& first, const Cell& last) const {
  const CellBounds box = cell_bounds();
  Cell low{};
  Cell high{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // Orders the corners, then clips them: 7 and -2 in a box of 0..5 become 0..5, while 8 and 9
    // become 8..5, which is empty and ends the query.
    low[axis] = std::max(std::min(first[axis], last[axis]), box.min[axis]);
    high[axis] = std::min(std::max(first[axis], last[axis]), box.max[axis]);
    if (low[axis] > high[axis]) return {};
  }
  std::map<std::string, std::uint64_t, std::less<>> counts;
  // 64-bit counters let the loop end even when high is the largest int32, where a 32-bit counter
  // would overflow.
  for (std::int64_t x = low[0]; x <= high[0]; ++x) {
    for (std::int64_t y = low[1]; y <= high[1]; ++y) {
      for (std::int64_t z = low[2]; z <= high[2]; ++z) {
        const auto* block =
            schematic_.get_block(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z));
        if (block == nullptr || scene_queries_detail::empty_name(block->name)) continue;
        ++counts[block->name];
      }
    }
  }
  // The map is in byte order of names; a stable sort by count keeps that for ties.
  std::vector<BlockCount> sorted(counts.begin(), counts.end());
  std::ranges::stable_sort(sorted, [](const BlockCount& a, const BlockCount& b) { return a.second > b.second; });
  return sorted;
}

// The qualified call is needed: inside the class, plain mask_of would find this member and not the
// free function.
FocusMask Scene::mask_of(const std::string& name) const { return scene::mask_of(schematic_, name); }

FocusMask mask_of(const kelvara::universal_schematic::UniversalSchematic& schematic, const std::string& name) {
  const auto bounding = schematic.get_bounding_box();
  const CellBounds box{{bounding.min.x, bounding.min.y, bounding.min.z}, {bounding.max.x, bounding.max.y, bounding.max.z}};
  FocusMask mask;
  mask.origin = box.min;
  std::uint64_t cells = 1;
  bool fits = true;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // Widened before subtracting, because a box across the full int32 range has a side of 2^32.
    // That is also one more than the uint32 size can hold, hence the cap below.
    const std::int64_t side =
        std::max<std::int64_t>(std::int64_t{box.max[axis]} - std::int64_t{box.min[axis]} + 1, 0);
    mask.size[axis] = static_cast<std::uint32_t>(std::min<std::int64_t>(side, std::numeric_limits<std::uint32_t>::max()));
    fits = fits && side >= 1 && side <= gpu::largest_focus_side;
    // This product can wrap only when some side is over the limit, and then fits is already false.
    cells *= static_cast<std::uint64_t>(std::max<std::int64_t>(side, 1));
  }
  // Sides within the cap can still multiply past what the shader's mask may hold.
  if (!fits || cells > gpu::largest_focus_bytes) return mask;
  // Bytes start at 0, so only matching cells need writing.
  mask.mask.resize(cells, 0);
  std::size_t index = 0;
  for (std::uint32_t z = 0; z < mask.size[2]; ++z) {
    for (std::uint32_t y = 0; y < mask.size[1]; ++y) {
      // index follows the loop order and equals x + width * (y + height * z). In a 4 x 3 x 2 box,
      // offset (1, 2, 1) is byte 1 + 4 * (2 + 3 * 1) = 21.
      for (std::uint32_t x = 0; x < mask.size[0]; ++x, ++index) {
        const auto* block = schematic.get_block(box.min[0] + static_cast<std::int32_t>(x),
                                                 box.min[1] + static_cast<std::int32_t>(y),
                                                 box.min[2] + static_cast<std::int32_t>(z));
        if (block != nullptr && block->name == name) mask.mask[index] = 1;
      }
    }
  }
  return mask;
}

// A focus with mode None is treated like no focus at all. The mask is a snapshot for one name, so
// it is built again on each call.
void Scene::set_focus(std::optional<Focus> focus) {
  if (!focus || focus->mode == FocusMode::None) {
    focus_.reset();
    focus_mask_.reset();
    focus_mode_ = 0;
  } else {
    // The name and mode are read before focus is moved into the member below.
    focus_mask_ = mask_of(focus->name);
    focus_mode_ = static_cast<std::uint8_t>(focus->mode);
    focus_ = std::move(focus);
  }
  reapply_display();
}

// Finds the box around the drawn shape of one cell, so a mark can fit a block smaller than its
// cell. It collects the triangles that belong to the cell and takes the extent of their corners;
// if there are none, the full unit cube is used.
void Scene::set_mark(std::optional<Cell> cell, const Rgba& colour, float band) {
  if (!cell) {
    mark_.reset();
    renderer_.display().mark = mark_;
    return;
  }
  constexpr float f32_max = std::numeric_limits<float>::max();
  Vec3 low{f32_max, f32_max, f32_max};
  Vec3 high{-f32_max, -f32_max, -f32_max};
  std::array<float, 3> centre{};
  for (std::size_t axis = 0; axis < 3; ++axis) centre[axis] = static_cast<float>((*cell)[axis]);
  // The uploaded mesh has no copy here: the cell is meshed again with its neighbours, which decide
  // which of its faces show, as the whole mesh had them.
  kelvara::universal_schematic::UniversalSchematic around("mark");
  for (std::int32_t dx = -1; dx <= 1; ++dx) {
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
      for (std::int32_t dz = -1; dz <= 1; ++dz) {
        const Cell at{(*cell)[0] + dx, (*cell)[1] + dy, (*cell)[2] + dz};
        const auto* block = schematic_.get_block(at[0], at[1], at[2]);
        if (block != nullptr && !scene_queries_detail::empty_name(block->name)) around.set_block(at[0], at[1], at[2], *block);
      }
    }
  }
  std::vector<meshwright::mesh_output::MeshOutput> meshes;
  // Uses the exempt axis of the drawn mesh, so the same options apply. If meshing fails, meshes
  // stays empty and the unit cube is used.
  if (auto meshed = kelvara::meshing::to_mesh_with_entity_instances(around, source_, scene_mesh_options(meshed_exempt_))) {
    meshes.push_back(std::move(meshed->mesh));
  }
  for (const auto& mesh : meshes) {
    for (const auto* layer : {&mesh.opaque, &mesh.cutout, &mesh.transparent}) {
      for (std::size_t t = 0; t + 2 < layer->indices.size(); t += 3) {
        const std::array<std::uint32_t, 3> corners{layer->indices[t], layer->indices[t + 1], layer->indices[t + 2]};
        // A triangle that points past the positions is skipped rather than read out of range.
        if (std::ranges::any_of(corners, [&](std::uint32_t i) { return i >= layer->positions.size(); })) continue;
        // The first corner's normal stands for the whole triangle; without one the zero vector
        // means no pull.
        const auto normal =
            corners[0] < layer->normals.size() ? layer->normals[corners[0]] : std::array<float, 3>{0, 0, 0};
        bool inside = true;
        for (std::size_t axis = 0; axis < 3; ++axis) {
          float sum = 0;
          // For cell 4, its own top face lies at 4.5 with normal +1 and gives 4.49, inside. The
          // bottom face of cell 5 is also at 4.5, but its normal -1 gives 4.51, outside.
          for (const auto i : corners) sum += layer->positions[i][axis];
          // Pulled inward so a face on a block's boundary counts for the block it closes.
          const float centroid = sum / 3.0F - 0.01F * normal[axis];
          inside = inside && centroid >= centre[axis] - 0.5F && centroid < centre[axis] + 0.5F;
        }
        if (!inside) continue;
        for (const auto i : corners) {
          for (std::size_t axis = 0; axis < 3; ++axis) {
            // Takes the full corners, not the centroid, so a shape that sticks out of its cell
            // widens the box.
            low[axis] = std::min(low[axis], layer->positions[i][axis]);
            high[axis] = std::max(high[axis], layer->positions[i][axis]);
          }
        }
      }
    }
  }
  // All axes are updated together, so x alone shows whether any triangle was taken.
  if (!(low[0] <= high[0])) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      low[axis] = centre[axis] - 0.5F;
      high[axis] = centre[axis] + 0.5F;
    }
  }
  // The cell is in whole grid coordinates, while min and max are in drawn space, where the block
  // is centred on its cell number.
  mark_ = gpu::Mark{.colour = colour, .cell = *cell, .min = low, .max = high, .band = band};
  renderer_.display().mark = mark_;
}

// Projects the eight corners of the mark's box and takes the smallest rectangle around them. It
// needs the mark's extent from set_mark and the same view and size as the picture it is laid over.
std::optional<Rect> Scene::mark_rect(const View& view, std::uint32_t width, std::uint32_t height) const {
  if (!mark_) return std::nullopt;
  const auto [low, high] = drawn_bounds();
  const auto vp = view::query_view_proj(view, low, high, width, height).view_proj;
  const float w = static_cast<float>(std::max(width, 1U));
  const float h = static_cast<float>(std::max(height, 1U));
  constexpr float f32_max = std::numeric_limits<float>::max();
  Rect rect{f32_max, f32_max, -f32_max, -f32_max};
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of corner picks max or min on one axis: corner 5 is max x, min y, max z.
    const std::array<float, 3> p{(corner & 1) != 0 ? mark_->max[0] : mark_->min[0],
                                 (corner & 2) != 0 ? mark_->max[1] : mark_->min[1],
                                 (corner & 4) != 0 ? mark_->max[2] : mark_->min[2]};
    std::array<float, 4> clip{};
    for (int row = 0; row < 4; ++row) {
      clip[static_cast<std::size_t>(row)] = vp.at(row, 0) * p[0] + vp.at(row, 1) * p[1] + vp.at(row, 2) * p[2] + vp.at(row, 3);
    }
    // A corner level with or behind the eye has no usable projection, so the whole rectangle is
    // given up, not just that corner.
    if (!(clip[3] > 1e-6F)) return std::nullopt;
    const float sx = (clip[0] / clip[3] + 1.0F) * 0.5F * w;
    // Clip space has y upward and the picture has it downward, so y = 1 becomes the top row, 0.
    const float sy = (1.0F - clip[1] / clip[3]) * 0.5F * h;
    rect[0] = std::min(rect[0], sx);
    rect[1] = std::min(rect[1], sy);
    rect[2] = std::max(rect[2], sx);
    rect[3] = std::max(rect[3], sy);
  }
  // Dividing by the size turns pixels into fractions: a corner in the middle of a 640 wide picture
  // is at 320, so 0.5.
  return Rect{rect[0] / w, rect[1] / h, rect[2] / w, rect[3] / h};
}

// Orders the corners on each axis separately: (5, 0, 2) and (1, 3, 2) become (1, 0, 2) to (5, 3,
// 2). The cells are not clipped to the schematic.
void Scene::set_selection(std::optional<std::pair<Cell, Cell>> cells, const Rgba& colour) {
  if (!cells) {
    selection_.reset();
  } else {
    gpu::Selection selection{.colour = colour, .first = {}, .last = {}};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      selection.first[axis] = std::min(cells->first[axis], cells->second[axis]);
      selection.last[axis] = std::max(cells->first[axis], cells->second[axis]);
    }
    selection_ = selection;
  }
  // The member is the lasting copy, from which reapply_display fills the next renderer; this line
  // updates the current one.
  renderer_.display().selection = selection_;
}

}  // namespace tervane_schematic_render::scene
