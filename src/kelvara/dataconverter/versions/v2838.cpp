// Data versions 2838 and 2843 (1.18): the biomes the new world generation dropped are merged into
// their neighbours, several take new names, and the deep warm ocean is merged into the warm ocean.
// One table serves both ways; the way back writes a merged name's first preimage and says so.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v2838 {

namespace {

using helpers::RenamePair;
using helpers::RenameSpec;

// Row order is part of the behaviour: the way back takes the first row whose second name matches.
// `minecraft:desert` therefore returns as `minecraft:desert_hills`, because that row stands before
// `minecraft:desert_lakes`, and sorting the table anew could change what old worlds receive. No
// new name occurs in the left column, so one look-up on the way up gives the final name.
constexpr auto kMerges = std::to_array<RenamePair>({
    {"minecraft:badlands_plateau", "minecraft:badlands"},
    {"minecraft:bamboo_jungle_hills", "minecraft:bamboo_jungle"},
    {"minecraft:birch_forest_hills", "minecraft:birch_forest"},
    {"minecraft:dark_forest_hills", "minecraft:dark_forest"},
    {"minecraft:desert_hills", "minecraft:desert"},
    {"minecraft:desert_lakes", "minecraft:desert"},
    {"minecraft:giant_spruce_taiga_hills", "minecraft:old_growth_spruce_taiga"},
    {"minecraft:giant_spruce_taiga", "minecraft:old_growth_spruce_taiga"},
    {"minecraft:giant_tree_taiga_hills", "minecraft:old_growth_pine_taiga"},
    {"minecraft:giant_tree_taiga", "minecraft:old_growth_pine_taiga"},
    {"minecraft:gravelly_mountains", "minecraft:windswept_gravelly_hills"},
    {"minecraft:jungle_edge", "minecraft:sparse_jungle"},
    {"minecraft:jungle_hills", "minecraft:jungle"},
    {"minecraft:modified_badlands_plateau", "minecraft:badlands"},
    {"minecraft:modified_gravelly_mountains", "minecraft:windswept_gravelly_hills"},
    {"minecraft:modified_jungle_edge", "minecraft:sparse_jungle"},
    {"minecraft:modified_jungle", "minecraft:jungle"},
    {"minecraft:modified_wooded_badlands_plateau", "minecraft:wooded_badlands"},
    {"minecraft:mountain_edge", "minecraft:windswept_hills"},
    {"minecraft:mountains", "minecraft:windswept_hills"},
    {"minecraft:mushroom_field_shore", "minecraft:mushroom_fields"},
    {"minecraft:shattered_savanna", "minecraft:windswept_savanna"},
    {"minecraft:shattered_savanna_plateau", "minecraft:windswept_savanna"},
    {"minecraft:snowy_mountains", "minecraft:snowy_plains"},
    {"minecraft:snowy_taiga_hills", "minecraft:snowy_taiga"},
    {"minecraft:snowy_taiga_mountains", "minecraft:snowy_taiga"},
    {"minecraft:snowy_tundra", "minecraft:snowy_plains"},
    {"minecraft:stone_shore", "minecraft:stony_shore"},
    {"minecraft:swamp_hills", "minecraft:swamp"},
    {"minecraft:taiga_hills", "minecraft:taiga"},
    {"minecraft:taiga_mountains", "minecraft:taiga"},
    {"minecraft:tall_birch_forest", "minecraft:old_growth_birch_forest"},
    {"minecraft:tall_birch_hills", "minecraft:old_growth_birch_forest"},
    {"minecraft:wooded_badlands_plateau", "minecraft:wooded_badlands"},
    {"minecraft:wooded_hills", "minecraft:forest"},
    {"minecraft:wooded_mountains", "minecraft:windswept_forest"},
    {"minecraft:lofty_peaks", "minecraft:jagged_peaks"},
    {"minecraft:snowcapped_peaks", "minecraft:frozen_peaks"},
});

// Kept apart from kMerges because this merge belongs to version 2843 and has its own way back.
constexpr auto kDeepWarmOcean = std::to_array<RenamePair>({{"minecraft:deep_warm_ocean", "minecraft:warm_ocean"}});

// The way back for kMerges. It searches the new names and returns the old name of the first match,
// or nothing when no row yields the biome. The comparison is exact, so a name without its
// namespace finds no row.
std::optional<std::string> unmerge(std::string_view biome) {
  const auto first = std::ranges::find(kMerges, biome, &RenamePair::second);
  if (first == kMerges.end()) return std::nullopt;
  // A second pass counts the rows that share the new name, and a report is made from two upwards.
  // `minecraft:taiga` counts 2, from the hills and the mountains, and is reported;
  // `minecraft:jagged_peaks` counts 1 and returns to `minecraft:lofty_peaks` without a report.
  if (std::ranges::count(kMerges, biome, &RenamePair::second) > 1)
    loss::report_loss(
        2838, loss::LossKind::RenameAmbiguous, true,
        fmt::format("biome `{}` has multiple pre-1.18 biome preimages; restored canonical `{}`", biome, first->first));
  return std::string(first->first);
}

// Written by hand instead of going through a row count as in unmerge: kDeepWarmOcean has a single
// row, so counting would find nothing ambiguous, although a warm ocean may have had that name all
// along.
std::optional<std::string> deep_warm_ocean(std::string_view biome) {
  if (biome != "minecraft:warm_ocean") return std::nullopt;
  loss::report_loss(2843, loss::LossKind::RenameAmbiguous, true,
                    "biome `minecraft:warm_ocean` may have been legacy warm_ocean or deep_warm_ocean; restored "
                    "deep_warm_ocean");
  return std::string("minecraft:deep_warm_ocean");
}

}  // namespace

void register_version(types::Registry& r) {
  // The table supplies just the forward half of the spec. The reverse half is unmerge, because a
  // plain reversed table could not report the names that have several sources.
  helpers::register_value_rename(r.biome, 2838, 0,
                                 RenameSpec(RenameSpec(kMerges).forward(), types::make_renamer(unmerge)));
}

// A separate step for version 2843 on the same biome type. It does not interfere with 2838, since
// neither ocean name occurs in kMerges.
void register_2843(types::Registry& r) {
  helpers::register_value_rename(
      r.biome, 2843, 0, RenameSpec(RenameSpec(kDeepWarmOcean).forward(), types::make_renamer(deep_warm_ocean)));
}

}  // namespace kelvara::dataconverter::versions::v2838
