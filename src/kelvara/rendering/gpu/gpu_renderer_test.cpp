/*
 * Draws small scenes off screen and compares the pixels with colours worked out on the CPU, or
 * whole pictures with those of a second renderer. Most scenes are a few flat quads facing the
 * camera: made() uploads them, drawn() renders a frame, and centre() or pixel_at() picks the
 * pixels to judge. Expected colours are computed as linear values, then put through encoded() to
 * match the picture's bytes. The tests share constants and helpers but no renderer, so each sets
 * up its own display state. The last one checks error texts and needs no drawing.
 */
#include "kelvara/rendering/gpu/gpu_renderer.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <thread>

#include "kelvara/rendering/gpu/gpu_renderer_test_support.hpp"

namespace kelvara::rendering::gpu {
namespace gpu_renderer_test {

using namespace testing;

constexpr std::uint32_t w = picture_width;
constexpr std::uint32_t h = picture_height;
constexpr std::array<std::uint8_t, 4> orange{200, 120, 40, 255};

GpuRenderer made(const std::vector<MeshOutput>& meshes, std::uint32_t width = w, std::uint32_t height = h) {
  auto renderer = GpuRenderer::create(meshes, width, height);
  if (!renderer) ADD_FAILURE() << renderer.error().text();
  return std::move(*renderer);
}

// Records a failed frame and returns an empty picture. ADD_FAILURE is used because the fatal
// ASSERT macros work only in functions that return void, so the calling test carries on.
std::vector<std::uint8_t> drawn(GpuRenderer& renderer, const RenderCamera& camera) {
  auto picture = renderer.render_frame(camera);
  if (!picture) ADD_FAILURE() << picture.error().text();
  return picture.value_or(std::vector<std::uint8_t>{});
}

// Holds only for pictures of w x h; tests that draw other sizes call pixel_at with their own
// width.
Pixel centre(const std::vector<std::uint8_t>& picture) { return pixel_at(picture, w, w / 2, h / 2); }

MeshOutput front_wall(std::array<std::uint8_t, 4> texel, const Vec3& normal = {0, 0, 1}) {
  MeshOutput mesh = one_texel_mesh(texel);
  add_quad(mesh.opaque, wall(0.5F), normal);
  return mesh;
}

const Pixel sky_pixel{192, 232, 246, 255};

TEST(GpuRenderer, ClearsToTheSkyOrToTheGivenBackground) {
  GpuRenderer renderer = made({});
  // An empty mesh list brings no bounds for the camera to frame, so the test supplies a box.
  renderer.display().bounds_min = {-1, -1, -1};
  renderer.display().bounds_max = {1, 1, 1};
  const auto sky = drawn(renderer, front_camera());
  ASSERT_EQ(sky.size(), std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; y += 47) {
    for (std::uint32_t x = 0; x < w; x += 63) EXPECT_EQ(pixel_at(sky, w, x, y), sky_pixel);
  }
  // Black with alpha 0 must come back as four zero bytes a pixel, which shows that the
  // background's alpha reaches the picture and is not forced to opaque.
  const auto clear = drawn(renderer, front_camera(std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(std::ranges::all_of(clear, [](std::uint8_t byte) { return byte == 0; }));
}

TEST(GpuRenderer, LightsAFaceByTheAngleToTheLight) {
  // The length of (0.3, 1, 0.5), about 1.158; dividing by it makes the third normal a unit vector.
  const float root = std::sqrt(0.09F + 1.0F + 0.25F);
  // The wall itself stays the same in the three rounds. Only the stored normal changes, so a
  // difference in colour comes from the lighting and not from the geometry.
  for (const Vec3& normal : {Vec3{0, 0, 1}, Vec3{0, -1, 0}, Vec3{0.3F / root, 1.0F / root, 0.5F / root}}) {
    GpuRenderer renderer = made({front_wall(orange, normal)});
    const auto picture = drawn(renderer, front_camera());
    const Pixel expected = encoded(lit(orange, normal));
    EXPECT_TRUE(near_pixel(centre(picture), expected))
        << "normal (" << normal[0] << ", " << normal[1] << ", " << normal[2] << "): got " << centre(picture)[0] << ", "
        << centre(picture)[1] << ", " << centre(picture)[2] << ", expected " << expected[0] << ", " << expected[1]
        << ", " << expected[2];
  }
}

TEST(GpuRenderer, CullsTheBackOfAFace) {
  MeshOutput mesh = one_texel_mesh(orange);
  auto corners = wall(0.5F);
  // Reversed corners turn the winding clockwise as seen by the camera, so the face is a back face
  // and the sky shows through.
  std::ranges::reverse(corners);
  add_quad(mesh.opaque, corners, {0, 0, -1});
  GpuRenderer renderer = made({mesh});
  EXPECT_EQ(centre(drawn(renderer, front_camera())), sky_pixel);
}

// Two faces at y = 3.5: the top of the blocks in layer 3 and the bottom of those in layer 4.
TEST(GpuRenderer, SliceKeepsItsLayerAndDropsTheOnesAbove) {
  constexpr std::array<std::uint8_t, 4> white{255, 255, 255, 255};
  MeshOutput mesh = one_texel_mesh(white);
  // Blocks are centred on whole coordinates, so layer 3 reaches from 2.5 to 3.5 and layer 4 begins
  // where it ends. Both faces lie at that one height, and position alone cannot tell which layer a
  // face belongs to.
  const std::array<Vec3, 4> top{{{-50, 3.5F, 50}, {50, 3.5F, 50}, {50, 3.5F, -50}, {-50, 3.5F, -50}}};
  add_quad(mesh.opaque, top, {0, 1, 0}, {1, 0, 0, 1});
  // The same corners in reverse order, which makes the quad face down. Red is the top seen from
  // above and blue the bottom seen from below; culling hides the other one in each view.
  const std::array<Vec3, 4> bottom{top[3], top[2], top[1], top[0]};
  add_quad(mesh.opaque, bottom, {0, -1, 0}, {0, 0, 1, 1});
  const Pixel red = encoded({lighting({0, 1, 0}), 0, 0});
  const Pixel blue = encoded({0, 0, lighting({0, -1, 0})});
  struct Case {
    std::optional<std::int32_t> slice_layer;
    float pitch;  // positive looks down on the tops
    Pixel expected;
  };
  // Slicing at 3 keeps the red top of layer 3 but drops the blue bottom of layer 4, so the view
  // from below sees sky: the red face is there, yet turned away. Slicing at 2 drops the red top as
  // well.
  for (const auto& [layer, pitch, expected] : {Case{std::nullopt, 60, red}, Case{std::nullopt, -60, blue},
                                               Case{3, 60, red}, Case{3, -60, sky_pixel}, Case{2, 60, sky_pixel}}) {
    GpuRenderer renderer = made({mesh});
    renderer.display().bounds_min = {-1, 2.5F, -1};
    renderer.display().bounds_max = {1, 4.5F, 1};
    if (layer) renderer.display().slice = Slice{.layer = *layer, .axis = Axis::Y};
    RenderCamera camera = front_camera();
    camera.view.target = Vec3{0, 3.5F, 0};
    camera.view.pitch = pitch;
    const Pixel got = centre(drawn(renderer, camera));
    EXPECT_TRUE(near_pixel(got, expected)) << "layer " << layer.value_or(-1) << ", pitch " << pitch << ": got " << got[0]
                                           << ", " << got[1] << ", " << got[2];
  }
}

TEST(GpuRenderer, FocusHidesOrFadesWhatIsOutOfFocus) {
  const std::array<float, 4> background{0.2F, 0.3F, 0.4F, 1.0F};
  const auto colour = lit(orange, {0, 0, 1});
  // The fade pulls the lit colour 80% towards its grey, then 75% towards the background, on linear
  // values before encoding. For a lit colour of (0.5, 0.3, 0.1) the grey is 0.337; red becomes
  // 0.370, then 0.242 against a background red of 0.2.
  const float grey = colour[0] * 0.299F + colour[1] * 0.587F + colour[2] * 0.114F;
  std::array<float, 3> faded{};
  for (std::size_t c = 0; c < 3; ++c) {
    const float greyed = colour[c] + (grey - colour[c]) * 0.8F;
    faded[c] = greyed + (background[c] - greyed) * 0.75F;
  }
  const Pixel shown = encoded(colour);
  const Pixel back = encoded({background[0], background[1], background[2]});
  struct Case {
    std::uint8_t cell;  // the mask's one byte, for the cell the picture's centre shows
    std::uint8_t mode;
    Pixel expected;
  };
  // Byte 0 puts the cell out of focus: mode 2 shows the background and mode 1 the faded colour.
  // Byte 1 leaves the face as it is in both modes, and mode 0 ignores the mask.
  for (const auto& [cell, mode, expected] : {Case{0, 2, back}, Case{0, 1, encoded(faded)}, Case{1, 1, shown},
                                             Case{1, 2, shown}, Case{0, 0, shown}}) {
    GpuRenderer renderer = made({front_wall(orange)});
    const FocusMask mask{.mask = {cell}, .origin = {0, 0, 0}, .size = {1, 1, 1}};
    renderer.set_focus(&mask, mode);
    const Pixel got = centre(drawn(renderer, front_camera(background)));
    EXPECT_TRUE(near_pixel(got, expected)) << "byte " << int{cell} << ", mode " << int{mode} << ": got " << got[0]
                                           << ", " << got[1] << ", " << got[2];
  }
}

// The mask's one byte is 1, so the hidden centre can come only from its cell lying outside the
// box.
TEST(GpuRenderer, FocusOutsideTheMaskBoxCountsAsUnfocused) {
  GpuRenderer renderer = made({front_wall(orange)});
  // The centre shows cell (0, 0, 0); this box starts one cell to its right.
  const FocusMask mask{.mask = {1}, .origin = {1, 0, 0}, .size = {1, 1, 1}};
  renderer.set_focus(&mask, 2);
  EXPECT_EQ(centre(drawn(renderer, front_camera())), sky_pixel);
}

TEST(GpuRenderer, UnusableFocusMasksSwitchTheFocusOff) {
  GpuRenderer renderer = made({front_wall(orange)});
  const FocusMask usable{.mask = {1, 1}, .origin = {0, 0, 0}, .size = {2, 1, 1}};
  // One cell over the largest side, with the right number of bytes, so the side alone is at fault.
  const FocusMask too_wide{.mask = std::vector<std::uint8_t>(2049, 1), .origin = {}, .size = {2049, 1, 1}};
  // One byte for a box of two cells: the sizes disagree.
  const FocusMask short_mask{.mask = {1}, .origin = {}, .size = {2, 1, 1}};
  // Every side fits, but the box holds 2^27 + 2^22 bytes.
  const FocusMask too_many{.mask = std::vector<std::uint8_t>(std::size_t{2048} * 2048 * 33), .origin = {},
                           .size = {2048, 2048, 33}};
  for (const FocusMask* unusable : {&too_wide, &short_mask, &too_many, static_cast<const FocusMask*>(nullptr)}) {
    // Installs a usable mask again in each round. Otherwise the 0 expected below could be left
    // over from the round before instead of coming from the refusal.
    renderer.set_focus(&usable, 2);
    ASSERT_EQ(renderer.focus_mode(), 2);
    renderer.set_focus(unusable, 2);
    EXPECT_EQ(renderer.focus_mode(), 0) << (unusable == nullptr ? 0 : unusable->size[0]);
  }
  // Mode 0 switches off and keeps the last mask: mode 2 with it again shows the same picture.
  const FocusMask hide_all{.mask = {0}, .origin = {}, .size = {1, 1, 1}};
  renderer.set_focus(&hide_all, 2);
  renderer.set_focus(&hide_all, 0);
  EXPECT_EQ(renderer.focus_mode(), 0);
  // This mask would hide the centre if it still took effect, so a centre that is not sky shows
  // that mode 0 stops it.
  EXPECT_NE(centre(drawn(renderer, front_camera())), sky_pixel);
}

TEST(GpuRenderer, CutOffDecidesWhichTexelsSurvive) {
  struct Case {
    std::uint8_t alpha;
    bool cutout;  // in the cutout layer, else the opaque one
    bool drawn;
  };
  // Alpha 102 is 0.4 and 153 is 0.6, so the cutout layer's limit is pinned between the two. The
  // opaque layer keeps 0.4 and drops 0, which puts its own limit lower.
  for (const auto& [alpha, cutout, expect_drawn] :
       {Case{102, true, false}, Case{153, true, true}, Case{102, false, true}, Case{0, false, false}}) {
    const std::array<std::uint8_t, 4> texel{200, 120, 40, alpha};
    MeshOutput mesh = one_texel_mesh(texel);
    add_quad(cutout ? mesh.cutout : mesh.opaque, wall(0.5F), {0, 0, 1});
    GpuRenderer renderer = made({mesh});
    const Pixel got = centre(drawn(renderer, front_camera()));
    // Survivors are written fully opaque, their colour not weighed by alpha.
    const Pixel expected = expect_drawn ? encoded(lit(texel, {0, 0, 1})) : sky_pixel;
    EXPECT_TRUE(near_pixel(got, expected)) << "alpha " << int{alpha} << (cutout ? " cutout" : " opaque") << ": got "
                                           << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3];
  }
}

// The centre row crosses the face of cell (0, 0, 0) from one side of the box to the other.
std::vector<Pixel> centre_row(const std::vector<std::uint8_t>& picture) {
  std::vector<Pixel> row;
  for (std::uint32_t x = 0; x < w; ++x) row.push_back(pixel_at(picture, w, x, h / 2));
  return row;
}

TEST(GpuRenderer, SelectionWashesItsCellsAndBandsTheirEdges) {
  const std::array<float, 4> green{0, 1, 0, 1};
  const std::array<float, 4> red{1, 0, 0, 1};
  const std::array<float, 4> background{0, 0, 0, 1};
  GpuRenderer renderer = made({front_wall(orange)});
  renderer.display().selection = Selection{.colour = green, .first = {0, 0, 0}, .last = {0, 0, 0}};
  const auto row = centre_row(drawn(renderer, front_camera(background)));
  const Pixel band = encoded({0, 1, 0});
  const auto colour = lit(orange, {0, 0, 1});
  // The wash mixes 18% of the selection's colour into 82% of the lit one, in linear values. A lit
  // green of 0.4 becomes 0.4 x 0.82 + 0.18 = 0.508; red and blue merely shrink.
  const Pixel wash = encoded({colour[0] * 0.82F, colour[1] * 0.82F + 0.18F, colour[2] * 0.82F});
  EXPECT_TRUE(near_pixel(row[w / 2], wash));
  EXPECT_TRUE(near_pixel(row[0], encoded(colour))) << "outside the selection";
  // About two pixels of band at each side of the cell.
  const auto bands = std::ranges::count_if(row, [&](const Pixel& p) { return near_pixel(p, band, 0); });
  EXPECT_GE(bands, 3);
  EXPECT_LE(bands, 6);

  // A mark on the same cell draws its own band over the selection's, with a rim inside it.
  renderer.display().mark = Mark{.colour = red, .cell = {0, 0, 0}, .min = {-0.5F, -0.5F, -0.5F},
                                 .max = {0.5F, 0.5F, 0.5F}, .band = 2};
  const auto marked = centre_row(drawn(renderer, front_camera(background)));
  const Pixel outline = encoded({1, 0, 0});
  const Pixel rim = encoded({0, 0, 0});
  const auto outlines = std::ranges::count_if(marked, [&](const Pixel& p) { return near_pixel(p, outline, 0); });
  EXPECT_GE(outlines, 3);
  EXPECT_LE(outlines, 6);
  EXPECT_GE(std::ranges::count_if(marked, [&](const Pixel& p) { return near_pixel(p, rim, 0); }), 1);
  // The mark covers the same cell, so its outline and rim must leave none of the selection's pure
  // green visible in this row. The wash in the middle of the cell has to survive, as the next
  // check shows.
  EXPECT_EQ(std::ranges::count_if(marked, [&](const Pixel& p) { return near_pixel(p, band, 0); }), 0);
  EXPECT_TRUE(near_pixel(marked[w / 2], wash));
}

// A see-through model: a half-transparent square facing +z.
meshing::EntityModel see_through_model(std::array<std::uint8_t, 4> texel) {
  meshing::EntityModel model;
  model.mesh = one_texel_mesh(texel);
  add_quad(model.mesh.transparent, wall(0, 50), {0, 0, 1});
  model.center = {0, 0, 0};
  // Encloses the corners of the square, 50 x sqrt(2) or about 70.7 from its centre. Instances are
  // culled each frame, and a radius that is too small could drop one that is still in view.
  model.radius = 71;
  return model;
}

// Moves the model along z alone; a larger z is nearer to the front camera.
meshing::EntityInstance placed(std::size_t model, float z) {
  return meshing::EntityInstance{.transform = meshwright::mesher::entity::model::Mat4::translate(0, 0, z),
                                 .model = model, .billboard = std::nullopt};
}

TEST(GpuRenderer, DrawsInstancesOfAModelFarToNear) {
  using meshwright::mesher::entity::model::Mat4;
  meshing::EntityInstances entities;
  entities.models.push_back(see_through_model({255, 0, 0, 128}));
  // The near instance is turned away from the light, so the two differ in colour; it is listed
  // first, yet must be blended last.
  const float turn = -std::numbers::pi_v<float> / 3;
  meshing::EntityInstance near = placed(0, 0.75F);
  // The translation stands on the left, so the square turns about its own centre first and then
  // moves. Its centre therefore stays at z = 0.75 in the middle of the picture.
  near.transform = Mat4::translate(0, 0, 0.75F) * Mat4::rotate_y(turn);
  entities.instances = {near, placed(0, 0.25F)};
  auto renderer = GpuRenderer::with_entities({}, entities, w, h);
  ASSERT_TRUE(renderer) << renderer.error().text();
  renderer->display().bounds_min = {-1, -1, -1};
  renderer->display().bounds_max = {1, 1, 1};
  const Pixel got = centre(drawn(*renderer, front_camera(std::array<float, 4>{0, 0, 0, 1})));
  // The texel's alpha, about 0.502. Over black the far square leaves far_red x a; the near one
  // then adds near_red x a and scales what was there by 1 - a. The near red so weighs about 0.502
  // and the far red 0.25.
  const float a = 128.0F / 255.0F;
  const float far_red = lighting({0, 0, 1});
  const float near_red = lighting(Mat4::rotate_y(turn).direction({0, 0, 1}));
  // If both squares had the same red, either order would give the same sum and the comparison
  // below would prove nothing.
  ASSERT_GT(std::abs(far_red - near_red), 0.1F);
  EXPECT_TRUE(near_pixel(got, encoded({near_red * a + far_red * a * (1 - a), 0, 0}))) << got[0];
}

TEST(GpuRenderer, OnlyChunkNamingNoMeshStillDrawsEntities) {
  MeshOutput mesh = front_wall(orange);
  meshing::EntityInstances entities;
  meshing::EntityModel model;
  model.mesh = one_texel_mesh({0, 0, 255, 255});
  add_quad(model.mesh.opaque, wall(0, 0.25F), {0, 0, 1});
  // Just over the distance to the square's corners, 0.25 x sqrt(2) or about 0.354.
  model.radius = 0.36F;
  entities.models.push_back(std::move(model));
  // In front of the wall at z = 0.5 and much smaller than it, so the centre shows the entity and
  // the picture's corner the wall.
  entities.instances = {placed(0, 0.75F)};
  auto renderer = GpuRenderer::with_entities(std::vector<MeshOutput>{mesh}, entities, w, h);
  ASSERT_TRUE(renderer) << renderer.error().text();
  const Pixel blue = encoded({0, 0, lighting({0, 0, 1})});
  const auto both = drawn(*renderer, front_camera());
  EXPECT_TRUE(near_pixel(centre(both), blue));
  EXPECT_TRUE(near_pixel(pixel_at(both, w, 0, 0), encoded(lit(orange, {0, 0, 1}))));
  // One mesh was uploaded, so index 5 matches none. The wall disappears from the corner while the
  // entity stays at the centre.
  renderer->display().only_chunk = 5;
  const auto entities_only = drawn(*renderer, front_camera());
  EXPECT_TRUE(near_pixel(centre(entities_only), blue));
  EXPECT_EQ(pixel_at(entities_only, w, 0, 0), sky_pixel);
}

TEST(GpuRenderer, ReadsBackRowsTopToBottomWithoutPadding) {
  // The upper half of the picture shows the face, the lower half the sky.
  MeshOutput mesh = one_texel_mesh(orange);
  add_quad(mesh.opaque, {{{-50, 0, 0.5F}, {50, 0, 0.5F}, {50, 50, 0.5F}, {-50, 50, 0.5F}}}, {0, 0, 1});
  const Pixel face = encoded(lit(orange, {0, 0, 1}));
  // Rows take 256 bytes at width 64 and 260 at width 65. An alignment that happens to suit the
  // first can add padding to the second, which would lengthen the picture or shift its later rows.
  for (const auto& [width, height] : {std::pair{64U, 48U}, std::pair{65U, 48U}, std::pair{1U, 1U}}) {
    GpuRenderer renderer = made({mesh}, width, height);
    const auto picture = drawn(renderer, front_camera());
    ASSERT_EQ(picture.size(), std::size_t{width} * height * 4);
    // A single pixel has no upper and lower half; for that size the byte count is the whole check.
    if (height == 1) continue;
    for (std::uint32_t y = 0; y < height; ++y) {
      const Pixel first = pixel_at(picture, width, 0, y);
      for (std::uint32_t x = 1; x < width; ++x) ASSERT_EQ(pixel_at(picture, width, x, y), first) << width << " " << y;
      // At height 48, rows 0 to 22 must show the face and rows 25 to 47 the sky. Rows 23 and 24
      // lie at the edge, so their colour is left open, though each must still be uniform.
      if (y < height / 2 - 1) {
        EXPECT_TRUE(near_pixel(first, face)) << "row " << y;
      } else if (y > height / 2) {
        EXPECT_EQ(first, sky_pixel) << "row " << y;
      }
    }
  }
}

TEST(GpuRenderer, TransparentLayersBlendFarToNearWithinAMesh) {
  // Two half-transparent walls in one layer, the near one stored first.
  MeshOutput mesh = one_texel_mesh({255, 255, 255, 128});
  add_quad(mesh.transparent, wall(0.75F), {0, 0, 1}, {0, 0, 1, 1});
  add_quad(mesh.transparent, wall(0.25F), {0, 0, 1}, {1, 0, 0, 1});
  GpuRenderer renderer = made({mesh});
  const Pixel got = centre(drawn(renderer, front_camera(std::array<float, 4>{0, 0, 0, 1})));
  const float a = 128.0F / 255.0F;
  const float l = lighting({0, 0, 1});
  // The far red wall goes down first and is weakened by the near one: red ends at l x a x (1 - a)
  // and blue at l x a, about 0.25 and 0.502 of the light. Blending in stored order would swap the
  // two.
  EXPECT_TRUE(near_pixel(got, encoded({l * a * (1 - a), 0, l * a}))) << got[0] << ", " << got[2];
}

TEST(GpuRenderer, ReleasingEmptiesTheMeshesAndDrawsTheSamePicture) {
  // A see-through layer too: its far-to-near order is taken before its arrays go.
  MeshOutput mesh = front_wall(orange);
  add_quad(mesh.transparent, wall(0.75F), {0, 0, 1}, {0, 0, 1, 0.5F});
  // A copy, so that `mesh` keeps its bounds for the comparison after the vector's arrays have been
  // emptied.
  std::vector<MeshOutput> meshes{mesh};
  // Has to be made before the releasing call, which takes the vertex data out of `meshes`.
  GpuRenderer copied = made(meshes);
  auto released = GpuRenderer::releasing(meshes, {}, w, h);
  ASSERT_TRUE(released) << released.error().text();
  for (const auto* layer : {&meshes[0].opaque, &meshes[0].transparent}) {
    // Capacity is checked instead of size, because a vector that was merely cleared is empty but
    // still holds its memory.
    EXPECT_EQ(layer->positions.capacity() + layer->normals.capacity() + layer->uvs.capacity() +
                  layer->colors.capacity() + layer->indices.capacity(),
              0U);
  }
  EXPECT_EQ(meshes[0].atlas.data.capacity(), 0U);
  EXPECT_EQ(meshes[0].bounds.max, mesh.bounds.max);
  EXPECT_EQ(drawn(*released, front_camera()), drawn(copied, front_camera()));
}

TEST(GpuRenderer, LayersBeyondSixtyFiveThousandVerticesDrawWhole) {
  // 17,000 specks behind the wall put the wall's own vertices past 65,536: it must still fill
  // the picture, drawn from its own vertices.
  MeshOutput mesh = one_texel_mesh(orange);
  // At four vertices each, the specks take numbers 0 to 67,999, so the wall uses 68,000 to 68,003.
  // Cut to 16 bits, 68,000 would become 2,464, a speck's vertex, and the wall would be missing
  // from the picture.
  for (int i = 0; i < 17'000; ++i) add_quad(mesh.opaque, wall(-0.9F, 0.001F), {0, 0, 1});
  add_quad(mesh.opaque, wall(0.5F), {0, 0, 1});
  GpuRenderer many = made({mesh});
  GpuRenderer one = made({front_wall(orange)});
  EXPECT_EQ(drawn(many, front_camera()), drawn(one, front_camera()));
}

TEST(GpuRenderer, ResizeKeepsTheMeshesAndDrawsAsAFreshRendererOfThatSize) {
  const std::vector<MeshOutput> meshes{front_wall(orange)};
  GpuRenderer renderer = made(meshes);
  // Set once before the loop: the slice belongs to the display state and must outlast each resize.
  renderer.display().slice = Slice{.layer = 0, .axis = Axis::Y};
  // Goes through an odd size and the smallest one, then back to the starting size, always with the
  // same renderer. Each picture must match that of a renderer newly made at that size.
  for (const auto& [width, height] : {std::pair{65U, 31U}, std::pair{1U, 1U}, std::pair{w, h}}) {
    ASSERT_TRUE(renderer.resize(width, height)) << width << " x " << height;
    EXPECT_EQ(renderer.width(), width);
    EXPECT_EQ(renderer.height(), height);
    GpuRenderer fresh = made(meshes, width, height);
    fresh.display().slice = renderer.display().slice;
    EXPECT_EQ(drawn(renderer, front_camera()), drawn(fresh, front_camera())) << width << " x " << height;
  }
  // A size the device cannot draw is refused and the renderer keeps its targets.
  auto largest = largest_picture_side();
  ASSERT_TRUE(largest);
  EXPECT_FALSE(renderer.resize(*largest + 1, 1));
  EXPECT_FALSE(renderer.resize(0, 4));
  EXPECT_EQ(drawn(renderer, front_camera()).size(), std::size_t{w} * h * 4);
}

TEST(GpuRenderer, PicturesBeyondTheDeviceLimitFail) {
  auto largest = largest_picture_side();
  ASSERT_TRUE(largest);
  // Each side goes over the limit by itself, so a check of the width alone would not pass. The
  // last pair covers a side of zero.
  for (const auto& [width, height] : {std::pair{*largest + 1, 1U}, std::pair{1U, *largest + 1}, std::pair{0U, 4U}}) {
    auto renderer = GpuRenderer::create({}, width, height);
    ASSERT_FALSE(renderer) << width << " x " << height;
    EXPECT_EQ(renderer.error().kind, RenderError::Kind::RenderFailed);
    EXPECT_TRUE(renderer.error().text().starts_with("Render failed: ")) << renderer.error().text();
  }
}

TEST(GpuRenderer, RefusesMeshesWhoseIndicesPassTheirVertices) {
  MeshOutput mesh = front_wall(orange);
  // The wall has four vertices, numbered 0 to 3, so 4 is the first index past the end.
  mesh.opaque.indices.back() = 4;
  auto renderer = GpuRenderer::create(std::vector<MeshOutput>{mesh}, w, h);
  ASSERT_FALSE(renderer);
  EXPECT_EQ(renderer.error().kind, RenderError::Kind::RenderFailed);
}

TEST(GpuRenderer, RenderersOnFourThreadsDrawAtOnce) {
  const std::vector<MeshOutput> meshes{front_wall(orange)};
  // Sized before the threads start, because each thread holds a reference to its own element and a
  // growing vector would move them. No two threads write the same element, so no lock is needed.
  std::vector<std::vector<std::uint8_t>> pictures(4);
  {
    // The block around this vector ends its life before the pictures are read: a jthread joins
    // when it is destroyed.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      threads.emplace_back([&meshes, &picture = pictures[i]] {
        // The renderer is made, used and dropped within one thread, as its GL context demands. If
        // creation fails, the picture stays empty and the comparison at the end reports it.
        auto renderer = GpuRenderer::create(meshes, w, h);
        if (!renderer) return;
        for (int frame = 0; frame < 3; ++frame) {
          // Each good frame replaces the one before, so the picture compared is the last that
          // succeeded.
          if (auto drawn = renderer->render_frame(front_camera())) picture = std::move(*drawn);
        }
      });
    }
  }
  GpuRenderer alone = made(meshes);
  const auto expected = drawn(alone, front_camera());
  for (const auto& picture : pictures) EXPECT_EQ(picture, expected);
}

TEST(RenderError, TextsNameTheFailure) {
  EXPECT_EQ(RenderError::no_adapter().text(),
            "No GPU adapter found. Neither hardware nor software rendering is available.");
  EXPECT_EQ(RenderError::device_creation("no context").text(), "Failed to create GPU device: no context");
  // The detail has a prefix of its own; text() puts "Render failed: " in front and leaves the rest
  // as it was.
  EXPECT_EQ(RenderError::render_failed("Failed to map buffer: lost").text(), "Render failed: Failed to map buffer: lost");
}

}  // namespace gpu_renderer_test
}  // namespace kelvara::rendering::gpu
