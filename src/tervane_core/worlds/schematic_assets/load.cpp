/*
 * Turns a plan into one pack: the base is sliced from the bundle, the plan's overlays become a
 * single layer through the local cache, and that layer is merged over the base. Each step's
 * failure ends the load, so no partly merged pack is returned.
 */
#include "tervane_core/worlds/schematic_assets/load.hpp"

#include <iterator>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace tervane_core::worlds::schematic_assets::load {

namespace ba = tervane_block_assets;

namespace {

// Keys are copied because a map's keys are const, and values are moved, which leaves `from` with
// emptied values. On an equal key the value from `from` wins.
template <class Map>
void move_over(Map& into, Map& from) {
  for (auto& [key, value] : from) into.insert_or_assign(key, std::move(value));
}

}  // namespace

void merge_into(ba::BakedPack& base, ba::BakedPack&& overlay) {
  // Lists are appended rather than replaced, so the base's entries stay in front.
  std::ranges::move(overlay.meta.sources, std::back_inserter(base.meta.sources));
  std::ranges::move(overlay.meta.skipped, std::back_inserter(base.meta.skipped));
  move_over(base.assets.blockstates, overlay.assets.blockstates);
  move_over(base.assets.models, overlay.assets.models);
  move_over(base.assets.textures, overlay.assets.textures);
  move_over(base.assets.images, overlay.assets.images);
  move_over(base.assets.tint_samples, overlay.assets.tint_samples);
  move_over(base.assets.parents, overlay.assets.parents);
}

std::expected<ba::BakedPack, SchematicAssetsError> load(const AssetPlan& plan, const LocalCache& cache,
                                                        const BundleStore* store, const BundleFile& base_file) {
  std::vector<Keyed> keyed;
  for (auto& path : plan.overlays()) keyed.push_back({std::move(path)});
  const std::string* base_version = plan.base();
  if (store == nullptr || base_version == nullptr) return std::unexpected(SchematicAssetsError::no_assets());

  auto base = store->slice(base_file, *base_version);
  if (!base) return std::unexpected(base.error());
  if (keyed.empty()) return base;

  // The bundle's hash and the version are both in the key, so a layer baked over another base is
  // not reused.
  auto overlay = cache.bake_over(fmt::format("{}:{}", base_file.sha256, *base_version), *base, keyed);
  if (!overlay) return std::unexpected(overlay.error());
  merge_into(*base, std::move(*overlay));
  return base;
}

}  // namespace tervane_core::worlds::schematic_assets::load
