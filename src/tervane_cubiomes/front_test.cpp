// The typed front: each operation's limits, availability and conversions, and what this build
// answers as not supported. One table holds the cases; each runs one operation with a cancel
// callback that counts its polls.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_cubiomes/decorations.hpp"
#include "tervane_cubiomes/ffi.hpp"
#include "tervane_cubiomes/finders.hpp"
#include "tervane_cubiomes/generator.hpp"
#include "tervane_cubiomes/loot.hpp"
#include "tervane_cubiomes/ravines.hpp"
#include "tervane_cubiomes/veins.hpp"

namespace tervane_cubiomes {
namespace {

using generator::Bounds;
using generator::GeneratorError;
using generator::Version;

// Dereferences the lookup without a check, so it may be given only names that from_name knows.
Version v(std::string_view name) { return *Version::from_name(name); }

TEST(Version, NamesAndDataVersionsMatchExactly) {
  EXPECT_EQ(Version::from_name("26.3")->number(), 40);
  EXPECT_EQ(Version::from_name("1.0.0")->number(), 3);
  EXPECT_EQ(Version::from_name("1.18.2")->number(), 22);
  EXPECT_EQ(Version::from_name("1.21.11")->name(), "1.21.11");
  // Near misses of real names: a cut-off patch number, a trailing space or dot, an added part.
  // They fail only if the whole name is compared, not a prefix.
  for (const std::string_view name : {"1.21", "1.21.4 ", "1.21.", "", "26.3.0", "1.0"}) {
    EXPECT_FALSE(Version::from_name(name)) << name;
  }
  // The explicit length of 7 puts the NUL inside the view, so a comparison that stopped at the NUL
  // would wrongly accept this name.
  EXPECT_FALSE(Version::from_name(std::string_view("1.21.4\0", 7)));
  EXPECT_EQ(Version::from_data_version(4671)->name(), "1.21.11");
  EXPECT_EQ(Version::from_data_version(2586)->name(), "1.16.5");
  EXPECT_EQ(Version::from_data_version(5023)->number(), 40);
  // Most of these are direct neighbours of numbers accepted above, such as 2585 and 2587 around
  // 2586, so a lookup that settled for the nearest version would fail.
  for (const std::int32_t data : {2587, 2585, 0, -1, 4672, 5024})
    EXPECT_FALSE(Version::from_data_version(data)) << data;
  for (const std::string_view name : {"1.1", "1.9.4", "1.21.10", "26.1.1"}) {
    EXPECT_EQ(Version::from_name(name)->name(), name);
  }
}

// Most checks come in pairs on two sides of a boundary, so moving a boundary past either version
// breaks one of them.
TEST(Availability, FollowsVersionsDimensionsAndKinds) {
  using decorations::Decoration;
  using finders::Structure;
  using finders::StructureKind;
  EXPECT_TRUE(veins::Vein::available(v("1.18.2")));
  EXPECT_FALSE(veins::Vein::available(v("1.17.1")));
  EXPECT_TRUE(ravines::ravines_available(v("26.3")));
  EXPECT_FALSE(ravines::ravines_available(v("1.16.5")));
  EXPECT_TRUE(loot::desert_pyramid_loot_available(v("1.21.1")));
  EXPECT_FALSE(loot::desert_pyramid_loot_available(v("1.20.6")));
  EXPECT_TRUE((Decoration{6}.available(v("26.2"), 0)));
  EXPECT_FALSE((Decoration{6}.available(v("26.1.2"), 0)));
  EXPECT_TRUE((Decoration{9}.available(v("1.19.4"), 1)));
  EXPECT_FALSE((Decoration{Decoration::kFossil}.available(v("1.19.2"), 0)));
  // Version and kind are the same in this pair, so the dimension alone decides.
  EXPECT_TRUE((Structure{StructureKind::Fortress}.available(v("1.21.4"), -1)));
  EXPECT_FALSE((Structure{StructureKind::Fortress}.available(v("1.21.4"), 0)));
  EXPECT_TRUE((Structure{StructureKind::DesertPyramid}.estimated(v("1.18.2"))));
  EXPECT_FALSE((Structure{StructureKind::Mansion}.estimated(v("1.17.1"))));
  // An abandoned camp counts as estimated in every version, even one as old as this, because
  // estimated does not consult availability.
  EXPECT_TRUE((Structure{StructureKind::AbandonedCamp}.estimated(v("1.0.0"))));
  EXPECT_FALSE((Structure{StructureKind::Village}.estimated(v("26.3"))));
  EXPECT_FALSE((Structure{StructureKind::Village}.variant(v("1.21.4"), 1, 0, 0)));
  // Unlike a village, a bastion has its own case in Structure::variant, so an empty answer here
  // means that the number from the entry was above 3.
  EXPECT_FALSE((Structure{StructureKind::Bastion}.variant(v("1.15.2"), 1, 0, 0)));
  // A newer version may be generated as an older one, while 1.21.4 and 1.8.9 map to themselves.
  EXPECT_EQ(generator::generated_as(v("26.3")), v("1.21.4"));
  EXPECT_EQ(generator::generated_as(v("1.21.4")), v("1.21.4"));
  EXPECT_EQ(generator::generated_as(v("1.8.9")), v("1.8.9"));
  EXPECT_EQ(generator::biome_colors()[3], ffi::colors()[3]);
}

// Counts its polls; asks to stop at once when told to.
struct Polls {
  int count = 0;
  bool stop = false;
  // The callback holds a pointer to this object, so the Polls must stay in place and outlive every
  // copy of the callback.
  generator::Cancel callback() {
    return [this] {
      ++count;
      return stop;
    };
  }
};

// Success (none) or the error of one operation.
using Outcome = std::optional<GeneratorError>;
// Drops the value and keeps the error, which lets operations with different result types share one
// table.
template <class T>
Outcome outcome(const generator::Result<T>& result) {
  return result ? Outcome{} : Outcome{result.error()};
}

// Runs every row of the table and compares both the outcome and the number of polls. The lambdas
// ahead of the table build the operations from the few arguments that vary, so a row shows just
// what is special about it.
TEST(TypedFront, EveryOperationChecksItsLimitsBeforeWorkAndSaysWhatIsNotThere) {
  using decorations::Decoration;
  using finders::Structure;
  using finders::StructureKind;
  using veins::Vein;
  using veins::VeinKind;
  constexpr auto iron = Vein{VeinKind::Iron};
  constexpr std::uint64_t seed = 123;
  // 512 blocks on each side, or 32 by 32 chunks.
  const Bounds square{-256, -256, 256, 256};

  struct Case {
    std::string name;
    // Becomes Polls::stop, so the operation is told to stop at its first poll.
    bool stop_at_once;
    std::function<Outcome(const generator::Cancel&)> run;
    Outcome expected;
    // The exact counts tie the table to how often the work polls: splitting the work differently
    // changes them even when the results stay the same.
    int polls;  // -1: any number
  };
  const auto biomes = [&](generator::BiomeArea area) {
    // The inner lambda copies what it uses, because the area is a parameter of the outer lambda
    // and is gone by the time the case runs.
    return [=](const generator::Cancel& c) { return outcome(generator::biomes_until(v("1.21.4"), seed, 0, area, c)); };
  };
  const auto structures = [&](StructureKind kind, std::int32_t dimension, Bounds b) {
    return [=](const generator::Cancel& c) {
      return outcome(finders::structures(v("1.21.4"), seed, dimension, Structure{kind}, b, c));
    };
  };
  const auto decorations = [&](std::string_view version, std::int32_t kind, Bounds b) {
    // The copied string_view still points to the caller's characters; the rows pass string
    // literals, which live for the whole program.
    return [=](const generator::Cancel& c) {
      return outcome(decorations::decorations(v(version), seed, 0, Decoration{kind}, b, c));
    };
  };
  const auto veins = [&](std::string_view version, std::int32_t x, std::int32_t z, std::int32_t step, std::int32_t nx,
                         std::int32_t nz) {
    return [=](const generator::Cancel& c) {
      return outcome(veins::vein_zones(v(version), seed, iron, x, z, step, nx, nz, c));
    };
  };
  const auto ravines = [&](std::string_view version, Bounds b) {
    return [=](const generator::Cancel& c) { return outcome(ravines::ravines(v(version), seed, b, c)); };
  };
  const auto slime = [&](std::int32_t x, std::int32_t z, std::int32_t w, std::int32_t h) {
    // The callback is accepted to fit the table but not passed on, so these rows expect 0 polls.
    return [=](const generator::Cancel&) { return outcome(finders::slime_chunks(seed, x, z, w, h)); };
  };
  // An Outcome without a value stands for success.
  const Outcome ok;
  const Outcome invalid = GeneratorError::Invalid;
  const Outcome unsupported = GeneratorError::Unsupported;
  const Outcome cancelled = GeneratorError::Cancelled;

  // Rows that expect Invalid or Unsupported mostly carry a callback that stops at once and expect
  // 0 polls. An operation that began its work before checking its limits would then show up as
  // Cancelled or with a poll counted. The border rows sit close together: at scale 256, two cells
  // from 117187 end at block 30,000,384, while one cell from 117186 ends at 29,999,872.
  const Case cases[] = {
      // Biome rectangles: limits first.
      {"biomes at scale 2", true, biomes({2, 0, 0, 16, 16}), invalid, 0},
      {"biomes at scale 8", true, biomes({8, 0, 0, 16, 16}), invalid, 0},
      {"biomes 257 wide", true, biomes({4, 0, 0, 257, 1}), invalid, 0},
      {"biomes 0 high", true, biomes({4, 0, 0, 1, 0}), invalid, 0},
      {"biomes past the border", true, biomes({256, 117187, 0, 2, 1}), invalid, 0},
      {"biomes to the border", false, biomes({256, 117186, 0, 1, 1}), ok, 1},
      {"biomes cancelled", true, biomes({4, -64, -64, 128, 128}), cancelled, 1},
      {"biomes", false, biomes({4, -64, -64, 128, 128}), ok, 8},
      // Structures.
      {"structures of no width", true, structures(StructureKind::Village, 0, {5, 0, 5, 100}), invalid, 0},
      {"structures too wide", true, structures(StructureKind::Village, 0, {0, 0, 131073, 16}), invalid, 0},
      {"structures past the border", true, structures(StructureKind::Village, 0, {30000000, 0, 30000001, 16}), invalid,
       0},
      {"fortress in the overworld", true, structures(StructureKind::Fortress, 0, square), unsupported, 0},
      {"too many mineshaft regions", true, structures(StructureKind::Mineshaft, 0, {0, 0, 131072, 131072}), invalid, 0},
      {"villages cancelled", true, structures(StructureKind::Village, 0, square), cancelled, 1},
      {"villages", false, structures(StructureKind::Village, 0, square), ok, 2},
      // Decorations.
      {"decorations too wide", true, decorations("1.21.4", 0, {0, 0, 16385, 16}), invalid, 0},
      {"decorations of no height", true, decorations("1.21.4", 0, {0, 16, 16, 16}), invalid, 0},
      {"kind 6 before 26.2", true, decorations("1.21.4", 6, square), unsupported, 0},
      {"decorations before 1.19.4", true, decorations("1.19.2", 0, square), unsupported, 0},
      {"decorations cancelled", true, decorations("1.21.4", 2, square), cancelled, 1},
      {"decorations", false, decorations("26.3", 4, {0, 0, 16384, 512}), ok, 32},
      // Ore veins: availability before the limits.
      {"veins of 1.17.1 with a bad step", true, veins("1.17.1", 0, 0, 6, 4, 4), unsupported, 0},
      {"veins of 1.17.1", true, veins("1.17.1", 0, 0, 16, 4, 4), unsupported, 0},
      {"vein step 6", true, veins("1.18.2", 0, 0, 6, 4, 4), invalid, 0},
      {"vein step 4,100", true, veins("1.18.2", 0, 0, 4100, 1, 1), invalid, 0},
      {"vein origin 2", true, veins("1.18.2", 2, 0, 16, 4, 4), invalid, 0},
      {"1,025 vein cells", true, veins("1.18.2", 0, 0, 4, 1025, 1), invalid, 0},
      {"veins past the border", true, veins("1.18.2", 29999996, 0, 8, 1, 1), invalid, 0},
      {"veins cancelled", true, veins("1.18.2", 0, 0, 16, 4, 4), cancelled, 1},
      {"veins", false, veins("1.18.2", 0, 0, 16, 4, 4), ok, 17},
      // Ravines: limits before availability.
      {"ravines of 1.17.1 too wide", true, ravines("1.17.1", {0, 0, 16385, 16}), invalid, 0},
      {"ravines of 1.17.1", true, ravines("1.17.1", square), unsupported, 0},
      {"ravines cancelled", true, ravines("1.18.2", square), cancelled, 1},
      {"ravines", false, ravines("1.18.2", square), ok, 32},
      // Slime chunks take no callback.
      {"slime width 0", false, slime(0, 0, 0, 4), invalid, 0},
      {"slime 1,025 high", false, slime(0, 0, 4, 1025), invalid, 0},
      {"slime at chunk 2,000,000", false, slime(2000000, -2000000, 1024, 1024), ok, 0},
      {"slime at chunk 2,000,001", false, slime(2000001, 0, 1, 1), invalid, 0},
      {"strongholds cancelled", true,
       [&](const generator::Cancel& c) { return outcome(ffi::strongholds(v("1.21.4"), seed, 128, c)); }, cancelled, 1},
      {"strongholds", false,
       [&](const generator::Cancel& c) { return outcome(ffi::strongholds(v("1.21.4"), seed, 128, c)); }, ok, 128},
      {"no strongholds asked for", true,
       [&](const generator::Cancel& c) { return outcome(ffi::strongholds(v("1.21.4"), seed, 0, c)); }, ok, 0},
      {"spawn", false, [&](const generator::Cancel&) { return outcome(finders::spawn(v("1.21.4"), seed)); }, ok, 0},
      {"pyramid chests before 1.21.1", false,
       [&](const generator::Cancel&) { return outcome(loot::desert_pyramid_chests(v("1.20.6"), seed, 0, 0)); }, ok, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a new counter; the count that is not named here starts at 0.
    Polls polls{.stop = c.stop_at_once};
    // Declared after polls, so the callback is destroyed before the object it points to.
    const generator::Cancel cancel = polls.callback();
    // The name is printed on failure, since all rows share this one line.
    EXPECT_EQ(c.run(cancel), c.expected) << c.name;
    if (c.polls >= 0) {
      EXPECT_EQ(polls.count, c.polls) << c.name;
    }
  }
}

TEST(TypedFront, ResultsAreConvertedFromTheFlatLists) {
  using finders::StructureKind;
  constexpr std::uint64_t seed = 20260101;
  // Decorations: flags from the flag word.
  const auto lakes = decorations::decorations(v("1.21.4"), seed, 0, {decorations::Decoration::kLavaLake},
                                              {-2048, -2048, 2048, 2048}, {});
  // An assertion rather than an expectation, because the lines below dereference the result.
  ASSERT_TRUE(lakes);
  // Without this an empty list would pass the loop below without checking anything.
  ASSERT_FALSE(lakes->empty());
  for (const auto& hit : *lakes) {
    EXPECT_TRUE(hit.surface);
    EXPECT_FALSE(hit.unchecked);  // its biomes were checked
    EXPECT_FALSE(hit.uncertain);  // one lake at most per chunk
  }
  const auto many = decorations::decorations(v("1.21.4"), seed, 0, {4}, {0, 0, 64, 16}, {});
  ASSERT_TRUE(many);
  // The next two checks read elements 0 and 1, so the test has to end here if there are fewer.
  ASSERT_GE(many->size(), 2U);
  EXPECT_FALSE((*many)[0].uncertain);
  // The area is one chunk high in z, so x >> 4 alone tells the chunks apart. A second hit in the
  // same chunk must be marked uncertain; one in another chunk need not be.
  EXPECT_TRUE((*many)[1].uncertain || (*many)[1].x >> 4 != (*many)[0].x >> 4);

  // Ravines: records with their paths.
  const auto found = ravines::ravines(v("1.21.11"), seed, {-1024, -1024, 1024, 1024}, {});
  ASSERT_TRUE(found);
  ASSERT_FALSE(found->empty());
  for (const auto& ravine : *found) {
    // The same range that ravine_in_chunk gives its steps: three quarters of 112 is 84.
    EXPECT_GE(ravine.path.size(), 84U);
    EXPECT_LE(ravine.path.size(), 112U);
    // The lower bound belongs to the area and the upper one does not.
    EXPECT_GE(ravine.x, -1024);
    EXPECT_LT(ravine.x, 1024);
  }

  // Slime chunks: the known chunks of seed 0.
  const auto slime = finders::slime_chunks(0, -4, -4, 8, 8);
  ASSERT_TRUE(slime);
  std::vector<generator::Position> chunks;
  for (int i = 0; i < 64; ++i) {
    // Turns the row-by-row index back into a chunk: index 13 gives x = 13 % 8 - 4 = 1 and z = 13 /
    // 8 - 4 = -3, the first chunk expected below.
    if ((*slime)[static_cast<std::size_t>(i)]) chunks.push_back({i % 8 - 4, i / 8 - 4});
  }
  // Comparing the whole list also proves that the other 60 chunks are not flagged, and that rows
  // run along x.
  EXPECT_EQ(chunks, (std::vector<generator::Position>{{1, -3}, {2, -3}, {-2, 0}, {2, 2}}));

  // Pyramid chests: four in the block's chunk.
  const auto chests = loot::desert_pyramid_chests(v("26.3"), seed, -33, 70);
  ASSERT_TRUE(chests);
  ASSERT_EQ(chests->size(), 4U);
  for (const auto& chest : *chests) {
    // Block -33 lies in chunk -3, as the shift rounds down; a division that truncates would give
    // -2. Block 70 lies in chunk 4.
    EXPECT_EQ(chest.x >> 4, -3);
    EXPECT_EQ(chest.z >> 4, 4);
    EXPECT_LE(chest.enchanted_golden_apples, 4);
  }

  // Veins: a cell is its strength, none without a vein, and exactly 0 is a strength.
  EXPECT_EQ(veins::vein_cell(0.0F), 0.0F);
  EXPECT_EQ(veins::vein_cell(0.25F), 0.25F);
  EXPECT_FALSE(veins::vein_cell(-1.0F));
  // A value just below 0 makes sure that the sign decides and that small negatives are not rounded
  // to a strength of 0.
  EXPECT_FALSE(veins::vein_cell(-0.001F));
  // NaN compares false with everything, so a test written as value < 0 alone would let it through
  // as a strength.
  EXPECT_FALSE(veins::vein_cell(std::numeric_limits<float>::quiet_NaN()));
  const auto zones = veins::vein_zones(v("1.21.4"), seed, {veins::VeinKind::Copper}, -2048, -1536, 16, 24, 24, {});
  ASSERT_TRUE(zones);
  // 24 by 24 cells, one optional strength for each.
  ASSERT_EQ(zones->size(), 576U);
  // Asking for at least one filled and one empty cell rules out a conversion that gives the same
  // answer everywhere.
  EXPECT_TRUE(std::any_of(zones->begin(), zones->end(), [](const auto& cell) { return cell.has_value(); }));
  EXPECT_TRUE(std::any_of(zones->begin(), zones->end(), [](const auto& cell) { return !cell.has_value(); }));
}

TEST(FfiPoll, AnEmptyCallbackNeverStopsAndAThrowingOneStopsWithoutEscaping) {
  const generator::Cancel empty;
  // poll takes a non-const pointer because it is called from C, but it only reads the callback.
  EXPECT_EQ(ffi::poll(const_cast<generator::Cancel*>(&empty)), 0);
  EXPECT_EQ(ffi::poll(nullptr), 0);
  // Declared as Cancel and not as auto, because poll casts the context back to exactly that type
  // and the address of a bare lambda would not fit.
  generator::Cancel yes = [] { return true; };
  generator::Cancel no = [] { return false; };
  generator::Cancel failing = []() -> bool { throw std::runtime_error("the check broke"); };
  EXPECT_EQ(ffi::poll(&yes), 1);
  EXPECT_EQ(ffi::poll(&no), 0);
  // poll is noexcept, so an exception that got past its catch would end the whole test program
  // rather than fail this line.
  EXPECT_EQ(ffi::poll(&failing), 1);
  // Through a whole operation: the failure stays inside and the work stops.
  const auto result =
      decorations::decorations(v("1.21.4"), 1, 0, {decorations::Decoration::kFossil}, {0, 0, 64, 64}, failing);
  // The failing callback comes out as an ordinary cancellation, which the caller cannot tell from
  // a requested stop.
  EXPECT_EQ(result, std::unexpected(GeneratorError::Cancelled));
}

}  // namespace
}  // namespace tervane_cubiomes
