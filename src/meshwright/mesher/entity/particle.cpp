/*
 * Finds the particle sprites a block shows, builds quads for them and makes their animated
 * textures. detect_particle_source maps a block id and its properties to sprites with centres and
 * sizes, and generate_particle_geometry crosses two double-sided quads at each centre. Separately,
 * particle_anim_def turns a sprite name into the recipe for a sheet, which
 * build_particle_sprite_sheet stacks from the pack's textures. The sprite name links the two
 * paths, so renaming one in detection needs the same change in particle_anim_def.
 */
#include "meshwright/mesher/entity/particle.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace meshwright::mesher::entity::particle {
namespace {

using model::Vec3;

// Definitions hold spans over these arrays, so the arrays need static storage; their order is the
// order of frames in the sheet.
constexpr std::array<std::string_view, 8> kSmokeFrames = {
    "particle/generic_0", "particle/generic_1", "particle/generic_2", "particle/generic_3",
    "particle/generic_4", "particle/generic_5", "particle/generic_6", "particle/generic_7"};
constexpr std::array<std::string_view, 12> kBigSmokeFrames = {
    "particle/big_smoke_0", "particle/big_smoke_1", "particle/big_smoke_2",  "particle/big_smoke_3",
    "particle/big_smoke_4", "particle/big_smoke_5", "particle/big_smoke_6",  "particle/big_smoke_7",
    "particle/big_smoke_8", "particle/big_smoke_9", "particle/big_smoke_10", "particle/big_smoke_11"};
constexpr std::array<std::string_view, 8> kGlitterFrames = {
    "particle/glitter_0", "particle/glitter_1", "particle/glitter_2", "particle/glitter_3",
    "particle/glitter_4", "particle/glitter_5", "particle/glitter_6", "particle/glitter_7"};

// The view does not own its text, so use it only while the block is alive.
std::optional<std::string_view> property(const types::InputBlock& block, const std::string& name) {
  auto found = block.properties.find(name);
  if (found == block.properties.end()) return std::nullopt;
  return found->second;
}

// A missing property compares unequal to "true", so such a block counts as unlit.
bool lit(const types::InputBlock& block) { return property(block, "lit") == "true"; }

std::vector<Vec3> candle_flames(const types::InputBlock& block) {
  std::uint8_t count = 1;
  if (auto text = property(block, "candles")) {
    // The end check is for text such as "3x", where from_chars stores 3 and stops early. Text that
    // does not parse, or 300, which overflows the 8-bit count, also leaves one candle.
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), count);
    if (error != std::errc{} || end != text->data() + text->size()) count = 1;
  }
  switch (count) {
    case 2: return {{0.375f, 0.44f, 0.5f}, {0.625f, 0.5f, 0.5f}};
    case 3: return {{0.5f, 0.5f, 0.375f}, {0.375f, 0.44f, 0.625f}, {0.6875f, 0.44f, 0.5625f}};
    case 4: return {{0.375f, 0.44f, 0.375f}, {0.625f, 0.5f, 0.375f}, {0.375f, 0.5f, 0.625f}, {0.625f, 0.44f, 0.625f}};
    default: return {{0.5f, 0.5f, 0.5f}};
  }
}

}  // namespace

// The flame sits towards the wall, opposite to the facing: north puts it at z = 0.73. No facing
// counts as north, while an unknown one gives the middle in x and z.
Vec3 wall_torch_center(const types::InputBlock& block) {
  const std::string_view facing = property(block, "facing").value_or("north");
  if (facing == "north") return {0.5f, 0.7f, 0.73f};
  if (facing == "south") return {0.5f, 0.7f, 0.27f};
  if (facing == "east") return {0.27f, 0.7f, 0.5f};
  if (facing == "west") return {0.73f, 0.7f, 0.5f};
  return {0.5f, 0.7f, 0.5f};
}

// The tip lies on the side the rod faces, 0.05 from the block's boundary. A missing or unknown
// facing gives the upward tip.
Vec3 end_rod_tip(const types::InputBlock& block) {
  const std::string_view facing = property(block, "facing").value_or("up");
  if (facing == "north") return {0.5f, 0.5f, 0.05f};
  if (facing == "south") return {0.5f, 0.5f, 0.95f};
  if (facing == "east") return {0.95f, 0.5f, 0.5f};
  if (facing == "west") return {0.05f, 0.5f, 0.5f};
  if (facing == "down") return {0.5f, 0.05f, 0.5f};
  return {0.5f, 0.95f, 0.5f};
}

// The flame sits 0.02 inside the front face; north and unknown values share the last line.
Vec3 furnace_front_center(std::string_view facing) {
  if (facing == "south") return {0.5f, 0.4f, 0.98f};
  if (facing == "east") return {0.98f, 0.4f, 0.5f};
  if (facing == "west") return {0.02f, 0.4f, 0.5f};
  return {0.5f, 0.4f, 0.02f};
}

// Ids are compared without a namespace. Torches, lanterns and end rods need no property to show,
// while campfires, candles and furnaces must be lit.
std::optional<std::vector<ParticleQuad>> detect_particle_source(const types::InputBlock& block) {
  const std::string_view id = block.block_id();
  constexpr std::string_view flame = "particle/flame", soul = "particle/soul_fire_flame";
  constexpr Vec3 torch{0.5f, 0.7f, 0.5f}, lantern{0.5f, 0.4f, 0.5f};
  if (id == "torch") return std::vector<ParticleQuad>{{std::string(flame), torch, 0.12f}};
  if (id == "soul_torch") return std::vector<ParticleQuad>{{std::string(soul), torch, 0.12f}};
  if (id == "wall_torch") return std::vector<ParticleQuad>{{std::string(flame), wall_torch_center(block), 0.12f}};
  if (id == "soul_wall_torch") return std::vector<ParticleQuad>{{std::string(soul), wall_torch_center(block), 0.12f}};
  if (id == "lantern") return std::vector<ParticleQuad>{{std::string(flame), lantern, 0.08f}};
  if (id == "soul_lantern") return std::vector<ParticleQuad>{{std::string(soul), lantern, 0.08f}};
  if (id == "end_rod") return std::vector<ParticleQuad>{{"particle/glitter_0", end_rod_tip(block), 0.06f}};
  // The three sprites shrink as they rise, the upper two above the block's top at y = 1.
  if ((id == "campfire" || id == "soul_campfire") && lit(block))
    return std::vector<ParticleQuad>{{"particle/big_smoke_0", {0.5f, 0.8f, 0.5f}, 0.15f},
                                     {"particle/big_smoke_0", {0.5f, 1.1f, 0.5f}, 0.12f},
                                     {"particle/big_smoke_0", {0.5f, 1.4f, 0.5f}, 0.1f}};
  // The suffix takes in names such as "red_candle" but not "candle_cake".
  if ((id == "candle" || id.ends_with("_candle")) && lit(block)) {
    std::vector<ParticleQuad> out;
    for (const Vec3& centre : candle_flames(block)) out.push_back({std::string(flame), centre, 0.06f});
    return out;
  }
  if ((id == "furnace" || id == "blast_furnace" || id == "smoker") && lit(block))
    return std::vector<ParticleQuad>{
        {std::string(flame), furnace_front_center(property(block, "facing").value_or("north")), 0.08f},
        {"particle/generic_0", {0.5f, 1.05f, 0.5f}, 0.1f}};
  return std::nullopt;
}

// Smoke and glitter are keyed by their first frame, the name detection gives. Flicker recipes
// leave the frame list empty and name a source; the others do the reverse.
std::optional<AnimationDefinition> particle_anim_def(std::string_view sprite) {
  if (sprite == "particle/flame") return AnimationDefinition{"_particle/flame", {}, "particle/flame", 2, true};
  if (sprite == "particle/soul_fire_flame")
    return AnimationDefinition{"_particle/soul_fire_flame", {}, "particle/soul_fire_flame", 2, true};
  if (sprite == "particle/generic_0") return AnimationDefinition{"_particle/smoke", kSmokeFrames, "", 3, false};
  if (sprite == "particle/big_smoke_0")
    return AnimationDefinition{"_particle/big_smoke", kBigSmokeFrames, "", 3, false};
  if (sprite == "particle/glitter_0") return AnimationDefinition{"_particle/glitter", kGlitterFrames, "", 2, false};
  return std::nullopt;
}

std::optional<resource_pack::TextureData> build_particle_sprite_sheet(const resource_pack::ResourcePack& pack,
                                                                      const AnimationDefinition& definition) {
  std::vector<resource_pack::TextureData> frames;
  if (definition.flicker) {
    const auto* source = pack.get_texture(definition.source);
    if (!source) return std::nullopt;
    const resource_pack::TextureData first = source->first_frame();
    for (float factor : flicker_factors) {
      // Copying the unscaled first frame each time keeps the factors from building up.
      resource_pack::TextureData frame = first;
      // Every fourth byte is alpha and keeps its value; a colour byte of 200 at 0.88 becomes 176.
      // The cap guards the 8-bit cast should a factor exceed 1.
      for (std::size_t i = 0; i < frame.pixels.size(); ++i)
        if (i % 4 != 3)
          frame.pixels[i] =
              static_cast<std::uint8_t>(std::min(255.0f, std::round(static_cast<float>(frame.pixels[i]) * factor)));
      frames.push_back(std::move(frame));
    }
  } else {
    for (std::string_view name : definition.frames) {
      const auto* texture = pack.get_texture(name);
      if (!texture) return std::nullopt;
      frames.push_back(texture->first_frame());
    }
  }
  if (frames.empty()) return std::nullopt;
  const std::uint32_t width = frames.front().width, height = frames.front().height;
  // At four bytes per pixel a 16 by 16 frame takes 1024, and eight of them make a sheet 16 wide
  // and 128 high.
  const std::size_t frame_bytes = std::size_t{width} * height * 4;
  // The first frame stands in for frames that do not fit, so it must hold its full byte count, or
  // the copy below would run past its end.
  if (frame_bytes == 0 || frames.front().pixels.size() < frame_bytes) return std::nullopt;
  std::vector<std::uint8_t> pixels;
  pixels.reserve(frame_bytes * frames.size());
  for (const auto& frame : frames) {
    // A frame of another size, or short of its bytes, repeats the first.
    const bool fits = frame.width == width && frame.height == height && frame.pixels.size() >= frame_bytes;
    const auto& chosen = fits ? frame.pixels : frames.front().pixels;
    pixels.insert(pixels.end(), chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(frame_bytes));
  }
  // Width and height here are those of one frame, while the texture itself is as high as the whole
  // stack.
  resource_pack::AnimationMeta animation{.width = width, .height = height, .frametime = definition.frame_time};
  return resource_pack::TextureData::make(width, height * static_cast<std::uint32_t>(frames.size()), std::move(pixels),
                                          std::move(animation));
}

// The first two corners take the bottom of the picture and the last two the top; the normal comes
// from the edges that leave p[0].
void emit_double_sided_quad(const std::array<Vec3, 4>& p, const std::string& texture, model::EntityGeometry& out) {
  const Vec3 a{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
  const Vec3 b{p[3][0] - p[0][0], p[3][1] - p[0][1], p[3][2] - p[0][2]};
  Vec3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  // The floor keeps a collapsed quad from dividing by zero. At half size 0.06 the cross product is
  // about 0.02 long, well above it.
  const float length = std::max(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 0.001f);
  for (float& c : n) c /= length;
  static constexpr std::array<std::array<float, 2>, 4> uvs{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
  // Each side needs its own vertices because the normals are opposite; the second pass also
  // reverses the triangles.
  for (int side = 0; side < 2; ++side) {
    const float sign = side == 0 ? 1.0f : -1.0f;
    auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (std::size_t i = 0; i < 4; ++i) {
      geometry::Vertex vertex;
      vertex.position = p[i];
      vertex.normal = {n[0] * sign, n[1] * sign, n[2] * sign};
      vertex.uv = uvs[i];
      out.vertices.push_back(vertex);
    }
    if (side == 0)
      out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
      out.indices.insert(out.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    out.faces.push_back({texture, true});
  }
}

// Each sprite adds 16 vertices, 24 indices and 4 faces; an empty span gives empty geometry.
model::EntityGeometry generate_particle_geometry(std::span<const ParticleQuad> quads) {
  model::EntityGeometry out;
  for (const auto& quad : quads) {
    const auto [x, y, z] = quad.centre;
    const float e = quad.half_size;
    // This quad runs along one horizontal diagonal and the next along the other. At e = 0.12 each
    // is 0.24 high and about 0.34 wide.
    emit_double_sided_quad(
        {{{x - e, y - e, z - e}, {x + e, y - e, z + e}, {x + e, y + e, z + e}, {x - e, y + e, z - e}}}, quad.sprite,
        out);
    emit_double_sided_quad(
        {{{x + e, y - e, z - e}, {x - e, y - e, z + e}, {x - e, y + e, z + e}, {x + e, y + e, z - e}}}, quad.sprite,
        out);
  }
  return out;
}

}  // namespace meshwright::mesher::entity::particle
