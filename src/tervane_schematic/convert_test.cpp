/*
 * Runs small hand-made schematics through convert, report and to_bytes_for_data_version and
 * compares the losses, their order and the recorded versions. Blocks go into the default region,
 * and the target catalogue is filled with just the variants a case needs, so whatever is left out
 * counts as unknown. Cell counts differ between groups, which lets a count in a loss be traced
 * back to its states. Conversion works in place, so a test that needs the input twice copies it
 * first.
 */
#include "tervane_schematic/convert.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace tervane_schematic::convert {
namespace {

using kelvara::block_state::BlockState;
using kelvara::dataconverter::loss::LossEntry;
using kelvara::dataconverter::loss::LossKind;
using kelvara::universal_schematic::UniversalSchematic;
using tervane_block_assets::BlockCatalog;

// Advances the caller's x with each cell, so groups filled one after another never overwrite each
// other and each keeps its full count.
void fill(UniversalSchematic& schematic, int& x, int count, const BlockState& state) {
  for (int i = 0; i < count; ++i) schematic.default_region.set_block(x++, 0, 0, state);
}

// With no version recorded, the schematic is taken to have kDefaultDataVersion. That equals the
// target 4790, so the direction is Same, and the assumed version is also what the result gives as
// its origin.
TEST(Convert, NoRecordedVersionToTheDefaultIsTheSameVersion) {
  UniversalSchematic schematic("s");
  BlockCatalog target;
  Conversion result = convert(schematic, 4790, Catalogs{nullptr, target});
  EXPECT_EQ(result.from, 4790);
  EXPECT_EQ(result.direction, Direction::Same);
  EXPECT_TRUE(result.losses.empty());
}

// The catalogue is empty and so does not know stone, yet nothing is reported: 3000 to 3100 goes
// forward without crossing the flattening, and the block check is left out for such a step.
TEST(Convert, AnUpgradeReportsNothingEvenWithCatalogues) {
  UniversalSchematic schematic("s");
  schematic.metadata.data_version = 3000;
  schematic.default_region.set_block(0, 0, 0, BlockState("minecraft:stone"));
  BlockCatalog empty;
  Conversion result = convert(schematic, 3100, Catalogs{nullptr, empty});
  EXPECT_EQ(result.direction, Direction::Forward);
  EXPECT_TRUE(result.losses.empty());
  EXPECT_EQ(schematic.metadata.data_version, 3100);
}

// Across the flattening a legacy state the tables do not cover keeps its old name: the engine says
// so once for its cells, and the target's catalogue names the block.
TEST(Convert, AnUpgradeAcrossTheFlatteningNamesTheStatesTheTablesLeftAlone) {
  UniversalSchematic schematic("s");
  schematic.metadata.data_version = 1343;
  int x = 0;
  // The tables turn this state into minecraft:granite, which the target lists, so its 2 cells
  // cause no loss. The teal wool has no table row and yields two: one from the engine and one from
  // the block check.
  fill(schematic, x, 2, BlockState("minecraft:stone").with_property("variant", "granite"));
  fill(schematic, x, 3, BlockState("minecraft:wool").with_property("color", "teal"));
  BlockCatalog target;
  target.add_variant("minecraft:granite", "");
  target.add_variant("minecraft:white_banner", "rotation=0");
  Conversion result = convert(schematic, 1451, Catalogs{nullptr, target});
  EXPECT_EQ(result.direction, Direction::Forward);
  // The two lines differ in what they point at. The engine names a palette slot and carries its
  // own step's version, 1450; the block check names the block and carries the requested target,
  // 1451. Both count the same 3 cells.
  EXPECT_EQ(result.losses,
            (std::vector<Loss>{{"palette[2] minecraft:wool",
                                "minecraft:wool[color=teal] is no 1.12 block state of the flattening tables; kept as it was",
                                "flattening_unknown_block", 3, 1450, Severity::Lost},
                               {"minecraft:wool", "minecraft:wool does not exist in data version 1451", "missing_block",
                                3, 1451, Severity::Lost}}));
}

TEST(Convert, ADowngradeChecksBlocksAndPropertiesAgainstTheTargetCatalogue) {
  UniversalSchematic schematic("s");
  schematic.metadata.data_version = 4000;
  int x = 0;
  fill(schematic, x, 40, BlockState("minecraft:new_block"));
  auto lamp = BlockState("minecraft:lamp").with_property("color", "teal");
  // Together with the next group this gives the 15 expected below: 10 cells with only color=teal
  // and 5 that also have lit=true. The loss is counted per property value across states, and
  // lit=true adds none because the target knows it.
  fill(schematic, x, 10, lamp);
  fill(schematic, x, 5, BlockState("minecraft:lamp").with_property("lit", "true").with_property("color", "teal"));
  fill(schematic, x, 3, BlockState("minecraft:lamp").with_property("glow", "yes"));
  fill(schematic, x, 2, BlockState("minecraft:lamp").with_property("mystery", "1"));

  BlockCatalog target;
  target.add_variant("minecraft:lamp", "color=red,lit=true");
  target.add_variant("minecraft:lamp", "color=blue,lit=false");
  BlockCatalog source;
  // Lists glow but not mystery. The target knows neither key, so only the 3 glow cells are
  // reported, and the 2 mystery cells pass without a loss.
  source.add_variant("minecraft:lamp", "glow=yes");

  UniversalSchematic copy = schematic;
  Conversion without_source = convert(copy, 3900, Catalogs{nullptr, target});
  Conversion result = convert(schematic, 3900, Catalogs{&source, target});
  EXPECT_EQ(result.direction, Direction::Backward);
  // The indexed checks below would read past the end if there were fewer losses.
  ASSERT_EQ(result.losses.size(), 3u);
  EXPECT_EQ(result.losses[0], (Loss{"minecraft:new_block", "minecraft:new_block does not exist in data version 3900",
                                    "missing_block", 40, 3900, Severity::Lost}));
  EXPECT_EQ(result.losses[1],
            (Loss{"minecraft:lamp[color=teal]", "data version 3900 does not know color=teal; the default is used",
                  "unknown_property", 15, 3900, Severity::Approximated}));
  EXPECT_EQ(result.losses[2].location, "minecraft:lamp[glow=yes]");
  EXPECT_EQ(result.losses[2].count, 3u);
  // The key the target lacks counts only when the source catalogue lists it.
  EXPECT_EQ(without_source.losses.size(), 2u);
}

TEST(ConversionReport, EngineEntriesKeepTheirOrderWithinEachSeverity) {
  UniversalSchematic converted("s");
  converted.default_region.set_block(0, 0, 0, BlockState("minecraft:gone"));
  BlockCatalog target;
  // The approximated entry comes first on purpose: it must end up last, while the two dropped ones
  // keep their order and the missing block found by the check follows them.
  std::vector<LossEntry> engine = {
      {"palette[0] a", "approximated", 3000, true, LossKind::FlatteningAmbiguous},
      {"entity[0] b", "dropped", 3000, false, LossKind::ComponentDropped},
      {"entity[1] c", "dropped too", 3000, false, LossKind::Other},
  };
  // 3100 to 3000 is a downgrade, so the block check runs on top of the given entries. The entries
  // are passed by value, which leaves them whole for the second call.
  Conversion result = report(converted, 3100, 3000, engine, Catalogs{nullptr, target});
  std::vector<std::string> kinds;
  kinds.reserve(result.losses.size());
  for (const auto& loss : result.losses) kinds.push_back(loss.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"component_dropped", "other", "missing_block", "flattening_ambiguous"}));
  EXPECT_EQ(result.losses[0].location, "entity[0] b");
  EXPECT_EQ(result.losses[0].count, 1u);
  EXPECT_EQ(result.losses[3].severity, Severity::Approximated);
  // Without catalogues the committed block lists of the target release decide.
  const auto listed = report(converted, 3100, 3000, engine, std::nullopt);
  ASSERT_EQ(listed.losses.size(), 4u);
  EXPECT_EQ(listed.losses[2].kind, "missing_block");
  EXPECT_EQ(listed.losses[2].location, "minecraft:gone");
}

// Downgrading blocks of 1.21 without a catalogue reports what each older release lacks.
TEST(ConversionReport, WithoutCataloguesTheReleaseBlockListsReportWhatTheTargetLacks) {
  UniversalSchematic schematic("s");
  schematic.metadata.data_version = 3953;  // 1.21
  schematic.default_region.set_block(0, 0, 0, BlockState("minecraft:copper_ore"));
  schematic.default_region.set_block(1, 0, 0, BlockState("minecraft:lantern").with_property("hanging", "false"));
  schematic.default_region.set_block(2, 0, 0, BlockState("minecraft:oak_leaves")
                                                  .with_property("distance", "7")
                                                  .with_property("persistent", "true")
                                                  .with_property("waterlogged", "true"));
  struct Want {
    std::int32_t target;
    std::vector<std::string> locations;
  };
  // A missing block is reported by name alone: for 1631 the lantern appears without a line for its
  // hanging property. For 2586 the lantern is known, so only the ore and the waterlogged leaves
  // remain. The lists are in sorted order to match the sorted result.
  for (const Want& want : {Want{2586, {"minecraft:copper_ore", "minecraft:oak_leaves[waterlogged=true]"}},
                           Want{1631, {"minecraft:copper_ore", "minecraft:lantern",
                                       "minecraft:oak_leaves[waterlogged=true]"}}}) {
    auto copy = schematic;
    const Conversion result = convert(copy, want.target, std::nullopt);
    std::vector<std::string> got;
    got.reserve(result.losses.size());
    for (const auto& loss : result.losses)
      if (loss.kind == "missing_block" || loss.kind == "unknown_property") got.push_back(loss.location);
    std::ranges::sort(got);
    EXPECT_EQ(got, want.locations) << want.target;
  }
}

TEST(ToBytesForDataVersion, LeavesTheGivenSchematicAlone) {
  UniversalSchematic schematic("s");
  schematic.metadata.data_version = 4000;
  schematic.default_region.set_block(0, 0, 0, BlockState("minecraft:new_block"));
  // Kept from before the call, since the version alone would not show whether the blocks had been
  // touched.
  const auto palette = schematic.default_region.palette;
  BlockCatalog target;
  auto written = to_bytes_for_data_version(schematic, 3900, Catalogs{nullptr, target});
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_FALSE(written->first.empty());
  EXPECT_EQ(written->second.losses.size(), 1u);
  EXPECT_EQ(schematic.metadata.data_version, 4000);
  EXPECT_EQ(schematic.default_region.palette, palette);
  // Reading the bytes back shows that the target version went into the written copy, while the
  // given schematic still records 4000.
  auto reread = document::load_litematic(written->first);
  ASSERT_TRUE(reread);
  EXPECT_EQ(document::recorded_data_version(*reread), 3900);
}

}  // namespace
}  // namespace tervane_schematic::convert
