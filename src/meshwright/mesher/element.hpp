// The mesh builder: the accumulator of one chunk of blocks (or of a whole meshing run). Blocks go
// in through `add_block`; each is resolved to its models (cached per block state), and every face
// of every model element becomes a textured quad unless the face culler hides it. A block whose
// models cannot be resolved is drawn as a "block/missing" cube, with a warning on standard error.
//
//   MeshBuilder builder(mesher, &culler);
//   for (auto& [position, block] : chunk) builder.add_block(position, *block);
//   PartialMesh part = std::move(builder).into_partial();
//
// One builder belongs to one thread; the mesher and the culler it borrows are shared read-only.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "meshwright/error.hpp"
#include "meshwright/mesher/config.hpp"
#include "meshwright/mesher/entity/bindings.hpp"
#include "meshwright/mesher/entity/model.hpp"
#include "meshwright/mesher/entity/sign_text.hpp"
#include "meshwright/mesher/face_culler.hpp"
#include "meshwright/mesher/geometry.hpp"
#include "meshwright/mesher/greedy.hpp"
#include "meshwright/mesher/lighting.hpp"
#include "meshwright/mesher/liquid.hpp"
#include "meshwright/resolver/resolver.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher::element {

struct FaceTextureMapping {
  std::string texture{};
  std::size_t index_start = 0;
  std::uint32_t vertex_start = 0;
  bool blended = false;  // may need alpha blending
};

struct GreedyFaceMapping {
  std::string texture{};
  std::size_t index_start = 0;
  std::uint32_t vertex_start = 0;
  std::array<std::uint8_t, 4> ao{3, 3, 3, 3};
  bool translucent = false;
};

struct PartialMesh {
  geometry::Mesh mesh;
  std::vector<FaceTextureMapping> face_textures;
  std::vector<GreedyFaceMapping> greedy_faces;
  std::set<std::string> used_textures;
  std::unordered_map<std::string, resource_pack::TextureData> dynamic_textures;
  std::unordered_map<std::string, std::string> stand_ins;
};

struct ChunkFaces;

// Face statistics of the whole process, reported by the driver when MESHER_STATS is set.
inline std::atomic<std::uint64_t> STAT_TOTAL_FACES{0};
inline std::atomic<std::uint64_t> STAT_CUBE_FACES{0};
inline std::atomic<std::uint64_t> STAT_CUBE_LIT_FACES{0};
// Whether MESHER_STATS is set; read once per process.
bool stats_enabled();

using ModelList = std::shared_ptr<const std::vector<resolver::ResolvedModel>>;

// "name" or "name|key=value,..." with the keys sorted.
std::string block_cache_key(const types::InputBlock& block);
// One full cube of "#missing" faces that cull against their own side.
ModelList placeholder_models();

// Whether some pixel of the texture is neither clear nor opaque; false without a texture.
bool partially_transparent(const resource_pack::TextureData* texture);

// Sorts quads into the three layers by their blend flag, vertex alpha and texture, and maps their
// texture coordinates into the atlas.
void split_faces_into(const geometry::Mesh& mesh, const std::vector<FaceTextureMapping>& faces,
                      const atlas::builder::TextureAtlas& atlas, const resource_pack::ResourcePack& pack,
                      mesh_output::MeshLayer& opaque, mesh_output::MeshLayer& cutout,
                      mesh_output::MeshLayer& transparent);

// Appends the six indices of the quad at `face` re-based to its four vertices copied to `base`:
// an index naming one of the quad's first three vertices keeps its place, any other is the fourth.
void append_rebased_quad(const geometry::Mesh& mesh, std::size_t index_start, std::uint32_t vertex_start,
                         std::uint32_t base, std::vector<std::uint32_t>& out);

using GreedyMaterialMap = std::map<std::pair<std::string, std::array<std::uint8_t, 4>>, std::array<geometry::Mesh, 2>>;
// Gathers greedy quads by (texture, corner levels), translucent ones into the second mesh.
void accumulate_greedy_materials(const geometry::Mesh& mesh, const std::vector<GreedyFaceMapping>& faces,
                                 GreedyMaterialMap& materials);
std::vector<GreedyMaterial> finalize_greedy_materials(GreedyMaterialMap materials,
                                                      const resource_pack::ResourcePack& pack, float ao_strength);
// The tile darkened towards its corners by the four levels (corner 0 top-left, clockwise), as PNG.
Result<std::vector<std::uint8_t>> bake_ao_into_tile(const std::vector<std::uint8_t>& pixels, std::uint32_t width,
                                                    std::uint32_t height, const std::array<std::uint8_t, 4>& levels,
                                                    float strength);

// The renderer's description of one animated texture whose tile lies at `region`.
AnimatedTextureExport export_animated(const resource_pack::TextureData& texture, std::vector<std::uint8_t> png,
                                      const atlas::builder::AtlasRegion& region,
                                      const atlas::builder::TextureAtlas& atlas);

// The sprite cell (0 to 10) of an experience orb of that "value"; 0 when absent or no number.
std::size_t experience_orb_cell(const std::optional<std::string>& value);
// Carried blocks (a minecart's chest, a block display's block) nest at most this deep.
inline constexpr int max_carried_depth = 8;
// Darkens a block entity by the light of the cell above it, unless it is a light source.
void light_block_entity(const lighting::LightMap* light, types::BlockPosition position,
                        std::span<geometry::Vertex> vertices);
// The flat quad of a row with a "sprite", in block-local units.
std::optional<entity::model::EntityGeometry> sprite_geometry(const entity::bindings::Bound& bound);

class MeshBuilder {
 public:
  explicit MeshBuilder(const Mesher& mesher, const face_culler::FaceCuller* culler = nullptr,
                       const lighting::LightMap* light = nullptr, const liquid::FluidMap* fluid_blocks = nullptr);

  // Adds the block's geometry, then pushes apart its own quads that share a plane and overlap,
  // so that they do not flicker.
  Result<void> add_block(types::BlockPosition position, const types::InputBlock& block);
  Result<void> add_block_geometry(types::BlockPosition position, const types::InputBlock& block);
  PartialMesh into_partial() &&;
  Result<void> add_liquid(types::BlockPosition position, const liquid::FluidState& state);
  // The sink of entity geometry: block-local vertices shifted to the block's place.
  void add_item_geometry(types::BlockPosition position, entity::model::EntityGeometry geometry);
  // Draws a block entity or entity by its bindings-table row, with what it carries and who
  // rides it.
  Result<void> add_bound(types::BlockPosition position, const types::InputBlock& block,
                         const entity::bindings::Bound& bound);
  // Draws the row with its composed picture (banner, pot sides, villager, player skin), kept in
  // `dynamic_textures` under a name made of what it is composed from; the row's own texture
  // when nothing composes. `key` tells apart pictures of one place (a player's own skin).
  std::optional<entity::model::EntityGeometry> bound_geometry(const types::InputBlock& block,
                                                              const entity::bindings::Bound& bound,
                                                              const std::string& key);
  // Merges the collected full-cube faces and appends them as quads after the ordinary ones.
  void emit_greedy_quads();

  // The finish: the atlas of every used texture, then the faces split into the output layers.
  // Composed textures are left out of a full atlas before anything else.
  Result<atlas::builder::TextureAtlas> build_atlas(std::optional<atlas::builder::TextureAtlas> ready) const;
  std::vector<AnimatedTextureExport> collect_dynamic_animated(const atlas::builder::TextureAtlas& atlas) const;
  Result<MesherOutput> build(std::optional<atlas::builder::TextureAtlas> ready) &&;
  // A chunked run: the main builder first takes every chunk's texture names, then splits each
  // chunk's faces on its own and merges the layers in chunk order.
  void merge_metadata_only(const std::vector<PartialMesh>& partials);
  Result<MesherOutput> build_from_partials(std::vector<PartialMesh> partials,
                                           std::optional<atlas::builder::TextureAtlas> ready) &&;
  // The same for a run without greedy faces, from the chunks' faces as `ChunkFaces` keeps them.
  Result<MesherOutput> build_from_chunks(std::vector<ChunkFaces> chunks,
                                         std::optional<atlas::builder::TextureAtlas> ready) &&;

  geometry::Mesh mesh;
  std::vector<FaceTextureMapping> face_textures;
  std::vector<GreedyFaceMapping> greedy_faces;
  std::set<std::string> used_textures;
  std::unordered_map<std::string, resource_pack::TextureData> dynamic_textures;
  // The pack texture a composed one is drawn with when the atlas has no room for it (the plain
  // sign, the default skin); a composed texture without one is then left out.
  std::unordered_map<std::string, std::string> stand_ins;

 private:
  void emit_model(types::BlockPosition position, const types::InputBlock& block,
                  const resolver::ResolvedModel& resolved);
  void separate_coplanar_faces(std::size_t first);
  void add_particles(types::BlockPosition position, const types::InputBlock& block);
  void add_text_display(types::BlockPosition position, const entity::bindings::Bound& bound);
  // The composed picture of a sign's lines, or none for a sign without any.
  std::optional<std::string> sign_texture(const types::InputBlock& block, const entity::bindings::Bound& bound,
                                          entity::sign_text::SignKind kind);
  Result<void> add_carried_block(types::BlockPosition position, const entity::bindings::Bound& bound);
  void add_rider_on(types::BlockPosition position, const types::InputBlock& vehicle,
                    const entity::bindings::Bound& vehicle_bound, std::string_view rider);
  Result<atlas::builder::TextureAtlas> finish_atlas(atlas::builder::AtlasBuilder builder) const;
  using LeftOut = std::unordered_map<std::string, const std::string*>;
  // The composed textures the atlas left out, each to the stand-in its faces show instead, or to
  // none when its faces are dropped.
  LeftOut left_out_of(const atlas::builder::TextureAtlas& atlas) const;
  static void draw_left_out_plain(std::vector<FaceTextureMapping>& faces, const LeftOut& left_out);
  // A block a binding draws gets no placeholder when its models do not resolve.
  ModelList models_for(const types::InputBlock& block, bool bound = false);
  bool known(const types::InputBlock& block);

  const Mesher* mesher_;
  const resource_pack::ResourcePack* pack_;
  const face_culler::FaceCuller* culler_;
  const lighting::LightMap* light_;
  const liquid::FluidMap* fluid_blocks_;
  std::optional<greedy::GreedyMesher> greedy_;
  resolver::ModelResolver model_resolver_;
  std::unordered_map<std::string, ModelList> resolved_cache_;
  const types::InputBlock* last_block_ = nullptr;  // by identity
  ModelList last_models_;
  std::unordered_map<std::string, bool> known_cache_;  // by block name
  // Widest line and height, in text units, of each composed text display.
  std::unordered_map<std::string, std::array<std::uint32_t, 2>> text_sizes_;
  int carried_depth_ = 0;
};

}  // namespace meshwright::mesher::element
