// The asset plan of a game for a schematic: the bundle version that fits its data version as
// the base, then the game's switched-on sources in the user's order.
//
//   AssetPlan plan = rules::resolve(assets, data_version(bytes), *index);
//   AssetPlan none = rules::resolve(assets, std::nullopt, BundleUnreachable::DownloadOff);
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "tervane_core/worlds/schematic_assets/asset_plan.hpp"
#include "tervane_core/worlds/schematic_assets/error.hpp"
#include "tervane_core/worlds/schematic_assets/index.hpp"
#include "tervane_core/worlds/schematic_assets/instance.hpp"

namespace tervane_core::worlds::schematic_assets::rules {

// Without an index: no sources, the reason as the plan's problem. Never fails.
AssetPlan resolve(const InstanceAssets& assets, std::optional<std::uint32_t> data_version,
                  const std::variant<const BundleIndex*, BundleUnreachable>& index);

}  // namespace tervane_core::worlds::schematic_assets::rules
