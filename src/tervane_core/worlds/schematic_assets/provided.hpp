// The rows of the studio's source list: the bundle base first, then each of the game's sources
// that provides assets (or that the user added), then added packs that have gone missing.
//
//   auto rows = provided(plan, baked, assets, cache);   // scans are reused under their stamps
#pragma once

#include <filesystem>
#include <vector>

#include "tervane_block_assets/pack.hpp"
#include "tervane_core/worlds/schematic_assets/asset_plan.hpp"
#include "tervane_core/worlds/schematic_assets/instance.hpp"
#include "tervane_core/worlds/schematic_assets/local.hpp"

namespace tervane_core::worlds::schematic_assets {

// Empty without a base. Never fails.
std::vector<ProvidedSource> provided(const AssetPlan& plan, const tervane_block_assets::BakedPack& baked,
                                     const InstanceAssets& assets, const LocalCache& cache);

// An added pack, else a Mod for a ".jar" (any case), else a Pack.
SourceRole role_of(const std::filesystem::path& source, bool added);

}  // namespace tervane_core::worlds::schematic_assets
