// One meshing run: the shared read-only helpers, the per-block work in one builder or in
// parallel chunks, and the finish.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "meshwright/mesher/chunk_faces.hpp"
#include "meshwright/mesher/config.hpp"
#include "meshwright/mesher/element.hpp"
#include "meshwright/mesher/entity/bindings.hpp"
#include "meshwright/mesher/parallel.hpp"
#include "meshwright/resolver/resolver.hpp"

namespace meshwright::mesher {
namespace {

using Pairs = std::vector<std::pair<types::BlockPosition, const types::InputBlock*>>;

constexpr std::size_t kChunkedFrom = 50'000;
// Keeps a chunk from becoming too small to be worth a builder of its own.
constexpr std::size_t kSmallestChunk = 1'024;
// Applies only to runs without greedy meshing; greedy chunks have no upper limit.
constexpr std::size_t kLargestMappedChunk = 4'096;

// Writes "MPROFILE\t{label}\t{microseconds}" when MESHER_PROFILE is set.
class Profile {
 public:
  // The environment is read once per object, so a disabled `line` costs only a test.
  Profile() : enabled_(std::getenv("MESHER_PROFILE") != nullptr) {}
  void line(const char* label, std::chrono::steady_clock::time_point since) const {
    if (!enabled_) return;
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - since);
    std::fprintf(stderr, "MPROFILE\t%s\t%lld\n", label, static_cast<long long>(micros.count()));
  }

 private:
  bool enabled_;
};

auto now() { return std::chrono::steady_clock::now(); }

// The block rule every builder applies: air and enclosed blocks are skipped.
Result<void> add_blocks(element::MeshBuilder& builder, const MesherConfig& config,
                        const face_culler::FaceCuller* culler, const Pairs& blocks, std::size_t begin,
                        std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const auto& [position, block] = blocks[i];
    if (!config.include_air && face_culler::is_air(block->name)) continue;
    // The culler is null when hidden faces are kept, and then enclosed blocks are meshed even with
    // `skip_enclosed` on.
    if (config.skip_enclosed && culler && culler->is_fully_occluded(position)) continue;
    // Stops at the first failure; the blocks before it stay in the builder, which the callers then
    // give up.
    if (auto added = builder.add_block(position, *block); !added) return added;
  }
  return {};
}

void report_statistics() {
  if (!element::stats_enabled()) return;
  // Reading a counter also sets it back to zero, so the next report does not include these faces.
  std::uint64_t total = element::STAT_TOTAL_FACES.exchange(0);
  std::uint64_t cube = element::STAT_CUBE_FACES.exchange(0);
  std::uint64_t lit = element::STAT_CUBE_LIT_FACES.exchange(0);
  // The percentages below divide by the total.
  if (total == 0) return;
  std::fprintf(stderr, "MESHSTATS\ttotal_faces=%llu\tcube=%llu (%.1f%%)\tcube_lit=%llu (%.1f%%)\n",
               static_cast<unsigned long long>(total), static_cast<unsigned long long>(cube),
               100.0 * static_cast<double>(cube) / static_cast<double>(total), static_cast<unsigned long long>(lit),
               100.0 * static_cast<double>(lit) / static_cast<double>(total));
}

}  // namespace

std::size_t chunk_size(std::size_t blocks, std::size_t threads) {
  // Aims at four chunks a thread, so that uneven chunks can balance out: 100,000 blocks over 8
  // threads give 100,000 / 32 = 3,125. With 16 threads 50,000 blocks would give 781, which is
  // raised to 1,024. A thread count of 0 is treated as 1.
  return std::max(blocks / (4 * std::max<std::size_t>(threads, 1)), kSmallestChunk);
}

Result<MesherOutput> Mesher::mesh(const types::BlockSource& source) const {
  Profile profile;
  auto started = now();
  // Counted first: a list of millions of blocks grown by doubling would leave its old copies behind.
  std::size_t count = 0;
  source.iter_blocks([&](types::BlockPosition, const types::InputBlock&) { ++count; });
  Pairs blocks;
  blocks.reserve(count);
  // Only the blocks' addresses are kept, so the source must hand out references that stay valid
  // until the run has meshed them.
  source.iter_blocks(
      [&](types::BlockPosition position, const types::InputBlock& block) { blocks.emplace_back(position, &block); });
  profile.line("  collect_vec", started);
  return mesh_blocks_internal(std::move(blocks), source.bounds());
}

Result<MesherOutput> Mesher::mesh_blocks_internal(Pairs blocks, const types::Bounds& bounds) const {
  Profile profile;
  auto collecting = now();
  // Holds only fluids and waterlogged blocks; if there are none, the builders get a null pointer
  // instead of an empty map.
  liquid::FluidMap fluids;
  for (const auto& [position, block] : blocks)
    if (liquid::FluidState::from_block(*block) || liquid::is_waterlogged(*block))
      fluids.insert_or_assign(position, *block);
  const liquid::FluidMap* fluid_map = fluids.empty() ? nullptr : &fluids;
  profile.line("  block_map", collecting);
  profile.line("collect+block_map", collecting);
  // The builders receive plain pointers to the culler, the light and the fluids. All three are
  // declared before the builders, and so outlive them.
  std::optional<face_culler::FaceCuller> culler;
  if (config.cull_hidden_faces) {
    auto started = now();
    culler.emplace(resource_pack, blocks);
    // Set before any builder sees the culler, which the pool threads then share as read-only.
    culler->exempt_axis = config.exempt_axis;
    profile.line("FaceCuller::new", started);
  }
  const face_culler::FaceCuller* shared = culler ? &*culler : nullptr;
  std::optional<lighting::LightMap> light;
  if (config.block_light || config.sky_light) {
    auto started = now();
    light = lighting::LightMap::compute(blocks, {.min_brightness = 0.05f,
                                                 .sky_level = config.sky_light_level,
                                                 .block_light = config.block_light,
                                                 .sky_light = config.sky_light});
    // Failed lighting does not end the run: the pointer below becomes null and the builders work
    // without light.
    if (!light) std::fprintf(stderr, "Warning: the blocks lie too far apart to light; drawing them unlit\n");
    profile.line("LightMap::compute", started);
  }
  const lighting::LightMap* lit = light ? &*light : nullptr;
  // In a small run this builder takes every block. In a chunked run it takes none, and serves to
  // gather the chunks' metadata and finish the result.
  element::MeshBuilder main(*this, shared, lit, fluid_map);

  // Each of `count` runs of `size` blocks is added by a builder of its own on the pool, which
  // `take` then empties; the first failure is the answer.
  const auto add_chunks = [&](std::size_t size, std::size_t count, const auto& take) {
    std::mutex failure_lock;
    std::optional<MesherError> failure;  // guarded by failure_lock
    parallel_each(count, [&](std::size_t chunk) {
      element::MeshBuilder builder(*this, shared, lit, fluid_map);
      // The end is clipped because the last chunk is usually shorter.
      auto added =
          add_blocks(builder, config, shared, blocks, chunk * size, std::min(blocks.size(), (chunk + 1) * size));
      if (!added) {
        std::lock_guard lock(failure_lock);
        if (!failure) failure = added.error();
        return;
      }
      take(chunk, builder);
    });
    return failure;
  };

  auto started = now();
  Result<MesherOutput> output;
  if (blocks.size() < kChunkedFrom) {
    if (auto added = add_blocks(main, config, shared, blocks, 0, blocks.size()); !added)
      return std::unexpected(added.error());
    profile.line("add_block_loop", started);
    auto finishing = now();
    output = std::move(main).build(config.atlas);
    if (output) profile.line("mesh_builder.build", finishing);
  } else if (!config.greedy_meshing) {
    // Small chunks: what a pool thread builds stays in its malloc arena for good, about one
    // chunk's worth, while the finished faces wait in pages of their own.
    std::size_t size = std::min(chunk_size(blocks.size(), parallel_width()), kLargestMappedChunk);
    // Rounds up so the remainder gets a chunk. A million blocks over 8 threads would make chunks
    // of 31,250, cut to 4,096; that gives 245 chunks, the last with 576 blocks.
    std::size_t count = (blocks.size() + size - 1) / size;
    std::vector<element::ChunkFaces> chunks(count);
    if (auto failure = add_chunks(size, count, [&](std::size_t chunk, element::MeshBuilder& builder) {
          // Stored by chunk number, so the order of the faces does not depend on which thread ends
          // first.
          chunks[chunk] = element::ChunkFaces::from(std::move(builder).into_partial());
        })) {
      return std::unexpected(*failure);
    }
    // Swapping with an empty list gives the memory back, where clear() would keep the capacity. It
    // has to wait until `add_chunks` is done, as its tasks read the list.
    Pairs().swap(blocks);
    profile.line("add_block_loop", started);
    auto finishing = now();
    output = std::move(main).build_from_chunks(std::move(chunks), config.atlas);
    if (output) profile.line("mesh_builder.build", finishing);
  } else {
    std::size_t size = chunk_size(blocks.size(), parallel_width());
    std::size_t count = (blocks.size() + size - 1) / size;
    std::vector<std::optional<element::PartialMesh>> partials(count);
    if (auto failure = add_chunks(size, count, [&](std::size_t chunk, element::MeshBuilder& builder) {
          // Must come before `into_partial`, which uses up the builder. Each builder has seen only
          // its own chunk's blocks.
          builder.emit_greedy_quads();
          partials[chunk] = std::move(builder).into_partial();
        })) {
      return std::unexpected(*failure);
    }
    Pairs().swap(blocks);
    profile.line("add_block_loop", started);
    std::vector<element::PartialMesh> collected;
    collected.reserve(count);
    // Every slot is filled by now, since a failure in any chunk has already returned.
    for (auto& partial : partials) collected.push_back(std::move(*partial));
    auto finishing = now();
    // Unlike `build_from_chunks`, `build_from_partials` does not merge metadata itself, so it
    // happens here, before the partials are moved away.
    main.merge_metadata_only(collected);
    output = std::move(main).build_from_partials(std::move(collected), config.atlas);
    if (output) profile.line("mesh_builder.build", finishing);
  }
  // Comes before the check of the output, so the counters are also reset when the finish has
  // failed.
  report_statistics();
  if (!output) return output;
  // The pack's own animated textures come first, followed by those the builder collected. This
  // needs the finished atlas for the tile positions.
  auto animated = collect_animated_textures(resource_pack, output->atlas);
  animated.insert(animated.end(), std::make_move_iterator(output->animated_textures.begin()),
                  std::make_move_iterator(output->animated_textures.end()));
  output->animated_textures = std::move(animated);
  output->bounds = bounds;
  return output;
}

std::vector<AnimatedTextureExport> Mesher::collect_animated_textures(const resource_pack::ResourcePack& pack,
                                                                     const atlas::builder::TextureAtlas& atlas) {
  std::vector<AnimatedTextureExport> out;
  for (const auto& [name, region] : atlas.regions) {  // the map keeps names in byte order
    const auto* texture = pack.get_texture(name);
    // A texture with a single frame has nothing to play, even if it is marked as animated.
    if (!texture || !texture->is_animated || texture->frame_count <= 1) continue;
    auto png = texture->to_png();
    // A texture that cannot be encoded is left out of the list; the run itself goes on.
    if (!png) continue;
    out.push_back(element::export_animated(*texture, std::move(*png), region, atlas));
  }
  return out;
}

std::vector<std::string> undrawable_blocks(const resource_pack::ResourcePack& pack,
                                           const std::vector<types::InputBlock>& blocks) {
  // Gives both the sorted order and one entry per name. Only failing names are remembered, so a
  // block that resolves does not hide another state of the same name that fails.
  std::set<std::string> names;
  for (const auto& block : blocks) {
    if (face_culler::is_air(block.name) || names.contains(block.name)) continue;
    // Fluids, blocks that draw nothing and blocks with a drawable entity look are passed over
    // here, so they are not reported for lacking a model.
    if (liquid::FluidState::from_block(block)) continue;
    if (entity::bindings::draws_nothing(pack.entity_looks, block)) continue;
    auto bound = entity::bindings::find_for(pack.entity_looks, block);
    if (bound && entity::bindings::draws(pack, *bound)) continue;
    // Reached only by blocks that depend on their blockstate and model.
    if (!resolver::resolve_block(pack, block)) names.insert(block.name);
  }
  return {names.begin(), names.end()};
}

namespace element {

Result<MesherOutput> MeshBuilder::build_from_partials(std::vector<PartialMesh> partials,
                                                      std::optional<atlas::builder::TextureAtlas> ready) && {
  Profile profile;
  auto started = now();
  auto atlas = build_atlas(std::move(ready));
  if (!atlas) return std::unexpected(atlas.error());
  profile.line("  build.atlas", started);
  const auto left_out = left_out_of(*atlas);
  // Has to precede the split, which reads these face lists and then frees them.
  for (auto& partial : partials) draw_left_out_plain(partial.face_textures, left_out);

  started = now();
  struct Layers {
    mesh_output::MeshLayer opaque, cutout, transparent;
  };
  std::vector<Layers> split(partials.size());
  // Each task touches only its own partial and its own entry of `split`; the atlas and the pack
  // are shared for reading.
  parallel_each(partials.size(), [&](std::size_t i) {
    auto& partial = partials[i];
    split_faces_into(partial.mesh, partial.face_textures, *atlas, *pack_, split[i].opaque, split[i].cutout,
                     split[i].transparent);
    // A large run would otherwise hold its faces three times over: in the chunks, split, merged.
    partial.face_textures = {};
    // A mesh with greedy faces must stay, because `accumulate_greedy_materials` reads it further
    // down.
    if (partial.greedy_faces.empty()) partial.mesh = {};
  });
  MesherOutput out;
  // Sums one layer over all chunks and reserves it once. Otherwise the lists would be moved again
  // and again as the merges make them grow.
  const auto reserve = [&](mesh_output::MeshLayer Layers::*which, mesh_output::MeshLayer& into) {
    std::size_t vertices = 0, indices = 0;
    for (const auto& layers : split) {
      vertices += (layers.*which).positions.size();
      indices += (layers.*which).indices.size();
    }
    into.positions.reserve(vertices);
    into.normals.reserve(vertices);
    into.uvs.reserve(vertices);
    into.colors.reserve(vertices);
    into.indices.reserve(indices);
  };
  reserve(&Layers::opaque, out.opaque);
  reserve(&Layers::cutout, out.cutout);
  reserve(&Layers::transparent, out.transparent);
  // Merged one after another in chunk order, since each merge shifts its indices by the vertices
  // already there. Every split is freed as soon as it is merged.
  for (auto& layers : split) {
    out.opaque.merge(layers.opaque);
    out.cutout.merge(layers.cutout);
    out.transparent.merge(layers.transparent);
    layers = {};
  }
  profile.line("  build.split", started);

  started = now();
  GreedyMaterialMap materials;
  // Runs on one thread because all partials add to the same map.
  for (const auto& partial : partials) accumulate_greedy_materials(partial.mesh, partial.greedy_faces, materials);
  out.greedy_materials = finalize_greedy_materials(std::move(materials), *pack_, mesher_->config.ao_strength);
  profile.line("  build.greedy", started);

  started = now();
  out.animated_textures = collect_dynamic_animated(*atlas);
  profile.line("  build.animated", started);
  // The atlas moves out only after the animated textures have been collected from it.
  out.atlas = std::move(*atlas);
  return out;
}

}  // namespace element
}  // namespace meshwright::mesher
