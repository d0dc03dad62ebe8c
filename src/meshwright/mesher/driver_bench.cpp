// Meshing speed of solid boxes of stone (one builder below 50,000 blocks, parallel chunks
// above), and of a model mixed with entities against a naive emitter.
#include <array>
#include <vector>

#include <benchmark/benchmark.h>

#include "meshwright/mesher/config.hpp"
#include "meshwright/mesher/geometry.hpp"
#include "meshwright/testing/entity_pack.hpp"

namespace {

using meshwright::types::BlockPosition;
using meshwright::types::InputBlock;

using meshwright::testing::ListSource;

// Times one whole mesh call per iteration. The first argument is the edge of the cube in blocks,
// the second turns greedy meshing on when it is not 0. The block list, the pack and the mesher are
// made before the loop, so their cost stays out of the timing.
void mesh_stone_box(benchmark::State& state) {
  auto edge = static_cast<int>(state.range(0));
  ListSource source;
  InputBlock stone = InputBlock::make("minecraft:stone");
  for (int x = 0; x < edge; ++x)
    for (int y = 0; y < edge; ++y)
      for (int z = 0; z < edge; ++z) source.blocks.push_back({{x, y, z}, stone});
  auto config = meshwright::mesher::MesherConfig::make_default();
  config.greedy_meshing = state.range(1) != 0;
  auto mesher = meshwright::mesher::Mesher::with_config(meshwright::testing::tiny_pack(), config);
  for (auto _ : state) benchmark::DoNotOptimize(mesher.mesh(source));
  // Items are blocks, not faces, so the reported rate is blocks per second, hidden blocks in the
  // middle of the box included.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.blocks.size()));
}
// Edges 16, 32 and 48 give 4,096, 32,768 and 110,592 blocks, so the last size alone passes 50,000.
// The pair {32, 1} differs from {32, 0} only in greedy meshing and can be compared with it
// directly.
BENCHMARK(mesh_stone_box)->Args({16, 0})->Args({32, 0})->Args({48, 0})->Args({32, 1})->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The mixed model meshed in full (culling, atlas, layers), against an emitter that writes the
// same cuboids' six faces each with no culling and no atlas; both report triangles per second.
void mesh_mixed_model(benchmark::State& state) {
  auto source = meshwright::testing::mixed_model();
  auto mesher = meshwright::mesher::Mesher::with_config(meshwright::testing::entity_pack(),
                                                        meshwright::mesher::MesherConfig::make_default());
  std::int64_t triangles = 0;
  for (auto _ : state) {
    auto out = mesher.mesh(source);
    if (!out) state.SkipWithError("meshing failed");
    // Three indices make a triangle; the three layers are added up so that the sum does not depend
    // on how faces are split among them.
    triangles += static_cast<std::int64_t>(
        (out->opaque.indices.size() + out->cutout.indices.size() + out->transparent.indices.size()) / 3);
    benchmark::DoNotOptimize(out);
  }
  state.counters["triangles_per_second"] =
      benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsRate);
}
// Wall-clock time is the base of the rate here. The default CPU time covers the calling thread
// alone and would miss work done on other threads.
BENCHMARK(mesh_mixed_model)->Unit(benchmark::kMillisecond)->UseRealTime();

void naive_mixed_model(benchmark::State& state) {
  auto source = meshwright::testing::mixed_model();
  std::int64_t triangles = 0;
  for (auto _ : state) {
    // Both vectors start empty in each iteration, so the cost of growing them is part of what is
    // timed.
    std::vector<meshwright::mesher::geometry::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    for (const auto& [p, block] : source.blocks) {
      for (std::size_t cube = 0; cube < meshwright::testing::cuboids_of(block); ++cube) {
        // Cuboids of one block are raised by 0.1 each, so they do not coincide: the third one sits
        // 0.2 above the block's position.
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y) + 0.1f * static_cast<float>(cube);
        const float z = static_cast<float>(p.z);
        for (int face = 0; face < 6; ++face) {
          auto base = static_cast<std::uint32_t>(vertices.size());
          // Faces 0 to 5 are pairs along x, y and z, the negative side first. Face 3 has axis 1
          // and side 0.5, so it is the top.
          const int axis = face / 2;
          const float side = face % 2 == 0 ? -0.5f : 0.5f;
          for (int corner = 0; corner < 4; ++corner) {
            std::array<float, 3> offset{};
            offset[static_cast<std::size_t>(axis)] = side;
            // The two bits of the corner number pick the sides along the other two axes, with the
            // modulo wrapping past z. On face 3, bit 0 moves along z and bit 1 along x.
            offset[static_cast<std::size_t>((axis + 1) % 3)] = (corner & 1) != 0 ? 0.5f : -0.5f;
            offset[static_cast<std::size_t>((axis + 2) % 3)] = (corner & 2) != 0 ? 0.5f : -0.5f;
            meshwright::mesher::geometry::Vertex vertex;
            vertex.position = {x + offset[0], y + offset[1], z + offset[2]};
            vertex.normal[static_cast<std::size_t>(axis)] = side * 2;
            vertex.uv = {static_cast<float>(corner & 1), static_cast<float>((corner >> 1) & 1)};
            vertices.push_back(vertex);
          }
          // Corners 0 and 3 are diagonal to each other, so 0, 1, 3 and 0, 3, 2 cover the square
          // without overlap.
          indices.insert(indices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
        }
      }
    }
    triangles += static_cast<std::int64_t>(indices.size() / 3);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(indices.data());
  }
  state.counters["triangles_per_second"] =
      benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsRate);
}
BENCHMARK(naive_mixed_model)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
