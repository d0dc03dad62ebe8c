/*
 * Builds a scene from schematic bytes, draws frames from it and keeps its slice in step with the
 * mesh. Loading parses the document, converts it to the pack's data version when both sides record
 * one, meshes it and uploads the mesh to a renderer. The schematic and the resource source stay in
 * the scene because a slice along a new axis needs another mesh, and with it a new renderer.
 * Display state is held in the scene's own members and written again into each replacement
 * renderer, while the mesh and entity bounds are kept for framing the camera.
 */
#include "tervane_schematic_render/scene.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "kelvara/formats/litematic.hpp"
#include "meshwright/mesher/parallel.hpp"

namespace tervane_schematic_render::scene {

namespace gpu = kelvara::rendering::gpu;
using kelvara::universal_schematic::UniversalSchematic;

// Used by load, set_slice and set_mark alike, so the small mesh made for a mark follows the same
// rules as the drawn one.
kelvara::meshing::MeshOptions scene_mesh_options(std::uint8_t exempt_axis) {
  kelvara::meshing::MeshOptions options;
  options.biome = std::nullopt;
  options.ao_strength = 0.4F;
  options.atlas_max = 4096;
  options.cull = true;
  options.ao = true;
  options.skip_enclosed = true;
  options.greedy = false;
  options.exempt_axis = exempt_axis;
  return options;
}

// Stops before an incomplete last pixel: with 6 bytes only bytes 0 and 2 are swapped, and bytes 4
// and 5 stay.
void swap_red_blue(std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
}

namespace scene_detail {

// The meshes' arrays are emptied into the driver; their bounds stay.
kelvara::rendering::RenderResult<gpu::GpuRenderer> make_renderer(std::vector<meshwright::mesh_output::MeshOutput>& meshes,
                                                  const kelvara::meshing::EntityInstances& entities,
                                                  std::uint32_t width, std::uint32_t height) {
  // What the mesher freed goes back before the driver loads its compiler and the mesh goes up.
  meshwright::mesher::return_free_memory();
  auto made = gpu::GpuRenderer::releasing(meshes, entities, width, height);
  // The mesher's threads and the upload leave freed memory spread over malloc's arenas.
  meshwright::mesher::return_free_memory();
  return made;
}

// Works on meshes that make_renderer has already emptied, since it reads nothing but their bounds.
std::vector<meshwright::types::Bounds> bounds_of(const std::vector<meshwright::mesh_output::MeshOutput>& meshes) {
  std::vector<meshwright::types::Bounds> bounds;
  bounds.reserve(meshes.size());
  for (const auto& mesh : meshes) bounds.push_back(mesh.bounds);
  return bounds;
}

}  // namespace scene_detail

// Each failing step returns its own kind of error, and no Scene exists until the renderer has been
// made.
SceneResult<Scene> Scene::load(std::span<const std::uint8_t> bytes, const tervane_block_assets::BakedPack& pack,
                               tervane_block_assets::entity::EntityLayers layers) {
  auto read = kelvara::formats::litematic::from_litematic(bytes);
  if (!read) return std::unexpected(SceneError::schematic(read.error().message()));
  UniversalSchematic schematic = std::move(*read);

  const auto& pack_version = pack.meta.data_version;
  const bool recorded = schematic.metadata.data_version.has_value() || schematic.metadata.mc_version.has_value();
  // The upper limit is checked first so that the cast to int32 below cannot change the value.
  if (pack_version && *pack_version <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) &&
      recorded) {
    (void)schematic.convert_to_data_version(static_cast<std::int32_t>(*pack_version));
  }
  if (pack.assets.blockstates.empty()) return std::unexpected(SceneError::assets("the pack has no blocks"));

  auto source = kelvara::meshing::ResourcePackSource::from_baked(pack, std::move(layers));
  // Collected after the conversion, so the names are those of the schematic that is actually
  // meshed.
  auto undrawable = kelvara::meshing::undrawable_blocks(schematic, source);
  auto mesh = kelvara::meshing::to_mesh_with_entity_instances(schematic, source, scene_mesh_options(no_axis));
  if (!mesh) return std::unexpected(SceneError::mesh(mesh.error().to_string()));

  std::vector<meshwright::mesh_output::MeshOutput> meshes;
  meshes.push_back(std::move(mesh->mesh));
  // 640 x 480 is only a starting size; render resizes the targets when asked for another. The
  // entities are lent here and moved into the scene afterwards.
  auto renderer = scene_detail::make_renderer(meshes, mesh->entities, 640, 480);
  if (!renderer) return std::unexpected(SceneError::from_render(renderer.error()));
  return Scene(std::move(schematic), std::move(source), scene_detail::bounds_of(meshes), std::move(mesh->entities),
               std::move(undrawable), std::move(*renderer));
}

// The members not set here keep their defaults: no focus, mark, selection or slice. meshed_exempt_
// starts as no_axis, which matches the options load meshed with.
Scene::Scene(UniversalSchematic schematic, kelvara::meshing::ResourcePackSource source,
             std::vector<meshwright::types::Bounds> mesh_bounds, kelvara::meshing::EntityInstances entities,
             std::vector<std::string> undrawable, gpu::GpuRenderer renderer)
    : schematic_(std::move(schematic)),
      source_(std::move(source)),
      mesh_bounds_(std::move(mesh_bounds)),
      entities_(std::move(entities)),
      undrawable_(std::move(undrawable)),
      renderer_(std::move(renderer)) {}

SceneResult<Frame> Scene::render(const View& view, std::uint32_t width, std::uint32_t height) {
  width = std::max(width, 1U);
  height = std::max(height, 1U);
  if (width != renderer_.width() || height != renderer_.height()) {
    // The uploaded meshes stay; only the targets are made again.
    if (auto resized = renderer_.resize(width, height); !resized) {
      return std::unexpected(SceneError::from_render(resized.error()));
    }
  }
  auto& display = renderer_.display();
  // The display settings outlive a frame, so explore has to be switched off again for a view
  // without an eye.
  if (view.eye) {
    display.explore = true;
    display.reach = 96;
  } else {
    display.explore = false;
  }
  auto pixels = renderer_.render_frame(view::scene_camera(view));
  if (!pixels) return std::unexpected(SceneError::from_render(pixels.error()));
  swap_red_blue(*pixels);
  // The frame carries the raised size: a request for 0 x 0 returns one pixel with width and height
  // 1.
  return Frame{std::move(*pixels), width, height};
}

// Meshes again only when the axis differs from the one the current mesh was made for. Moving the
// layer, or turning the slice off and on along the same axis, just changes a display setting. All
// steps that can fail come before the first member is changed.
SceneResult<void> Scene::set_slice(std::int32_t layer, std::uint8_t axis) {
  if (axis != no_axis && axis != meshed_exempt_) {
    auto mesh = kelvara::meshing::to_mesh_with_entity_instances(schematic_, source_, scene_mesh_options(axis));
    if (!mesh) return std::unexpected(SceneError::mesh(mesh.error().to_string()));
    std::vector<meshwright::mesh_output::MeshOutput> meshes;
    meshes.push_back(std::move(mesh->mesh));
    auto fresh = scene_detail::make_renderer(meshes, mesh->entities, renderer_.width(), renderer_.height());
    // The old mesh still draws; the same call can be tried again.
    if (!fresh) return std::unexpected(SceneError::from_render(fresh.error()));
    // From here on nothing returns an error, so bounds, entities, renderer and meshed_exempt_
    // change together and keep describing the same mesh.
    mesh_bounds_ = scene_detail::bounds_of(meshes);
    entities_ = std::move(mesh->entities);
    renderer_ = std::move(*fresh);
    ++renderers_made_;
    meshed_exempt_ = axis;
    // The slice members still hold the old values at this point; the lines below replace them in
    // the new renderer as well.
    reapply_display();
  }
  slice_layer_ = layer;
  slice_axis_ = axis;
  if (axis == no_axis) {
    renderer_.display().slice.reset();
  } else {
    // The cap keeps the cast within the axis values 0 to 2.
    renderer_.display().slice = gpu::Slice{.layer = layer, .axis = static_cast<gpu::Axis>(std::min<std::uint8_t>(axis, 2))};
  }
  return {};
}

// Writes focus, mark, slice and selection from the scene's members into the current renderer. A
// new renderer knows none of them, so this has to follow every replacement. Without a mask the
// focus is passed as null with mode 0.
void Scene::reapply_display() {
  renderer_.set_focus(focus_mask_ ? &*focus_mask_ : nullptr, focus_mask_ ? focus_mode_ : 0);
  auto& display = renderer_.display();
  display.mark = mark_;
  if (slice_axis_ == no_axis) {
    display.slice.reset();
  } else {
    display.slice = gpu::Slice{.layer = slice_layer_, .axis = static_cast<gpu::Axis>(std::min<std::uint8_t>(slice_axis_, 2))};
  }
  display.selection = selection_;
}

// Both ends are inclusive, as march and layer_cells expect.
CellBounds Scene::cell_bounds() const {
  const auto box = schematic_.get_bounding_box();
  return {{box.min.x, box.min.y, box.min.z}, {box.max.x, box.max.y, box.max.z}};
}

CellBounds Scene::layer_cells(std::int32_t layer, std::uint8_t axis) const {
  CellBounds bounds = cell_bounds();
  // Any axis byte above 2, no_axis included, leaves the whole box.
  if (axis < 3) {
    bounds.min[axis] = layer;
    bounds.max[axis] = layer;
  }
  return bounds;
}

// Starts from an inside-out box so that the first bounds folded in replace it. With nothing to
// fold it stays inside out, which explore_position detects. fmin and fmax pass over a NaN when the
// other value is a number.
std::pair<Vec3, Vec3> Scene::drawn_bounds() const {
  constexpr float f32_max = std::numeric_limits<float>::max();
  std::pair<Vec3, Vec3> box{{f32_max, f32_max, f32_max}, {-f32_max, -f32_max, -f32_max}};
  const auto fold = [&](const Vec3& low, const Vec3& high) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      box.first[axis] = std::fmin(box.first[axis], low[axis]);
      box.second[axis] = std::fmax(box.second[axis], high[axis]);
    }
  };
  for (const auto& bounds : mesh_bounds_) fold(bounds.min, bounds.max);
  if (auto entity_box = entities_.bounds()) fold(entity_box->min, entity_box->max);
  return box;
}

Vec3 Scene::explore_position() const {
  const auto [low, high] = drawn_bounds();
  bool sound = true;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // The starting values of an empty box are finite, so the low <= high test is what catches it.
    sound = sound && std::isfinite(low[axis]) && std::isfinite(high[axis]) && low[axis] <= high[axis];
  }
  if (!sound) return {0.0F, 1.62F, 3.0F};
  // A box from (0, 0, 0) to (10, 4, 8) gives (5, 1.62, 11). The fallback above is the same formula
  // for a box of no size at the origin.
  return {(low[0] + high[0]) / 2.0F, low[1] + 1.62F, high[2] + 3.0F};
}

}  // namespace tervane_schematic_render::scene
