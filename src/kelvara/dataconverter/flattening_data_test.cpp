// The generated flattening rows: their invariants, and their counts against the gaps report the
// generator writes beside them.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/flattening.hpp"

namespace kelvara::dataconverter::flattening {
namespace {

// Compares neighbours by key alone; values play no part, and an empty list counts as sorted.
bool sorted_by_key(const std::vector<Property>& properties) {
  return std::ranges::is_sorted(properties, {}, &Property::first);
}

// Walks the rows once for the checks on single rows and neighbours, then collects their block ids
// to check coverage. The row id is the message on most checks, so a failure names its row.
TEST(FlatteningData, BlockRowsKeepTheirInvariants) {
  const auto rows = block_rows();
  ASSERT_FALSE(rows.empty());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BlockRow& row = rows[i];
    EXPECT_LE(row.id, 4095);
    // The first row has no predecessor. Strictly less rejects a repeated id as well as one out of
    // order.
    if (i > 0) {
      EXPECT_LT(rows[i - 1].id, row.id) << "ids ascend, each once";
    }
    // Dividing by 16 drops the data value: these two blocks, packed ids 4048 to 4079, must have no
    // rows.
    EXPECT_NE(row.id / 16, 253) << row.id;
    EXPECT_NE(row.id / 16, 254) << row.id;
    EXPECT_TRUE(sorted_by_key(row.flat.properties)) << row.id;
    for (const FlatState& pre : row.legacy) EXPECT_TRUE(sorted_by_key(pre.properties)) << row.id;
  }
  // Every other block id has a row.
  std::set<int> blocks;
  // Blocks 0 to 255 are 256 ids; without 253 and 254 that leaves 254. The set counts a block once
  // however many data values it has.
  for (const BlockRow& row : rows) blocks.insert(row.id / 16);
  EXPECT_EQ(blocks.size(), 254u);
}

// Damage 0 is what an unknown damage value falls back to, so a legacy name without it would have
// no fallback. "minecraft:wool.14" therefore asks for "minecraft:wool.0".
TEST(FlatteningData, ItemKeysHaveADotAndEveryLegacyNameItsDamageZero) {
  std::set<std::string> keys;
  for (const auto& [key, flat] : item_flattening_pairs()) {
    // Must stop the test on failure, because the loop below cuts each key at its dot.
    ASSERT_NE(key.find('.'), std::string_view::npos) << key;
    keys.emplace(key);
  }
  for (const std::string& key : keys) EXPECT_TRUE(keys.contains(key.substr(0, key.find('.')) + ".0")) << key;
  EXPECT_EQ(flatten_item("minecraft:stone", 1), "minecraft:granite");
}

// "table NAME ROWS GAME_ROWS STATUS" lines of the report.
struct ReportLine {
  // `rows` must equal the count found in the compiled tables, while `game_rows` is the count that
  // a table marked "complete" has to reach.
  std::size_t rows = 0;
  std::size_t game_rows = 0;
  std::string status;
};

// Looks below the directory in the environment variable, or below the working directory when it is
// unset. A file that cannot be opened yields an empty map, which the caller's size check then
// turns into a failure.
std::map<std::string, ReportLine> read_gaps_report() {
  const char* dir = std::getenv("TERVANE_TESTDATA");
  const auto root = dir != nullptr ? std::filesystem::path(dir) : std::filesystem::current_path();
  std::ifstream in(root / "dataconverter" / "flattening_gaps.txt");
  std::map<std::string, ReportLine> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, name;
    ReportLine entry;
    // The kind is compared after all five fields have parsed, so a line with a missing or
    // non-numeric field is skipped. If a name occurs twice, emplace keeps the first.
    if (words >> kind >> name >> entry.rows >> entry.game_rows >> entry.status && kind == "table")
      lines.emplace(name, entry);
  }
  return lines;
}

// Recounts each table from the rows themselves and holds the result against the report, so data
// and report cannot drift apart unnoticed.
TEST(FlatteningData, TablesMatchTheGapsReport) {
  const auto rows = block_rows();
  std::size_t legacy_states = 0;
  for (const BlockRow& row : rows) legacy_states += row.legacy.size();
  std::set<std::string_view> requiring;
  // Counts legacy names, not pairs: stone.0 and stone.1 add one entry. The views point into static
  // keys and so outlive the set.
  for (const auto& [key, flat] : item_flattening_pairs()) requiring.insert(key.substr(0, key.find('.')));
  std::set<std::uint16_t> block_ids;
  std::size_t empty_rows = 0;
  std::map<std::string, std::size_t> rows_of_flat_state;
  for (const BlockRow& row : rows) {
    block_ids.insert(row.id / 16);
    if (row.legacy.empty()) ++empty_rows;
    // The canonical key makes equal name and properties one entry; water at level 0, under blocks
    // 8 and 9, reaches a count of 2.
    ++rows_of_flat_state[canon_key(row.flat.name, row.flat.properties)];
  }
  const auto in_several_rows = static_cast<std::size_t>(
      std::ranges::count_if(rows_of_flat_state, [](const auto& entry) { return entry.second > 1; }));
  const std::map<std::string, std::size_t> here = {
      {"block_rows", rows.size()},
      {"legacy_states", legacy_states},
      {"block_ids_with_rows", block_ids.size()},
      {"rows_without_legacy_states", empty_rows},
      {"flat_states_in_several_rows", in_several_rows},
      {"item_pairs", item_flattening_pairs().size()},
      {"items_requiring_flattening", requiring.size()},
      {"potion_ids", potion_ids().size()},
      {"spawn_egg_ids", spawn_egg_ids().size()},
      {"items_with_damage", items_with_damage().size()},
      {"entity_block_ids", entity_block_ids().size()},
  };
  const auto report = read_gaps_report();
  // Equal sizes, together with the lookup of each name below, mean that both sides hold exactly
  // the same names.
  ASSERT_EQ(report.size(), here.size()) << "the report names every table";
  for (const auto& [name, count] : here) {
    ASSERT_TRUE(report.contains(name)) << name;
    const ReportLine& line = report.at(name);
    EXPECT_EQ(line.rows, count) << name;
    // The status is checked both ways: "complete" needs the full count, and any other status needs
    // a different one, so a table that has been filled up must also change its status.
    if (line.status == "complete") {
      EXPECT_EQ(count, line.game_rows) << name;
    } else {
      EXPECT_NE(count, line.game_rows) << name << " is " << line.status;
    }
  }
  // The tables the sources give in full.
  for (const char* name : {"block_rows", "legacy_states", "block_ids_with_rows", "rows_without_legacy_states",
                           "potion_ids", "spawn_egg_ids", "items_with_damage", "entity_block_ids"})
    EXPECT_EQ(report.at(name).status, "complete") << name;
}

}  // namespace
}  // namespace kelvara::dataconverter::flattening
