// The pack a plan draws with: the base sliced from the downloaded bundle, with one overlay
// layer of the plan's sources (baked, or reused from the local cache) merged over it.
//
//   auto pack = load::load(plan, cache, &store, index.file_of(*index.version(*plan.base())));
#pragma once

#include <expected>

#include "tervane_block_assets/pack.hpp"
#include "tervane_core/worlds/schematic_assets/asset_plan.hpp"
#include "tervane_core/worlds/schematic_assets/bundle.hpp"
#include "tervane_core/worlds/schematic_assets/index.hpp"
#include "tervane_core/worlds/schematic_assets/local.hpp"

namespace tervane_core::worlds::schematic_assets::load {

// `NoAssets` without a store or a base at the head of the plan; the slice's and the bake's
// errors as they are. An overlay's entries replace the base's; paintings and versions stay the
// base's. Blocking.
std::expected<tervane_block_assets::BakedPack, SchematicAssetsError> load(const AssetPlan& plan,
                                                                          const LocalCache& cache,
                                                                          const BundleStore* store,
                                                                          const BundleFile& base_file);

// Moves the overlay's entries over the base's (the merge step of `load`).
void merge_into(tervane_block_assets::BakedPack& base, tervane_block_assets::BakedPack&& overlay);

}  // namespace tervane_core::worlds::schematic_assets::load
