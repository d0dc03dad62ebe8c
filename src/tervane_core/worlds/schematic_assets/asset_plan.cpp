/*
 * Reads a plan's source list in two ways: the base version at its front, and the overlay paths in
 * list order.
 */
#include "tervane_core/worlds/schematic_assets/asset_plan.hpp"

namespace tervane_core::worlds::schematic_assets {

const std::string* AssetPlan::base() const {
  if (sources.empty()) return nullptr;
  const auto* base = std::get_if<PlannedSource::Base>(&sources.front().source);
  // Points into this plan's sources, so it must not be used after they change or the plan is gone.
  return base ? &base->version : nullptr;
}

std::vector<std::filesystem::path> AssetPlan::overlays() const {
  std::vector<std::filesystem::path> out;
  for (const PlannedSource& planned : sources)
    if (const auto* overlay = std::get_if<PlannedSource::Overlay>(&planned.source)) out.push_back(overlay->path);
  return out;
}

}  // namespace tervane_core::worlds::schematic_assets
