// One loaded schematic made drawable: the converted document, its mesh, its entity instances and
// a GPU renderer, with the display state (focus, slice, mark, selection) the renderer needs on
// every frame. One thread drives a scene; every call is synchronous.
//
//   auto scene = Scene::load(bytes, pack, std::move(layers));
//   auto frame = scene->render(view, 640, 480);         // blue, green, red, alpha
//   scene->set_slice(3, 1);                             // layers y <= 3 only
//   auto hit = scene->pick(view, 640, 480, 320, 240);   // the block under that pixel
//
// The scene keeps its own copy of the display state: the renderer is replaced whenever the mesh
// changes (a new picture size only gives it new targets), and the copy is written into each new
// one. Once uploaded, a mesh is held by the driver alone.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kelvara/meshing/entity_instances.hpp"
#include "kelvara/meshing/resource_pack_source.hpp"
#include "kelvara/meshing/schematic_mesh.hpp"
#include "kelvara/rendering/gpu/focus_mask.hpp"
#include "kelvara/rendering/gpu/gpu_renderer.hpp"
#include "kelvara/universal_schematic.hpp"
#include "meshwright/mesh_output.hpp"
#include "tervane_block_assets/entity/entity_bundle.hpp"
#include "tervane_block_assets/pack.hpp"
#include "tervane_schematic_render/error.hpp"
#include "tervane_schematic_render/view.hpp"

namespace tervane_schematic_render::scene {

using error::SceneError;
using kelvara::rendering::gpu::FocusMask;
using view::View;
using Cell = std::array<std::int32_t, 3>;
using Rgba = std::array<float, 4>;
using Vec3 = std::array<float, 3>;

template <class T>
using SceneResult = std::expected<T, SceneError>;

// Width x height pixels of blue, green, red, alpha (QImage::Format_ARGB32's memory order), rows
// top to bottom without gaps.
struct Frame {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// An axis byte: 0 x, 1 y, 2 z; 255 no slice.
inline constexpr std::uint8_t no_axis = 255;

enum class FocusMode : std::uint8_t { None = 0, Fade = 1, Hide = 2 };

struct Focus {
  FocusMode mode = FocusMode::Fade;
  std::string name;  // without properties
  friend bool operator==(const Focus&, const Focus&) = default;
};

struct Picked {
  std::string block;  // the state's text, properties in brackets
  Cell cell{};
  friend bool operator==(const Picked&, const Picked&) = default;
};

struct CellBounds {
  Cell min{};
  Cell max{};
  friend bool operator==(const CellBounds&, const CellBounds&) = default;
};

// Left, top, right, bottom as fractions of the picture; beyond 0..1 when partly off screen.
using Rect = std::array<float, 4>;

using BlockCount = std::pair<std::string, std::uint64_t>;

// The mesh settings every scene mesh is made with; `exempt_axis` varies with the slice.
kelvara::meshing::MeshOptions scene_mesh_options(std::uint8_t exempt_axis);

// Swaps red and blue of every whole pixel, in place.
void swap_red_blue(std::vector<std::uint8_t>& pixels);

// One byte per cell of the schematic's box (x fastest, then y, then z), 1 where the block is
// `name`. Empty (origin and size still recorded) when a side is outside 1..2048 or the box holds
// more than 2^27 cells.
FocusMask mask_of(const kelvara::universal_schematic::UniversalSchematic& schematic, const std::string& name);

class Scene {
 public:
  static SceneResult<Scene> load(std::span<const std::uint8_t> bytes, const tervane_block_assets::BakedPack& pack,
                                 tervane_block_assets::entity::EntityLayers layers);

  // A side of 0 draws 1 pixel.
  SceneResult<Frame> render(const View& view, std::uint32_t width, std::uint32_t height);
  // Only `layer` and the layers below it along `axis` show; axis 255 shows everything again.
  SceneResult<void> set_slice(std::int32_t layer, std::uint8_t axis);

  CellBounds cell_bounds() const;
  // The cell bounds flattened to `layer` on `axis` (not clamped to the bounds).
  CellBounds layer_cells(std::int32_t layer, std::uint8_t axis) const;
  // Where explore mode starts: eye height above the build's floor, in front of its far z face.
  Vec3 explore_position() const;

  // Queries (scene_queries.cpp).
  std::optional<Picked> pick(const View& view, std::uint32_t width, std::uint32_t height, float x, float y) const;
  std::optional<Picked> block_at(const Cell& cell) const;
  // Counts by name in the box (clipped to the schematic), most first, ties by name.
  std::vector<BlockCount> blocks_in(const Cell& first, const Cell& last) const;
  FocusMask mask_of(const std::string& name) const;
  void set_focus(std::optional<Focus> focus);
  void set_mark(std::optional<Cell> cell, const Rgba& colour, float band);
  std::optional<Rect> mark_rect(const View& view, std::uint32_t width, std::uint32_t height) const;
  void set_selection(std::optional<std::pair<Cell, Cell>> cells, const Rgba& colour);

  const kelvara::universal_schematic::UniversalSchematic& schematic() const { return schematic_; }
  const std::vector<std::string>& undrawable() const { return undrawable_; }
  const kelvara::meshing::EntityInstances& entities() const { return entities_; }
  // The box of each drawn mesh; the meshes themselves live in the renderer's buffers only.
  const std::vector<meshwright::types::Bounds>& mesh_bounds() const { return mesh_bounds_; }
  const std::optional<Focus>& focus() const { return focus_; }
  std::uint8_t meshed_exempt() const { return meshed_exempt_; }
  const kelvara::rendering::gpu::GpuRenderer& renderer() const { return renderer_; }
  // How many renderers this scene has made, the one of `load` included.
  std::uint32_t renderers_made() const { return renderers_made_; }

 private:
  Scene(kelvara::universal_schematic::UniversalSchematic schematic, kelvara::meshing::ResourcePackSource source,
        std::vector<meshwright::types::Bounds> mesh_bounds, kelvara::meshing::EntityInstances entities,
        std::vector<std::string> undrawable, kelvara::rendering::gpu::GpuRenderer renderer);

  void reapply_display();
  // The union of the mesh and entity bounds: the box every picture frames.
  std::pair<Vec3, Vec3> drawn_bounds() const;
  bool empty_cell(const Cell& cell) const;

  kelvara::universal_schematic::UniversalSchematic schematic_;
  kelvara::meshing::ResourcePackSource source_;
  std::vector<meshwright::types::Bounds> mesh_bounds_;
  kelvara::meshing::EntityInstances entities_;
  std::vector<std::string> undrawable_;
  kelvara::rendering::gpu::GpuRenderer renderer_;
  std::uint32_t renderers_made_ = 1;
  std::optional<Focus> focus_;
  std::optional<FocusMask> focus_mask_;
  std::uint8_t focus_mode_ = 0;
  std::int32_t slice_layer_ = 0;
  std::uint8_t slice_axis_ = no_axis;
  std::optional<kelvara::rendering::gpu::Mark> mark_;
  std::optional<kelvara::rendering::gpu::Selection> selection_;
  std::uint8_t meshed_exempt_ = no_axis;
};

}  // namespace tervane_schematic_render::scene
