/*
 * Picks the bundle version that fits the schematic as the base and puts the game's switched-on
 * sources after it, or returns a plan with only the problem.
 */
#include "tervane_core/worlds/schematic_assets/rules.hpp"

#include <algorithm>

#include "tervane_core/worlds/schematic_assets/detail/files.hpp"

namespace tervane_core::worlds::schematic_assets::rules {

AssetPlan resolve(const InstanceAssets& assets, std::optional<std::uint32_t> data_version,
                  const std::variant<const BundleIndex*, BundleUnreachable>& index) {
  AssetPlan plan;
  if (const auto* reason = std::get_if<BundleUnreachable>(&index)) {
    plan.problem = *reason;
    return plan;
  }
  // The pointer is followed unchecked, so a caller that has no index must pass the reason instead
  // of null.
  const BundleIndex& bundles = *std::get<const BundleIndex*>(index);
  const std::string& base = bundles.version_for(data_version, assets.game_version).id;
  if (bundles.entities && std::ranges::any_of(bundles.entities->versions,
                                              [&](const EntityIndexVersion& entity) { return entity.id == base; }))
    plan.entity_version = base;
  plan.sources.push_back({PlannedSource::Base{base}});
  // Walking arranged keeps its order: with arranged a, b, c and switched_on c, a the overlays are
  // a, c. A switched-on path that is not in arranged is left out.
  for (const auto& path : assets.arranged) {
    if (std::ranges::any_of(assets.switched_on, [&](const auto& on) { return detail::same_path(on, path); }))
      plan.sources.push_back({PlannedSource::Overlay{path}});
  }
  return plan;
}

}  // namespace tervane_core::worlds::schematic_assets::rules
