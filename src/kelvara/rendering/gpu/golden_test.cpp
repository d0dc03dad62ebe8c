// A few pictures kept as PNGs for review, rendered on Debian 12's Mesa. Another driver may round
// differently; the comparisons with values computed on the CPU (gpu_renderer_test.cpp) hold
// everywhere, these pictures only where they were made. TERVANE_WRITE_GOLDEN=1 writes them again.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "kelvara/rendering/gpu/gpu_renderer.hpp"
#include "kelvara/rendering/gpu/gpu_renderer_test_support.hpp"
#include "tervane_gpu/context.hpp"
#include "tervane_image/golden_test_support.hpp"

namespace kelvara::rendering::gpu {
namespace golden_test {

using namespace testing;

constexpr const char* pinned_driver = "Mesa 22.3.6";
constexpr std::uint32_t golden_width = 160;
constexpr std::uint32_t golden_height = 120;

// A floor of three by three blocks, two blocks on it, a glass block and two small entities.
MeshOutput blocks() {
  MeshOutput mesh;
  mesh.atlas.width = 2;
  mesh.atlas.height = 2;
  // Four texels of four bytes each: 2 x 2 x 4 = 16, the size the renderer demands before it
  // uploads an atlas.
  mesh.atlas.data = {170, 120, 70, 255, 120, 170, 70, 255, 90, 110, 160, 255, 200, 200, 200, 255};
  for (int x = -1; x <= 1; ++x) {
    for (int z = -1; z <= 1; ++z) add_cube(mesh.opaque, {x, 0, z});
  }
  add_cube(mesh.opaque, {-1, 1, -1});
  add_cube(mesh.opaque, {0, 1, -1});
  add_cube(mesh.transparent, {1, 1, 1}, 0.5F, {0.6F, 0.9F, 1.0F, 0.45F});
  // Set by hand to enclose the cubes: centres from -1 to 1 plus half a block. The renderer fits
  // the camera to these bounds, so a change here shifts all the pictures.
  mesh.bounds.min = {-1.5F, -0.5F, -1.5F};
  mesh.bounds.max = {1.5F, 1.5F, 1.5F};
  return mesh;
}

// Both instances name model 0 and share its mesh; one is turned by half a radian, so the pictures
// also cover a rotated instance matrix.
meshing::EntityInstances little_cubes() {
  using meshwright::mesher::entity::model::Mat4;
  meshing::EntityInstances entities;
  meshing::EntityModel model;
  model.mesh = one_texel_mesh({220, 60, 60, 255});
  add_cube(model.mesh.opaque, {0, 0, 0}, 0.2F);
  model.radius = 0.35F;
  entities.models.push_back(std::move(model));
  entities.instances.push_back({.transform = Mat4::translate(-1, 0.7F, 1) * Mat4::rotate_y(0.5F), .model = 0,
                                .billboard = std::nullopt});
  entities.instances.push_back({.transform = Mat4::translate(0, 0.7F, 1), .model = 0, .billboard = std::nullopt});
  return entities;
}

// `name` is the stem of the PNG and the trace label; `setup` runs on a finished renderer before
// its one frame.
struct Golden {
  const char* name;
  std::function<void(GpuRenderer&)> setup;
};

TEST(GpuRendererGolden, PicturesMatchTheirPNGsOnThePinnedMesa) {
  auto context = tervane_gpu::Context::current();
  ASSERT_TRUE(context) << context.error().text;
  // Compares the end of the version string, so whatever the driver puts before it does not matter.
  // Another driver skips the test rather than failing it.
  if (!(*context)->version().ends_with(pinned_driver)) {
    GTEST_SKIP() << "the golden pictures were made on " << pinned_driver << "; this driver is "
                 << (*context)->version();
  }
  const std::filesystem::path folder = std::filesystem::path(TERVANE_GOLDEN_DIR);
  // The variable's presence is what counts: an empty value or 0 also turns writing on.
  const bool write = std::getenv("TERVANE_WRITE_GOLDEN") != nullptr;
  const std::vector<MeshOutput> meshes{blocks()};
  const auto entities = little_cubes();
  const std::vector<Golden> goldens{
      {"scene_blocks", [](GpuRenderer&) {}},
      {"scene_highlights",
       [](GpuRenderer& renderer) {
         // The four bytes must equal 2 x 2 x 1 cells. `set_focus` switches the focus off without
         // an error when the count differs, so a slip here would show up as a changed picture.
         static const FocusMask mask{.mask = {1, 1, 1, 1}, .origin = {-1, 0, -1}, .size = {2, 2, 1}};
         renderer.set_focus(&mask, 1);
         renderer.display().selection = Selection{.colour = {1, 0.8F, 0.1F, 1}, .first = {0, 0, 0}, .last = {1, 0, 1}};
         renderer.display().mark = Mark{.colour = {0.1F, 0.1F, 0.6F, 1}, .cell = {0, 1, -1}, .min = {-0.5F, 0.5F, -1.5F},
                                        .max = {0.5F, 1.5F, -0.5F}, .band = 2};
       }},
      {"scene_slice", [](GpuRenderer& renderer) { renderer.display().slice = Slice{.layer = 0, .axis = Axis::Y}; }},
  };
  RenderCamera camera;
  camera.view.yaw = 30;
  camera.view.pitch = 35;
  for (const auto& golden : goldens) {
    SCOPED_TRACE(golden.name);
    // A new renderer for each picture, so the focus, selection, mark or slice of one does not
    // carry over into the next.
    auto renderer = GpuRenderer::with_entities(meshes, entities, golden_width, golden_height);
    ASSERT_TRUE(renderer) << renderer.error().text();
    golden.setup(*renderer);
    const auto made = renderer->render_frame(camera);
    ASSERT_TRUE(made) << made.error().text();
    tervane_image::golden::expect_golden(folder / (std::string(golden.name) + ".png"), golden_width, golden_height,
                                         *made, write);
  }
}

}  // namespace golden_test
}  // namespace kelvara::rendering::gpu
