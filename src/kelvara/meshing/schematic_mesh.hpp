// A whole schematic, every region of it, through the block mesher. The scene meshes the blocks
// and keeps the entities apart as instanced models (`to_mesh_with_entity_instances`); icons and
// other one-shot meshes draw the entities as blocks (`to_mesh`). Regions are taken in one order,
// the default region first and then the others by name, and where region boxes overlap the
// earlier region's block wins a contested cell.
//
//   MeshOptions options;
//   auto scene = to_mesh_with_entity_instances(schematic, source, options);
//   if (!scene) show(scene.error().to_string());   // "Meshing error: ..."
//
// KELVARA_MESH_PROFILE switches on timing lines on standard error (see mesh_profile.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelvara/meshing/entity_instances.hpp"
#include "kelvara/meshing/mesh_error.hpp"
#include "kelvara/meshing/resource_pack_source.hpp"
#include "kelvara/universal_schematic.hpp"
#include "meshwright/mesh_output.hpp"
#include "meshwright/mesher/config.hpp"

namespace kelvara::meshing {

// The mesher settings a caller chooses; every other setting keeps the mesher's default.
struct MeshOptions {
  std::optional<std::string> biome{};  // a biome name, for its fixed tint colours
  float ao_strength = 0.4f;
  std::uint32_t atlas_max = 4096;
  bool cull = true;
  bool ao = true;
  bool skip_enclosed = true;
  bool greedy = false;
  std::uint8_t exempt_axis = 255;  // 0 x, 1 y, 2 z: faces along it are never culled; 255 none
};

struct SceneMesh {
  meshwright::mesh_output::MeshOutput mesh;
  EntityInstances entities;
};

// A mesher over a clone of the source's pack with the options applied.
meshwright::mesher::Mesher make_mesher(const ResourcePackSource& source, const MeshOptions& options);

// The blocks meshed and the entities as instances; an empty schematic gives an empty mesh.
MeshResult<SceneMesh> to_mesh_with_entity_instances(const universal_schematic::UniversalSchematic& schematic,
                                                    const ResourcePackSource& source, const MeshOptions& options);

// Blocks and entities in one mesh; fails with "No blocks to mesh" when there is nothing.
MeshResult<meshwright::mesh_output::MeshOutput> to_mesh(const universal_schematic::UniversalSchematic& schematic,
                                                        const ResourcePackSource& source, const MeshOptions& options);

// `to_mesh` before the conversion of the mesher's own output.
MeshResult<meshwright::mesher::MesherOutput> compute_mesh_output(
    const universal_schematic::UniversalSchematic& schematic, const ResourcePackSource& source,
    const MeshOptions& options);

// Collection and meshing with a ready mesher; entities become pseudo-blocks when asked.
MeshResult<meshwright::mesher::MesherOutput> mesh_with(const universal_schematic::UniversalSchematic& schematic,
                                                       const meshwright::mesher::Mesher& mesher,
                                                       bool entities_as_blocks);

// The distinct block names of all regions' palettes (used or not) that the pack cannot draw.
std::vector<std::string> undrawable_blocks(const universal_schematic::UniversalSchematic& schematic,
                                           const ResourcePackSource& source);

}  // namespace kelvara::meshing
