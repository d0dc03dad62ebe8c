// What a 3D preview of a plug-in's schematic is drawn from: the file as the plug-in read it, the
// plan of block assets (with the source rows and why assets are missing), the pack to draw with
// and the entity geometry.
//
//   auto preview = worlds.model_switched(id, "tervane.litematica", "schematics/a.litematic", {});
//   if (!preview->baked) show_problem(preview->plan.problem);
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tervane_block_assets/entity/entity_bundle.hpp"
#include "tervane_block_assets/pack.hpp"
#include "tervane_core/worlds/schematic_assets/asset_plan.hpp"
#include "tervane_core/worlds/schematic_assets/index.hpp"

namespace tervane_core::worlds::schematic_assets {

struct ModelPreview {
  std::vector<std::uint8_t> bytes;
  AssetPlan plan;
  std::optional<tervane_block_assets::BakedPack> baked;  // none when no pack could be loaded
  std::optional<tervane_block_assets::entity::EntityLayers> entities;
};

// The asset step of a preview: the plan, the pack loaded for it, and the index it was made from.
struct PlannedAssets {
  AssetPlan plan;
  std::optional<tervane_block_assets::BakedPack> baked;
  std::optional<BundleIndex> index;
};

}  // namespace tervane_core::worlds::schematic_assets
