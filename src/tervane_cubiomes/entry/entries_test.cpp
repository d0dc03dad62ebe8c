/*
 * Calls the C entry points with small fixed requests and checks the answers against known values,
 * a direct recomputation or a second run. Output buffers are often prefilled with a marker, so
 * that a cell the entry left alone can be told from one it wrote. Long calls take a poll callback
 * and a context pointer. The tests pass a counter there, and the number of polls shows how the
 * work is split into rows or strips and where a cancel takes effect. Refused requests are expected
 * to leave both the poll count and the buffer as they were.
 */
#include "tervane_cubiomes/entry/entries.hpp"

#include <algorithm>
#include <array>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "tervane_cubiomes/terrain/ore_veins.hpp"

namespace {

using Chunk = std::pair<int, int>;

// Counts its polls and asks to stop from the given poll on (0: never).
struct Canceller {
  int polls = 0;
  int stop_at = 0;
  // Static, so its address fits a plain C callback; the object itself travels through the context
  // pointer. Once reached, the stop holds: with stop_at = 2 the answers are 0, 1, 1 and so on.
  static int poll(void* context) {
    auto* self = static_cast<Canceller*>(context);
    ++self->polls;
    return self->stop_at != 0 && self->polls >= self->stop_at ? 1 : 0;
  }
};

std::vector<Chunk> slime_chunks(std::uint64_t seed) {
  std::array<std::uint8_t, 64> flags{};
  // Seven is neither of the two legal answers, so a byte the entry skipped fails the check below.
  flags.fill(7);
  tervane_cubiomes_slime(seed, -4, -4, 8, 8, flags.data());
  std::vector<Chunk> found;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      // Rows run along z and columns along x: index 10 is i = 1, j = 2, which is chunk x -2, z -3.
      const auto flag = flags[(static_cast<std::size_t>(i) * 8) + static_cast<std::size_t>(j)];
      EXPECT_TRUE(flag == 0 || flag == 1) << int{flag};
      if (flag == 1) found.emplace_back(j - 4, i - 4);
    }
  }
  // The scan finds chunks by z first, while the expected lists are ordered by x. For seed 0 the
  // scan meets (1, -3) before (-2, 0), and sorting puts (-2, 0) in front.
  std::sort(found.begin(), found.end());
  return found;
}

TEST(SlimeEntry, KnownSeedsGiveTheirSlimeChunksAsZeroOrOneBytes) {
  EXPECT_EQ(slime_chunks(0), (std::vector<Chunk>{{-2, 0}, {1, -3}, {2, -3}, {2, 2}}));
  EXPECT_EQ(slime_chunks(12345), (std::vector<Chunk>{{-4, 0}, {-2, -4}, {-2, 1}, {-1, 2}, {0, -2}, {3, 0}}));
}

// One side is zero in the first call and the other is negative in the second. A negative side must
// count as empty, not turn into a huge unsigned size.
TEST(SlimeEntry, AnEmptyRectangleWritesNothing) {
  std::array<std::uint8_t, 4> flags{9, 9, 9, 9};
  tervane_cubiomes_slime(0, 0, 0, 0, 4, flags.data());
  tervane_cubiomes_slime(0, 0, 0, 4, -1, flags.data());
  EXPECT_EQ(flags, (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
}

TEST(GenerateEntry, AWrongLengthIsRefusedBeforeAnythingIsWritten) {
  std::vector<std::int32_t> output(40 * 16, -7);
  Canceller canceller;
  // The buffer really holds 640 cells, but the length passed is 639. The entry must compare that
  // number with 40 × 16 and refuse before its first poll.
  EXPECT_EQ(
      tervane_cubiomes_generate(26, 1, 0, 4, 0, 0, 40, 16, output.data(), 40 * 16 - 1, &Canceller::poll, &canceller),
      TERVANE_CUBIOMES_INVALID);
  EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](std::int32_t v) { return v == -7; }));
  EXPECT_EQ(canceller.polls, 0);
}

TEST(GenerateEntry, FortyRowsRunAsThreeStripsEachPolledFirst) {
  std::vector<std::int32_t> output(40 * 40, -7);
  Canceller canceller;
  EXPECT_EQ(
      tervane_cubiomes_generate(28, 1, 0, 4, 0, 0, 40, 40, output.data(), output.size(), &Canceller::poll, &canceller),
      TERVANE_CUBIOMES_OK);
  // Forty rows make strips of 16, 16 and 8, with one poll ahead of each.
  EXPECT_EQ(canceller.polls, 3);
  EXPECT_TRUE(std::none_of(output.begin(), output.end(), [](std::int32_t v) { return v < 0 || v > 255; }));

  // Without the refill, cells left from the finished run would pass for output of the cancelled
  // one.
  std::fill(output.begin(), output.end(), -7);
  Canceller stopping{.stop_at = 2};
  EXPECT_EQ(
      tervane_cubiomes_generate(28, 1, 0, 4, 0, 0, 40, 40, output.data(), output.size(), &Canceller::poll, &stopping),
      TERVANE_CUBIOMES_CANCELLED);
  // The first poll lets rows 0 to 15 through and the second stops the call, so cell 640, the start
  // of row 16, keeps its marker.
  EXPECT_EQ(stopping.polls, 2);
  EXPECT_NE(output[0], -7);        // the first strip was written
  EXPECT_EQ(output[16 * 40], -7);  // the second was not
}

TEST(StructureEntry, AvailabilityFollowsTheKindTableWithTheNetherRuinedPortal) {
  // The region size is in blocks, a multiple of the 16-block chunk: 640 is 40 chunks, 432 is 27.
  // Where a kind is not available the expected size is 0.
  struct Case {
    int version, dimension, index, available, region_blocks;
  };
  const Case cases[] = {
      {26, 0, 24, 0, 0},     // no such index
      {26, 0, -1, 0, 0},     //
      {26, -1, 10, 1, 640},  // the nether ruined portal, its own id
      {21, -1, 10, 1, 400},  // whose regions were smaller up to 1.17
      {26, 0, 10, 1, 640},   // the overworld ruined portal
      {18, -1, 10, 0, 0},    // no ruined portals before 1.16
      {26, 0, 14, 0, 0},     // no fortress in the overworld
      {26, -1, 14, 1, 432},  //
      {15, -1, 14, 1, 256},  // fortress regions before 1.16
      {22, 0, 4, 1, 544},    // villages from 1.18
      {26, 1, 16, 1, 320},   // end city
      {26, 0, 13, 1, 544},   // trial chambers from 1.21
      {25, 0, 13, 0, 0},     //
      {41, 0, 0, 0, 0},      // unknown version
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tervane_cubiomes_structure_available(c.version, c.dimension, c.index), c.available)
        << c.version << " " << c.dimension << " " << c.index;
    EXPECT_EQ(tervane_cubiomes_region_blocks(c.version, c.dimension, c.index), c.region_blocks)
        << c.version << " " << c.dimension << " " << c.index;
  }
}

// Searches version 26, seed 42, with room for 32 positions of two values each. The positions are
// dropped; callers look at the status, the polls and the count. The count starts at 99, so a later
// 0 proves that the entry set it.
int search(int index, int dimension, std::int32_t min_x, std::int32_t min_z, std::int32_t max_x, std::int32_t max_z,
           Canceller& canceller, std::size_t& count) {
  std::array<std::int32_t, 64> positions{};
  count = 99;
  return tervane_cubiomes_structures(26, 42, dimension, index, min_x, min_z, max_x, max_z, positions.data(), 32, &count,
                                     &Canceller::poll, &canceller);
}

TEST(StructureEntry, EmptyRangesPollOncePerRowAndFindNothing) {
  std::size_t count = 0;
  Canceller canceller;
  // Villages: regions of 544 blocks. Min x equal to max x: nothing inside three region rows.
  EXPECT_EQ(search(4, 0, 100, -500, 100, 1000, canceller, count), TERVANE_CUBIOMES_OK);
  EXPECT_EQ(count, 0U);
  // Blocks -500 to 999 touch region rows -1, 0 and 1 of 544 blocks, so there are three polls
  // although no column is searched.
  EXPECT_EQ(canceller.polls, 3);

  Canceller stopping{.stop_at = 2};
  EXPECT_EQ(search(4, 0, 100, -500, 100, 1000, stopping, count), TERVANE_CUBIOMES_CANCELLED);
  EXPECT_EQ(stopping.polls, 2);

  // Min z equal to max z leaves no row at all, so here even the polls disappear.
  Canceller no_rows;
  EXPECT_EQ(search(4, 0, 0, 0, 1000, 0, no_rows, count), TERVANE_CUBIOMES_OK);
  EXPECT_EQ(no_rows.polls, 0);
  EXPECT_EQ(count, 0U);
}

TEST(StructureEntry, AFullListAndAnUnknownKindAreReported) {
  std::size_t count = 0;
  Canceller canceller;
  std::array<std::int32_t, 2> one{};
  // Mineshafts fill a 2,000-block square with many more than one.
  EXPECT_EQ(tervane_cubiomes_structures(26, 42, 0, 19, -1000, -1000, 1000, 1000, one.data(), 1, &count,
                                        &Canceller::poll, &canceller),
            TERVANE_CUBIOMES_FULL);
  // The count is in positions, not in values: one position fills both places of the array.
  EXPECT_EQ(count, 1U);
  EXPECT_EQ(search(24, 0, -2000, -2000, 2000, 2000, canceller, count), TERVANE_CUBIOMES_INVALID);
  // Index 14 is a known kind, but the availability table has no fortress in dimension 0. That is
  // refused just like the unknown index 24, rather than answered with an empty list.
  EXPECT_EQ(search(14, 0, -2000, -2000, 2000, 2000, canceller, count), TERVANE_CUBIOMES_INVALID);
  EXPECT_EQ(count, 0U);
}

// The third argument is the same kind index as in the availability table, and -1 means that there
// is no variant to report.
TEST(StructureEntry, VariantsComeOnlyFromTheirVersions) {
  EXPECT_EQ(tervane_cubiomes_variant(11, 42, 16, 0, 0), -1);  // end cities before 1.9
  EXPECT_EQ(tervane_cubiomes_variant(18, 42, 15, 0, 0), -1);  // bastions before 1.16.1
  EXPECT_EQ(tervane_cubiomes_variant(26, 42, 4, 0, 0), -1);   // villages have none here
  EXPECT_EQ(tervane_cubiomes_variant(41, 42, 3, 0, 0), -1);
  EXPECT_EQ(tervane_cubiomes_variant(26, 42, 24, 0, 0), -1);
}

// The buffer has room for 130, two more than the world holds, so the first call must end by itself
// at 128. The three-stronghold world shows the same for older versions.
TEST(StrongholdAndSpawnEntries, StrongholdsStopAtTheWorldsCountOrTheCapacity) {
  std::array<std::int32_t, 2 * 130> positions{};
  std::size_t count = 5;
  Canceller canceller;
  EXPECT_EQ(tervane_cubiomes_strongholds(28, 42, positions.data(), 130, &count, &Canceller::poll, &canceller),
            TERVANE_CUBIOMES_OK);
  EXPECT_EQ(count, 128U);
  EXPECT_EQ(canceller.polls, 129);  // the last poll comes before the step that ends
  EXPECT_EQ(tervane_cubiomes_strongholds(11, 42, positions.data(), 130, &count, nullptr, nullptr), TERVANE_CUBIOMES_OK);
  EXPECT_EQ(count, 3U);  // before 1.9 a world has three
  // A capacity below the world's count is a normal way to ask for the first few: the status stays
  // OK, unlike the structure search, which reports a full list.
  EXPECT_EQ(tervane_cubiomes_strongholds(28, 42, positions.data(), 2, &count, nullptr, nullptr), TERVANE_CUBIOMES_OK);
  EXPECT_EQ(count, 2U);
  count = 5;
  Canceller untouched;
  // With no room the entry returns before its first poll, yet it still has to replace the stale 5
  // in the count.
  EXPECT_EQ(tervane_cubiomes_strongholds(26, 42, positions.data(), 0, &count, &Canceller::poll, &untouched),
            TERVANE_CUBIOMES_OK);
  EXPECT_EQ(count, 0U);
  EXPECT_EQ(untouched.polls, 0);
}

TEST(ColorsEntry, CopiesTheKitsBiomeColourTable) {
  // Three bytes for each of 256 biome ids, so id 1 starts at byte 3.
  std::array<std::uint8_t, 768> colors{};
  tervane_cubiomes_colors(colors.data());
  EXPECT_EQ((std::array<int, 3>{colors[3], colors[4], colors[5]}), (std::array<int, 3>{0x8D, 0xB3, 0x60}));  // plains
  EXPECT_EQ((std::array<int, 3>{colors[0], colors[1], colors[2]}), (std::array<int, 3>{0, 0, 0x70}));        // ocean
}

TEST(VeinEntry, InvalidRequestsAreRefusedWithoutWork) {
  struct Case {
    int version, kind;
    std::int32_t x, z, step, nx, nz;
  };
  // The rows break one rule after another: kind 3 and 0, steps 2 and 6 that are not multiples of
  // 4, an x and a z off the 4-block grid, an empty and a negative side, and a version too old. In
  // the last row x is a multiple of 4, but 2147483644 + 4 × 16 passes 2147483647.
  const Case cases[] = {
      {26, 3, 0, 0, 16, 4, 4}, {26, 0, 0, 0, 16, 4, 4},          {26, 1, 0, 0, 2, 4, 4},  {26, 1, 0, 0, 6, 4, 4},
      {26, 1, 2, 0, 16, 4, 4}, {26, 1, 0, -2, 16, 4, 4},         {26, 1, 0, 0, 16, 0, 4}, {26, 2, 0, 0, 16, 4, -1},
      {21, 1, 0, 0, 16, 4, 4}, {26, 1, 2147483644, 0, 16, 4, 4},  // past the last block coordinate
  };
  for (const auto& c : cases) {
    std::array<float, 16> values{};
    values.fill(5.0F);
    Canceller canceller;
    EXPECT_EQ(tervane_cubiomes_vein_zones(c.version, 7, c.kind, c.x, c.z, c.step, c.nx, c.nz, values.data(),
                                          &Canceller::poll, &canceller),
              TERVANE_CUBIOMES_INVALID)
        << c.kind << " " << c.step << " " << c.x;
    EXPECT_EQ(canceller.polls, 0);
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return v == 5.0F; }));
  }
}

// The strongest vein of the kind at a fine point, straight from the zone function.
float fine_point(const tervane_cubiomes::terrain::OreVeinNoise& noise, int kind, std::int32_t x, std::int32_t z) {
  // Stays at -1 when no level holds this kind. A strength of 0 still counts as a vein, so the
  // tests compare with >= 0.
  float best = -1;
  for (int level = 0; level < 7; ++level) {
    // Seven levels, 8 blocks apart: y 0 to 48 for kind 1, and -56 to -8 for kind 2.
    const int y = (kind == 1 ? 0 : -56) + level * 8;
    float strength = 0;
    if (tervane_cubiomes::terrain::ore_vein_zone(noise, x, y, z, &strength) == kind) best = std::max(best, strength);
  }
  return best;
}

TEST(VeinEntry, EachCellTakesTheStrongestPointOfItsSquareBordersIncluded) {
  constexpr std::uint64_t seed = 8675309;
  for (const int step : {4, 8, 12}) {
    for (const int kind : {1, 2}) {
      constexpr int cells = 24;
      // A corner of this seed where both kinds run, some cells with a vein and some without.
      const std::int32_t x = -2048;
      const std::int32_t z = -1536;
      std::vector<float> values(cells * cells);
      Canceller canceller;
      ASSERT_EQ(tervane_cubiomes_vein_zones(26, seed, kind, x, z, step, cells, cells, values.data(), &Canceller::poll,
                                            &canceller),
                TERVANE_CUBIOMES_OK);
      // One poll for every fine row computed: rows shared by two cells are computed once.
      EXPECT_EQ(canceller.polls, cells * (step / 4) + 1);

      tervane_cubiomes::terrain::OreVeinNoise noise;
      ASSERT_TRUE(tervane_cubiomes::terrain::init_ore_vein_noise(noise, 26, seed));
      const int k = step / 4;
      int veins = 0;
      int empty = 0;
      for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
          float expected = -1;
          // Both ends are included, so neighbouring cells share a border row. With k = 2, cell 0
          // takes rows 0 to 2 and cell 1 takes rows 2 to 4.
          for (int r = k * i; r <= k * i + k; ++r) {
            for (int c = k * j; c <= k * j + k; ++c)
              expected = std::max(expected, fine_point(noise, kind, x + 4 * c, z + 4 * r));
          }
          // Compared exactly, because taking a maximum does no rounding. A cell without a vein
          // must hold exactly -1.
          ASSERT_EQ(values[static_cast<std::size_t>(i * cells + j)], expected)
              << step << " " << kind << " " << i << "," << j;
          veins += expected >= 0 ? 1 : 0;
          empty += expected < 0 ? 1 : 0;
        }
      }
      // Keeps the comparison from passing on an area where one of the two outcomes does not occur.
      EXPECT_GT(veins, 0) << "the sample area should hold some vein of kind " << kind;
      EXPECT_GT(empty, 0) << "and some cells without";
    }
  }
}

TEST(VeinEntry, AHugeRequestIsCancelledAfterItsFirstRowsInAFewMegabytes) {
  // 1,024 × 1,024 cells at step 4,096: a fine grid of a million points a side. Holding it
  // whole would need terabytes; one fine row is 4 MiB.
  std::vector<float> values(1024 * 1024);
  Canceller canceller{.stop_at = 3};
  EXPECT_EQ(tervane_cubiomes_vein_zones(26, 1, 1, -2000000, -2000000, 4096, 1024, 1024, values.data(), &Canceller::poll,
                                        &canceller),
            TERVANE_CUBIOMES_CANCELLED);
  // Stopping at the third poll keeps the test short, but whatever the entry reserves up front has
  // already been taken by then.
  EXPECT_EQ(canceller.polls, 3);
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
  // The output alone is 4 MiB; the test program and its libraries take the rest.
  EXPECT_LT(usage.ru_maxrss, 96 * 1024) << "peak resident kilobytes";
}

TEST(VeinEntry, TwoThreadsAskingAtOnceGetEqualResults) {
  constexpr int cells = 48;
  std::vector<float> first(cells * cells);
  std::vector<float> second(cells * cells);
  // Each thread writes to its own vector, so a difference between the results could only come from
  // state shared inside the entry. The null callback asks for a run without polls.
  const auto ask = [](std::vector<float>& out) {
    EXPECT_EQ(tervane_cubiomes_vein_zones(30, 99, 2, 0, 0, 16, cells, cells, out.data(), nullptr, nullptr),
              TERVANE_CUBIOMES_OK);
  };
  std::thread a(ask, std::ref(first));
  std::thread b(ask, std::ref(second));
  a.join();
  b.join();
  EXPECT_EQ(first, second);
  // Two lists of nothing but -1 would also be equal, so at least one vein is required.
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](float v) { return v >= 0; }));
}

}  // namespace
