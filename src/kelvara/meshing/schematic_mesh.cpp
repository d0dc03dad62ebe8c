/*
 * Meshes a schematic by gathering the cells of its regions into one list with one palette and one
 * box, then handing them to the mesher as a block source. Both routes share mesh_with: the scene
 * route leaves entities out of it and fetches them as instances from the same mesher, while the
 * one-shot route has them collected as pseudo-blocks. The region order fixed at the start decides
 * contested cells, because the first block to claim a position keeps it. Failures travel back as
 * MeshError values, and an error from the mesher is rewrapped with its text.
 */
#include "kelvara/meshing/schematic_mesh.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <unordered_set>
#include <utility>

#include "kelvara/meshing/input_blocks.hpp"
#include "kelvara/meshing/mesh_profile.hpp"
#include "kelvara/meshing/region_cells.hpp"
#include "kelvara/meshing/vec_block_source.hpp"

namespace kelvara::meshing {
namespace {

using meshwright::types::BlockPosition;
using meshwright::types::InputBlock;
using region::Region;
using universal_schematic::UniversalSchematic;

auto now() { return std::chrono::steady_clock::now(); }

// The pointers are borrowed from the schematic, so the list must not outlive it. Changing the
// order here changes which block wins where regions overlap.
std::vector<const Region*> regions_in_order(const UniversalSchematic& schematic) {
  std::vector<const Region*> regions{&schematic.default_region};
  for (const Region* named : schematic.sorted_named_regions()) regions.push_back(named);
  return regions;
}

// Both bounds are inclusive, hence `<=`: on one axis 0..3 and 3..5 share cell 3 and meet, while
// 0..3 and 4..5 do not.
bool intersect(const bounding_box::BoundingBox& a, const bounding_box::BoundingBox& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
         b.min.z <= a.max.z;
}

// Tests each pair of boxes once and stops at the first hit.
bool any_overlap(const std::vector<const Region*>& regions) {
  for (std::size_t i = 0; i < regions.size(); ++i)
    for (std::size_t j = i + 1; j < regions.size(); ++j)
      if (intersect(regions[i]->bounding_box, regions[j]->bounding_box)) return true;
  return false;
}

}  // namespace

meshwright::mesher::Mesher make_mesher(const ResourcePackSource& source, const MeshOptions& options) {
  auto config = meshwright::mesher::MesherConfig::make_default();
  config.cull_hidden_faces = options.cull;
  config.ambient_occlusion = options.ao;
  config.skip_enclosed = options.skip_enclosed;
  config.greedy_meshing = options.greedy;
  config.ao_strength = options.ao_strength;
  config.atlas_max_size = options.atlas_max;
  config.exempt_axis = options.exempt_axis;
  // The config is moved through with_biome and replaced by its result, so the settings made above
  // have to be in place first.
  if (options.biome) config = std::move(config).with_biome(*options.biome);
  return meshwright::mesher::Mesher::with_config(source.pack, std::move(config));
}

MeshResult<meshwright::mesher::MesherOutput> mesh_with(const UniversalSchematic& schematic,
                                                       const meshwright::mesher::Mesher& mesher,
                                                       bool entities_as_blocks) {
  const auto started = now();
  constexpr float big = std::numeric_limits<float>::max();
  // The box starts inverted so that the first cell sets both bounds. With no cells it stays
  // inverted and is replaced before the source is built.
  std::array<float, 3> min{big, big, big};
  std::array<float, 3> max{-big, -big, -big};
  std::vector<Cell> cells;
  std::vector<InputBlock> palette;
  // Entity cells never take part in the overlap rule: a minecart on a rail, or two mobs in one
  // cell, are drawn whatever the regions' boxes do.
  std::vector<char> entity_cell;
  const auto regions = regions_in_order(schematic);
  for (const Region* region : regions) {
    collect_region_cells(*region, cells, palette, min, max);
    // Resizing fills in flags for the new cells and leaves earlier ones alone, so this must run
    // before the same region's entities are collected. With 5 block cells and 2 entities, the
    // flags become five 0s and two 1s.
    entity_cell.resize(cells.size(), 0);
    if (entities_as_blocks) {
      collect_region_entities(*region, cells, palette, min, max);
      entity_cell.resize(cells.size(), 1);
    }
  }
  // Collected block cells lie within their region's box, so when no boxes meet no two of them can
  // share a position and the hash set is not needed.
  if (any_overlap(regions)) {
    std::unordered_set<BlockPosition, meshwright::types::BlockPositionHash> seen;
    std::size_t kept = 0;
    // Compacts in place and keeps the order, as `kept` never runs ahead of i. An entity cell
    // passes before the insert is tried, so it does not claim its position, and a later region's
    // block there is still kept.
    for (std::size_t i = 0; i < cells.size(); ++i)
      if (entity_cell[i] || seen.insert(cells[i].position).second) cells[kept++] = cells[i];
    // The box needs no update, because each dropped cell shares its position with one that stays.
    cells.resize(kept);
  }
  profile_line("collect_region_blocks", started);

  if (cells.empty()) {
    if (entities_as_blocks) return std::unexpected(MeshError::meshing("No blocks to mesh"));
    // Without entities as blocks, having no cells is a valid result, so the mesher gets a zero box
    // in place of the inverted one.
    min = {0, 0, 0};
    max = {0, 0, 0};
  }
  auto step = now();
  // The palette and cells are moved away here, so nothing after this line may read them.
  VecBlockSource source(std::move(palette), std::move(cells), min, max);
  profile_line("build_source", step);
  step = now();
  auto output = mesher.mesh(source);
  profile_line("mesher.mesh", step);
  if (!output) return std::unexpected(MeshError::meshing(output.error().to_string()));
  return std::move(*output);
}

MeshResult<SceneMesh> to_mesh_with_entity_instances(const UniversalSchematic& schematic,
                                                    const ResourcePackSource& source, const MeshOptions& options) {
  const auto mesher = make_mesher(source, options);
  // Passing false keeps the entities out of the mesh, as they are returned as instances below and
  // would otherwise be drawn twice.
  auto output = mesh_with(schematic, mesher, false);
  if (!output) return std::unexpected(output.error());
  auto mesh = meshwright::mesh_output::MeshOutput::from(std::move(*output));
  auto entities = instances(mesher, schematic.get_entities_as_list());
  // A failure here fails the whole call, and the finished block mesh is discarded.
  if (!entities) return std::unexpected(entities.error());
  return SceneMesh{std::move(mesh), std::move(*entities)};
}

MeshResult<meshwright::mesher::MesherOutput> compute_mesh_output(const UniversalSchematic& schematic,
                                                                 const ResourcePackSource& source,
                                                                 const MeshOptions& options) {
  const auto started = now();
  const auto mesher = make_mesher(source, options);
  // Covers making the mesher alone, since mesh_with starts its own clock.
  profile_line("config+pack_clone", started);
  return mesh_with(schematic, mesher, true);
}

MeshResult<meshwright::mesh_output::MeshOutput> to_mesh(const UniversalSchematic& schematic,
                                                        const ResourcePackSource& source, const MeshOptions& options) {
  auto output = compute_mesh_output(schematic, source, options);
  if (!output) return std::unexpected(output.error());
  return meshwright::mesh_output::MeshOutput::from(std::move(*output));
}

std::vector<std::string> undrawable_blocks(const UniversalSchematic& schematic, const ResourcePackSource& source) {
  std::vector<InputBlock> blocks;
  // Reads palettes and not cells, so nothing is meshed, and a state found in several regions is
  // passed on once for each.
  for (const Region* region : regions_in_order(schematic))
    for (const auto& state : region->palette) blocks.push_back(block_state_to_input_block(state));
  return meshwright::mesher::undrawable_blocks(source.pack, blocks);
}

}  // namespace kelvara::meshing
