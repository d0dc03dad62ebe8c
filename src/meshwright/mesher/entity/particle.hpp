// Still particle sprites of blocks known by their flames, smoke and glitter (torches, lanterns,
// lit campfires, candles and furnaces, end rods): where each sprite sits, the crossed
// double-sided quads that show it, and the animated sheets that make flames flicker and smoke
// roll when the mesh is shown with texture animation.
//
//   if (auto sources = particle::detect_particle_source(block))
//     auto quads = particle::generate_particle_geometry(*sources);   // faces named by sprite
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "meshwright/mesher/entity/model.hpp"
#include "meshwright/resource_pack/resource_pack.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher::entity::particle {

struct ParticleQuad {
  std::string sprite;
  model::Vec3 centre{};  // block units within the block
  float half_size = 0;
  bool operator==(const ParticleQuad&) const = default;
};

// How a sprite's animated sheet is made: from a list of frames, or by flickering one texture.
struct AnimationDefinition {
  std::string_view sheet;
  std::span<const std::string_view> frames;
  std::string_view source;  // flickered when `flicker`
  std::uint32_t frame_time = 1;
  bool flicker = false;
};

inline constexpr std::array<float, 8> flicker_factors = {1.0f, 0.88f, 1.0f, 0.92f, 0.85f, 1.0f, 0.9f, 0.95f};

// None for a block that shows no particles.
std::optional<std::vector<ParticleQuad>> detect_particle_source(const types::InputBlock& block);
model::Vec3 wall_torch_center(const types::InputBlock& block);
model::Vec3 end_rod_tip(const types::InputBlock& block);
model::Vec3 furnace_front_center(std::string_view facing);

std::optional<AnimationDefinition> particle_anim_def(std::string_view sprite);
// None when a texture the sheet is made from is missing.
std::optional<resource_pack::TextureData> build_particle_sprite_sheet(const resource_pack::ResourcePack& pack,
                                                                      const AnimationDefinition& definition);

// Two crossed quads per sprite, each seen from both sides; faces carry the sprite's name.
model::EntityGeometry generate_particle_geometry(std::span<const ParticleQuad> quads);
void emit_double_sided_quad(const std::array<model::Vec3, 4>& corners, const std::string& texture,
                            model::EntityGeometry& out);

}  // namespace meshwright::mesher::entity::particle
