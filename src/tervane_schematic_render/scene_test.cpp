/*
 * Checks a scene against results worked out by hand: most tests turn a list of blocks into file
 * bytes through the fixture, load them, and compare pixels, picks or the renderer's display state.
 * Cells are centred on whole coordinates, so cell 5 spans 4.5 to 5.5, and the expected boxes and
 * face heights rest on that. The count of renderers made tells whether a step cost a new mesh
 * upload or only changed state. Slice, focus and mark stay set on a scene between calls, so the
 * order of steps within a test matters.
 */
#include "tervane_schematic_render/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_schematic_render/testing/scene_fixture.hpp"

namespace tervane_schematic_render::scene {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

namespace fixture = tervane_schematic_render::testing;

// The background has alpha 0, which is what lets `is_background` tell an empty pixel from a drawn
// one.
View angled_view() {
  View view;
  view.background = std::array<float, 4>{0, 0, 0, 0};
  view.yaw = 35;
  view.pitch = 30;
  return view;
}

// Centred on `target` from +z: the middle pixel's ray runs down the z axis through it.
View front_of(Vec3 target) {
  // Only the target is set; the direction comes from View's defaults, so the tests that look along
  // z depend on those staying as they are.
  View view;
  view.target = target;
  return view;
}

// Holds only for frames drawn on a clear background, as `angled_view` asks for; an opaque
// background would make every pixel count as drawn.
bool is_background(const Frame& frame, std::uint32_t x, std::uint32_t y) {
  return frame.pixels[(static_cast<std::size_t>(y) * frame.width + x) * 4 + 3] == 0;
}

TEST(Scene, LoadsAFileAndRendersAtTheAskedSize) {
  auto scene = fixture::load_scene(fixture::box_of({0, 0, 0}, {2, 1, 2}, "minecraft:stone"));
  auto frame = scene.render(angled_view(), 64, 48);
  ASSERT_TRUE(frame) << frame.error().text;
  EXPECT_EQ(frame->width, 64U);
  EXPECT_EQ(frame->height, 48U);
  ASSERT_EQ(frame->pixels.size(), 64U * 48U * 4U);
  EXPECT_TRUE(is_background(*frame, 0, 0));
  // Row 24, column 32 is the middle of a 64 x 48 picture: (24 * 64 + 32) * 4 = byte 6272.
  const std::size_t centre = (24U * 64U + 32U) * 4U;
  EXPECT_EQ(frame->pixels[centre + 3], 255);
  // The stone texture is pure red, so blue-first order puts its light in byte 2.
  EXPECT_GT(frame->pixels[centre + 2], 0);
  EXPECT_EQ(frame->pixels[centre + 0], 0);
}

TEST(Scene, NewSizesKeepTheRendererAndItsDisplayState) {
  auto scene = fixture::load_scene(fixture::box_of({0, 0, 0}, {2, 2, 2}, "minecraft:stone"));
  ASSERT_TRUE(scene.set_slice(1, 1));
  scene.set_focus(Focus{FocusMode::Fade, "minecraft:stone"});
  scene.set_mark(Cell{0, 0, 0}, {1, 0, 0, 1}, 2);
  // The corners are given high first on purpose: the display state checked below must hold them
  // sorted, low corner as `first`.
  scene.set_selection(std::pair{Cell{2, 2, 2}, Cell{0, 0, 0}}, {0, 1, 0, 1});
  // Read after `set_slice`, because slicing along a new axis makes a renderer of its own and would
  // otherwise be counted against the renders below.
  const std::uint32_t made = scene.renderers_made();

  // A size of zero is raised to one pixel a side, so the picture still holds 1 * 1 * 4 bytes.
  auto tiny = scene.render(angled_view(), 0, 0);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->width, 1U);
  EXPECT_EQ(tiny->height, 1U);
  EXPECT_EQ(tiny->pixels.size(), 4U);
  ASSERT_TRUE(scene.render(angled_view(), 64, 48));
  ASSERT_TRUE(scene.render(angled_view(), 64, 48));
  // Only the targets are made again: the mesh is not uploaded once more.
  EXPECT_EQ(scene.renderers_made(), made);
  EXPECT_EQ(scene.renderer().width(), 64U);
  EXPECT_EQ(scene.renderer().height(), 48U);

  const auto& display = scene.renderer().display();
  ASSERT_TRUE(display.slice);
  EXPECT_EQ(display.slice.value().layer, 1);
  // Mode 1 is the renderer's number for Fade; 0 means no focus is in force.
  EXPECT_EQ(scene.renderer().focus_mode(), 1);
  ASSERT_TRUE(display.mark);
  EXPECT_EQ(display.mark.value().cell, (Cell{0, 0, 0}));
  ASSERT_TRUE(display.selection);
  EXPECT_EQ(display.selection.value().first, (Cell{0, 0, 0}));
  EXPECT_EQ(display.selection.value().last, (Cell{2, 2, 2}));
}

// Compares two independent answers for the same view and size: the alpha of the drawn picture and
// the result of a pick through each pixel's centre. The floor of 16 cells with a wall on one side
// gives the outline inner corners as well as outer ones.
TEST(Scene, DrawnPixelsAreExactlyThePickablePixels) {
  auto blocks = fixture::box_of({0, 0, 0}, {3, 0, 3}, "minecraft:stone");
  for (const auto& extra : fixture::box_of({0, 1, 0}, {0, 3, 1}, "minecraft:stone")) blocks.push_back(extra);
  auto scene = fixture::load_scene(blocks);
  const View view = angled_view();
  auto frame = scene.render(view, 64, 48);
  ASSERT_TRUE(frame);
  std::vector<int> drawn(64U * 48U);
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) drawn[y * 64 + x] = is_background(*frame, x, y) ? 0 : 1;
  }
  int compared = 0;
  int hits = 0;
  // The outermost ring of pixels is left out so that the 3 x 3 neighbourhood read below stays
  // inside `drawn`.
  for (std::uint32_t y = 1; y + 1 < 48; ++y) {
    for (std::uint32_t x = 1; x + 1 < 64; ++x) {
      // A pixel with a neighbour of the other kind lies on the outline, where rounding may put the
      // drawn edge and the picked edge on different sides, so it is not compared.
      bool rim = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) rim = rim || drawn[(y + dy) * 64 + (x + dx)] != drawn[y * 64 + x];
      }
      if (rim) continue;
      // Half a pixel is added because pick takes a position in the picture, and pixel 10 covers
      // 10.0 to 11.0 with its centre at 10.5.
      const bool picked = scene.pick(view, 64, 48, static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F).has_value();
      EXPECT_EQ(picked, drawn[y * 64 + x] == 1) << "pixel " << x << ", " << y;
      ++compared;
      hits += picked ? 1 : 0;
    }
  }
  // Both counts must be large, or the loop could pass on a picture that is all blocks, all
  // background or nearly all rim.
  EXPECT_GT(hits, 100);
  EXPECT_GT(compared - hits, 100);
}

// Whether the mesh the scene last made (its schematic, meshed for its exempt axis) holds an
// upward face whose middle is over `cell`'s top. The scene keeps no copy of what it uploaded.
bool has_top_face(const Scene& scene, const Cell& cell) {
  const auto source = kelvara::meshing::ResourcePackSource::from_baked(meshwright::testing::tiny_baked_pack(), {});
  // The exempt axis has to be the scene's own, since it decides which faces between blocks are
  // kept; another axis would give a different mesh from the one uploaded.
  const auto mesh = kelvara::meshing::to_mesh_with_entity_instances(scene.schematic(), source,
                                                                    scene_mesh_options(scene.meshed_exempt()));
  if (!mesh) return false;
  const auto& layer = mesh->mesh.opaque;
  // Walks the index list three at a time, one triangle per step.
  for (std::size_t t = 0; t + 2 < layer.indices.size(); t += 3) {
    Vec3 centre{};
    for (std::size_t k = 0; k < 3; ++k) {
      for (std::size_t axis = 0; axis < 3; ++axis) centre[axis] += layer.positions[layer.indices[t + k]][axis] / 3;
    }
    // For cell {3, 5, 3} the top lies at y 5.5. A triangle covering half of a unit face has its
    // centroid a sixth of a cell from the middle on each axis, well within the half cell allowed.
    if (layer.normals[layer.indices[t]][1] > 0.9F && std::abs(centre[1] - (static_cast<float>(cell[1]) + 0.5F)) < 1e-3F &&
        std::abs(centre[0] - static_cast<float>(cell[0])) < 0.5F && std::abs(centre[2] - static_cast<float>(cell[2])) < 0.5F) {
      return true;
    }
  }
  return false;
}

// Walks one scene through four slices in order; whether a step re-meshes depends on the axis the
// previous steps left exempt, so the rows cannot be reordered freely.
TEST(Scene, SlicingReMeshesOncePerAxisAndShowsTheCutLayer) {
  auto scene = fixture::load_scene(fixture::box_of({0, 0, 0}, {7, 7, 7}, "minecraft:stone"));
  // Cell {3, 5, 3} is buried inside the 8 x 8 x 8 cube, so its top face is missing until the mesh
  // is made for a cut along y.
  EXPECT_FALSE(has_top_face(scene, {3, 5, 3}));
  struct Step {
    std::int32_t layer;
    std::uint8_t axis;
    bool remeshes;
    std::uint8_t exempt_after;
  };
  // Moving from layer 5 to 7 on axis 1 reuses the mesh, and so does turning the slice off, which
  // leaves axis 1 exempt. Only the change to axis 0 needs another mesh.
  const std::vector<Step> steps{{5, 1, true, 1}, {7, 1, false, 1}, {0, no_axis, false, 1}, {3, 0, true, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "layer " << step.layer << " axis " << int{step.axis});
    const auto made = scene.renderers_made();
    ASSERT_TRUE(scene.set_slice(step.layer, step.axis));
    EXPECT_EQ(scene.renderers_made(), made + (step.remeshes ? 1 : 0));
    EXPECT_EQ(scene.meshed_exempt(), step.exempt_after);
    const auto& slice = scene.renderer().display().slice;
    EXPECT_EQ(slice.has_value(), step.axis != no_axis);
    if (slice) {
      EXPECT_EQ(slice->layer, step.layer);
    }
    // Faces along the cut stay and enclosed blocks are meshed.
    if (step.axis == 1) {
      EXPECT_TRUE(has_top_face(scene, {3, 5, 3}));
    }
  }
}

TEST(Scene, LayerCellsAndExplorePosition) {
  auto corners = fixture::load_scene({{{0, 0, 0}, "minecraft:stone"}, {{9, 9, 9}, "minecraft:stone"}});
  // The layer spans the schematic's full extent on the other two axes, 0 to 9 here, even though
  // layer 4 holds no block.
  EXPECT_EQ(corners.layer_cells(4, 2), (CellBounds{{0, 0, 4}, {9, 9, 4}}));
  // A layer beyond the schematic is not clamped: 12 stays 12 although x ends at 9.
  EXPECT_EQ(corners.layer_cells(12, 0), (CellBounds{{12, 0, 0}, {12, 9, 9}}));

  auto cube = fixture::load_scene(fixture::box_of({0, 0, 0}, {2, 2, 2}, "minecraft:stone"));
  const Vec3 eye = cube.explore_position();
  const auto& box = cube.mesh_bounds().front();
  // The eye is centred in x, 1.62 above the floor of the box and 3 in front of its +z side. A box
  // from -0.5 to 2.5 on each axis would give {1, 1.12, 5.5}.
  EXPECT_FLOAT_EQ(eye[0], (box.min[0] + box.max[0]) / 2);
  EXPECT_FLOAT_EQ(eye[1], box.min[1] + 1.62F);
  EXPECT_FLOAT_EQ(eye[2], box.max[2] + 3.0F);

  auto empty = fixture::load_scene({});
  // With no blocks the result is the same sum taken from a box shrunk to the origin.
  EXPECT_EQ(empty.explore_position(), (Vec3{0, 1.62F, 3}));
}

TEST(Scene, PicksThroughSliceAndFocus) {
  // A row along z seen end on: stone at z 4 and 3, glass at z 1.
  auto scene = fixture::load_scene({{{0, 0, 4}, "minecraft:stone"},
                                    {{0, 0, 3}, "minecraft:stone_slab[type=bottom]"},
                                    {{0, 0, 1}, "minecraft:glass"},
                                    {{1, 0, 0}, "minecraft:stone"}});
  const View view = front_of({0, 0, 2});
  // Picks at the exact middle of the picture and gives the z of the cell hit; -1 stands for a
  // miss, as no block has that z.
  const auto hit_z = [&] {
    auto picked = scene.pick(view, 64, 48, 32, 24);
    return picked ? picked->cell[2] : -1;
  };
  EXPECT_EQ(hit_z(), 4);
  auto picked = scene.pick(view, 64, 48, 32, 24);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked.value().block, "minecraft:stone");

  // A slice keeps its own layer and those below it. Layer 3 on z removes the stone at 4 and leaves
  // the slab in front; layer 2 removes the slab too, so the glass at 1 is reached.
  ASSERT_TRUE(scene.set_slice(3, 2));
  EXPECT_EQ(scene.pick(view, 64, 48, 32, 24).value().block, "minecraft:stone_slab[type=bottom]");
  ASSERT_TRUE(scene.set_slice(2, 2));
  EXPECT_EQ(hit_z(), 1);
  ASSERT_TRUE(scene.set_slice(0, no_axis));

  // Focus names the block that stays. Under Hide the pick passes through the others to the glass
  // at z 1, while under Fade they are still in the picture and the front stone answers.
  scene.set_focus(Focus{FocusMode::Hide, "minecraft:glass"});
  EXPECT_EQ(hit_z(), 1);
  scene.set_focus(Focus{FocusMode::Fade, "minecraft:glass"});
  EXPECT_EQ(hit_z(), 4);
  scene.set_focus(std::nullopt);
  EXPECT_EQ(hit_z(), 4);
  EXPECT_FALSE(scene.pick(view, 64, 48, 0.5F, 0.5F));
}

TEST(Scene, HideWithoutAMaskInForcePicksTheFrontBlock) {
  // 3,001 cells long: too long for a focus mask, so nothing is hidden on screen.
  auto scene = fixture::load_scene({{{0, 0, 4}, "minecraft:stone"},
                                    {{0, 0, 1}, "minecraft:glass"},
                                    {{3000, 0, 0}, "minecraft:stone"}});
  scene.set_focus(Focus{FocusMode::Hide, "minecraft:glass"});
  // The pick must follow what the renderer has in force, not what was asked for: honouring Hide
  // here would return the glass at z 1 behind a stone that is still shown.
  EXPECT_EQ(scene.renderer().focus_mode(), 0);
  auto picked = scene.pick(front_of({0, 0, 2}), 64, 48, 32, 24);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked.value().cell, (Cell{0, 0, 4}));
}

TEST(Scene, BlocksInCountsInsideTheSchematicMostFirst) {
  std::vector<fixture::Placed> blocks = fixture::box_of({0, 0, 0}, {4, 0, 0}, "minecraft:stone");
  for (auto& placed : fixture::box_of({0, 1, 0}, {4, 1, 0}, "minecraft:dirt")) blocks.push_back(placed);
  for (auto& placed : fixture::box_of({0, 2, 0}, {2, 4, 0}, "minecraft:glass")) blocks.push_back(placed);
  blocks.push_back({{4, 4, 0}, "minecraft:air"});
  auto scene = fixture::load_scene(blocks);
  // Glass fills 3 x 3 cells. Dirt and stone tie at 5 and come out by name, although stone was
  // placed first; the air block is not counted.
  const std::vector<BlockCount> expected{{"minecraft:glass", 9}, {"minecraft:dirt", 5}, {"minecraft:stone", 5}};
  // The corners are given high first and reach outside the schematic on every side, so the call
  // has to sort them and count only the cells inside.
  EXPECT_EQ(scene.blocks_in({10, 10, 5}, {-3, -4, -5}), expected);
  EXPECT_EQ(scene.blocks_in({0, 0, 0}, {0, 0, 0}), (std::vector<BlockCount>{{"minecraft:stone", 1}}));
  EXPECT_TRUE(scene.blocks_in({20, 20, 20}, {30, 30, 30}).empty());
}

TEST(Scene, MarkBoxFollowsTheBlocksShape) {
  auto scene = fixture::load_scene({{{0, 0, 0}, "minecraft:stone_slab[type=bottom]"}, {{1, 0, 0}, "minecraft:stone"}});
  scene.set_mark(Cell{0, 0, 0}, {1, 1, 0, 1}, 2);
  auto mark = scene.renderer().display().mark;
  ASSERT_TRUE(mark);
  // A bottom slab fills the lower half of its cell, so the box runs from -0.5 to 0 in y and keeps
  // the full width in x.
  EXPECT_NEAR(mark.value().min[1], -0.5F, 1e-4F);
  EXPECT_NEAR(mark.value().max[1], 0.0F, 1e-4F);
  EXPECT_NEAR(mark.value().min[0], -0.5F, 1e-4F);
  EXPECT_NEAR(mark.value().max[0], 0.5F, 1e-4F);

  // This cell holds no block, so the mark falls back to the whole cell: y 1 gives 0.5 to 1.5.
  scene.set_mark(Cell{0, 1, 0}, {1, 1, 0, 1}, 2);
  mark = scene.renderer().display().mark;
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark.value().min, (Vec3{-0.5F, 0.5F, -0.5F}));
  EXPECT_EQ(mark.value().max, (Vec3{0.5F, 1.5F, 0.5F}));

  // The rectangle is in fractions of the picture. The view is centred on the marked cell, so its
  // sides must fall on either side of 0.5.
  const auto rect = scene.mark_rect(front_of({0, 1, 0}), 64, 48);
  ASSERT_TRUE(rect);
  EXPECT_LT(rect.value()[0], 0.5F);
  EXPECT_GT(rect.value()[2], 0.5F);
  View inside;
  inside.eye = Vec3{0, 1, -3};  // looking along -z, away from the mark
  EXPECT_FALSE(scene.mark_rect(inside, 64, 48));
  scene.set_mark(std::nullopt, {}, 0);
  EXPECT_FALSE(scene.renderer().display().mark);
}

TEST(MaskOf, GivesNoMaskForBoxesTooLargeToHold) {
  // Through the file, which keeps only the cells written.
  const auto schematic = kelvara::formats::litematic::from_litematic(fixture::litematic(fixture::schematic_of(
                                                                         {{{0, 0, 0}, "minecraft:glass"},
                                                                          {{1, 0, 0}, "minecraft:stone"},
                                                                          {{1, 1, 1}, "minecraft:glass"}})))
                             .value();
  auto small = mask_of(schematic, "minecraft:glass");
  EXPECT_EQ(small.size, (std::array<std::uint32_t, 3>{2, 2, 2}));
  // One byte per cell, 1 where the block matches. The two glass cells are opposite corners of the
  // 2 x 2 x 2 box, hence the first and last of eight; stone and unwritten cells are 0.
  EXPECT_EQ(small.mask, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 1}));

  struct Case {
    const char* name;
    kelvara::bounding_box::IVec3 far;
    std::array<std::uint32_t, 3> size;
  };
  // Each side within 2,048 but 2^28 cells in all; a side of 3,001.
  const std::vector<Case> cases{{"volume", {2047, 2047, 63}, {2048, 2048, 64}}, {"side", {3000, 0, 0}, {3001, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto wide = kelvara::formats::litematic::from_litematic(
                    fixture::litematic(fixture::schematic_of({{{0, 0, 0}, "minecraft:glass"}})))
                    .value();
    // A one-cell region at the far corner stretches the bounds without filling them: a far x of
    // 2047 makes a side of 2048.
    auto far = kelvara::region::Region::try_new("Far", c.far, {1, 1, 1});
    ASSERT_TRUE(far);
    ASSERT_TRUE(wide.add_region(std::move(*far)));
    const auto mask = mask_of(wide, "minecraft:glass");
    // An empty mask is the sign of a box too large, while size and origin are still reported.
    EXPECT_TRUE(mask.mask.empty());
    EXPECT_EQ(mask.size, c.size);
    EXPECT_EQ(mask.origin, (std::array<std::int32_t, 3>{0, 0, 0}));
  }
}

TEST(SceneLoad, FailsWithTheKindOfWhatWentWrong) {
  const auto pack = meshwright::testing::tiny_baked_pack();
  const std::vector<std::uint8_t> junk{1, 2, 3, 4};
  auto unreadable = Scene::load(junk, pack, {});
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().kind, SceneError::Kind::Schematic);
  EXPECT_EQ(unreadable.error().message_id(), "model-error-parse");
  EXPECT_FALSE(unreadable.error().text.empty());

  // The schematic is valid this time, so the failure can only come from the pack.
  tervane_block_assets::BakedPack bare;
  auto no_blocks = Scene::load(fixture::litematic(fixture::schematic_of({{{0, 0, 0}, "minecraft:stone"}})), bare, {});
  ASSERT_FALSE(no_blocks);
  EXPECT_EQ(no_blocks.error(), SceneError::assets("the pack has no blocks"));
  EXPECT_EQ(no_blocks.error().message_id(), "model-error-pack");

  // A missing adapter has an error kind of its own; other render failures keep their text behind a
  // prefix.
  EXPECT_EQ(SceneError::from_render(kelvara::rendering::RenderError::no_adapter()), SceneError::no_gpu());
  const auto failed = SceneError::from_render(kelvara::rendering::RenderError::render_failed("lost"));
  EXPECT_EQ(failed.kind, SceneError::Kind::Render);
  EXPECT_EQ(failed.text, "Render failed: lost");
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_schematic_render::scene
