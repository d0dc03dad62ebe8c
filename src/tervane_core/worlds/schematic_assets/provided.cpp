/*
 * Builds the rows that tell which sources a schematic's assets come from, with the base version
 * first. The plan supplies the base and the active overlays, the baked pack supplies the base's
 * counts, and the cache's scans supply the counts of the rest. Sources the user added keep a row
 * whatever a scan finds, while the others need a readable scan with assets.
 */
#include "tervane_core/worlds/schematic_assets/provided.hpp"

#include <algorithm>

#include "tervane_core/worlds/schematic_assets/detail/files.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace fs = std::filesystem;

namespace {

ProvidedSource base_row(const std::string& version, const tervane_block_assets::BakedPack& baked) {
  ProvidedSource row{.role = {.kind = SourceRole::Kind::Bundle, .version = version, .path = {}, .missing = false},
                     .blocks = 0,
                     .assets = 0,
                     .custom_models = 0,
                     .active = true};
  const auto& stamps = baked.meta.sources;
  if (!stamps.empty()) row.assets = stamps.front().assets;
  // A stamp without a block count falls back to the baked block states, where only names under
  // minecraft: count: minecraft:stone adds one, a block of another namespace adds none.
  if (!stamps.empty() && stamps.front().blocks != 0) {
    row.blocks = stamps.front().blocks;
  } else {
    const auto& states = baked.assets.blockstates;
    row.blocks = static_cast<std::uint32_t>(
        std::ranges::count_if(states, [](const auto& entry) { return entry.first.starts_with("minecraft:"); }));
  }
  return row;
}

}  // namespace

SourceRole role_of(const fs::path& source, bool added) {
  if (added) return {.kind = SourceRole::Kind::Added, .version = {}, .path = source, .missing = false};
  const auto kind = detail::has_extension(source, "jar") ? SourceRole::Kind::Mod : SourceRole::Kind::Pack;
  return {.kind = kind, .version = {}, .path = source, .missing = false};
}

std::vector<ProvidedSource> provided(const AssetPlan& plan, const tervane_block_assets::BakedPack& baked,
                                     const InstanceAssets& assets, const LocalCache& cache) {
  const std::string* base = plan.base();
  if (!base) return {};
  std::vector<ProvidedSource> rows{base_row(*base, baked)};
  const std::vector<fs::path> overlays = plan.overlays();
  for (const fs::path& source : assets.arranged) {
    const bool added = detail::listed(assets.added, source);
    const Scan scan = cache.scan(source);
    // An added pack passes even when unreadable, and its counts below are then set to 0 instead of
    // being taken from the failed scan.
    if ((scan.unreadable || scan.assets == 0) && !added) continue;
    rows.push_back({.role = role_of(source, added),
                    .blocks = scan.unreadable ? 0 : scan.blocks,
                    .assets = scan.unreadable ? 0 : scan.assets,
                    .custom_models = scan.unreadable ? 0 : scan.custom_models,
                    .active = detail::listed(overlays, source)});
  }
  for (const fs::path& pack : assets.added) {
    // Added packs in the arranged list got their row above; without this test they would appear a
    // second time, as missing.
    if (detail::listed(assets.arranged, pack)) continue;
    rows.push_back({.role = {.kind = SourceRole::Kind::Added, .version = {}, .path = pack, .missing = true},
                    .blocks = 0,
                    .assets = 0,
                    .custom_models = 0,
                    .active = false});
  }
  return rows;
}

}  // namespace tervane_core::worlds::schematic_assets
