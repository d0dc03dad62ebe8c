// Draws block meshes and instanced entity models off screen into a picture of a fixed size and
// hands it back as RGBA bytes, rows top to bottom. It owns every GPU object of the preview:
// programs, the uploaded meshes, the entity instance buffers, the focus mask and the targets.
//
//   auto renderer = GpuRenderer::with_entities(meshes, entities, 640, 480);
//   renderer->display().slice = Slice{.layer = 3, .axis = Axis::Y};
//   auto rgba = renderer->render_frame(camera);   // 640 x 480 x 4 bytes
//
// A renderer uses the GL context of the thread that made it: draw and drop it on that thread.
// Its meshes and instances never change (a new mesh set means a new renderer); its size may.
// Each frame re-sorts see-through triangles far to near and re-culls the entity instances.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kelvara/meshing/entity_instances.hpp"
#include "kelvara/rendering/camera.hpp"
#include "kelvara/rendering/gpu/focus_mask.hpp"
#include "kelvara/rendering/render_error.hpp"
#include "meshwright/mesh_output.hpp"

namespace kelvara::rendering::gpu {

using Cell = std::array<std::int32_t, 3>;
using Rgba = std::array<float, 4>;

enum class Axis : std::uint8_t { X = 0, Y = 1, Z = 2 };

// The outline of one marked block.
struct Mark {
  Rgba colour{};
  Cell cell{};
  Vec3 min{};  // the block's box in world units
  Vec3 max{};
  float band = 2;  // pixels; also the width of the selection's edge band
};

// Only `layer` and the layers below it along `axis` are drawn.
struct Slice {
  std::int32_t layer = 0;
  Axis axis = Axis::Y;
};

struct Selection {
  Rgba colour{};
  Cell first{};  // first <= last on every axis
  Cell last{};
};

// What callers set between frames; it shows from the next `render_frame`.
struct Display {
  Vec3 bounds_min{};  // the box the camera frames
  Vec3 bounds_max{};
  std::optional<std::size_t> only_chunk{};  // only this mesh is sorted and drawn
  bool explore = false;
  float reach = 96;  // explore mode draws no instance beyond it
  std::optional<Mark> mark{};
  std::optional<Slice> slice{};
  std::optional<Selection> selection{};
};

class GpuRenderer {
 public:
  static RenderResult<GpuRenderer> create(std::span<const meshwright::mesh_output::MeshOutput> meshes,
                                          std::uint32_t width, std::uint32_t height);
  static RenderResult<GpuRenderer> with_entities(std::span<const meshwright::mesh_output::MeshOutput> meshes,
                                                 const meshing::EntityInstances& entities, std::uint32_t width,
                                                 std::uint32_t height);
  // The same, emptying each mesh's vertex, index and atlas arrays as soon as the driver holds
  // its copy (the bounds and the rest stay): a large mesh is not held twice while it goes up.
  static RenderResult<GpuRenderer> releasing(std::span<meshwright::mesh_output::MeshOutput> meshes,
                                             const meshing::EntityInstances& entities, std::uint32_t width,
                                             std::uint32_t height);

  GpuRenderer(GpuRenderer&&) noexcept;
  GpuRenderer& operator=(GpuRenderer&&) noexcept;
  ~GpuRenderer();

  // width x height x 4 bytes: red, green, blue, alpha, sRGB-encoded, rows top to bottom.
  RenderResult<std::vector<std::uint8_t>> render_frame(const RenderCamera& camera);
  // New targets of that size, the uploaded meshes kept; after a failure the renderer draws
  // nothing until a resize succeeds.
  RenderResult<void> resize(std::uint32_t width, std::uint32_t height);

  // Installs the mask with `mode` (1 fade, 2 hide); no mask, mode 0, or a mask that does not fit
  // the device or its own size switches the focus off.
  void set_focus(const FocusMask* mask, std::uint8_t mode);
  std::uint8_t focus_mode() const noexcept;

  Display& display() noexcept { return display_; }
  const Display& display() const noexcept { return display_; }
  std::uint32_t width() const noexcept;
  std::uint32_t height() const noexcept;

 private:
  struct Gpu;
  GpuRenderer(std::unique_ptr<Gpu> gpu, Display display);
  // `spent` is empty or `meshes` itself, to be emptied as it goes up.
  static RenderResult<GpuRenderer> make(std::span<const meshwright::mesh_output::MeshOutput> meshes,
                                        std::span<meshwright::mesh_output::MeshOutput> spent,
                                        const meshing::EntityInstances& entities, std::uint32_t width,
                                        std::uint32_t height);
  static std::optional<RenderError> make_targets(Gpu& gpu, std::uint32_t width, std::uint32_t height);

  std::unique_ptr<Gpu> gpu_;
  Display display_;
};

// The largest picture side the calling thread's device draws.
RenderResult<std::uint32_t> largest_picture_side();

// The focus mask's largest size: a side beyond 2,048 cells or more bytes than this is refused.
inline constexpr std::uint32_t largest_focus_side = 2048;
inline constexpr std::uint64_t largest_focus_bytes = std::uint64_t{1} << 27;

}  // namespace kelvara::rendering::gpu
