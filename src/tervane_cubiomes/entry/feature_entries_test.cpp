// The decoration, ravine and pyramid entries: lists cut to their rectangle and capacity,
// cancels between chunk rows, and nothing written where nothing is answered.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/entry/kit.hpp"
#include "tervane_cubiomes/features/decoration_table.hpp"
#include "tervane_cubiomes/features/placement.hpp"
#include "tervane_cubiomes/features/pyramid_loot.hpp"
#include "tervane_cubiomes/features/ravine.hpp"
#include "tervane_cubiomes/kit/java_random.hpp"

namespace {

using tervane_cubiomes::kit::JavaRandom;

// The count goes up before the comparison, so stop_at = 2 lets one row through and stops ahead of
// the second. Zero lets the call run to its end.
struct FeatureCanceller {
  int polls = 0;
  int stop_at = 0;
  static int poll(void* context) {
    auto* self = static_cast<FeatureCanceller*>(context);
    ++self->polls;
    return self->stop_at != 0 && self->polls >= self->stop_at ? 1 : 0;
  }
};

using Hit = tervane_cubiomes_decoration_hit;

TEST(DecorationsEntry, ListsTheChunksHitsInsideTheRectangleRowByRow) {
  constexpr std::uint64_t seed = 77;
  // The maxima are exclusive: the last blocks are x 89 and z 100, in chunks 5 and 6. On the low
  // side -37 falls in chunk -3, which covers -48 to -33.
  const int min_x = -37, min_z = 20, max_x = 90, max_z = 101;  // chunks -3..5 × 1..6
  std::vector<Hit> hits(4096);
  std::size_t count = 0;
  FeatureCanceller canceller;
  ASSERT_EQ(tervane_cubiomes_decorations(30, seed, 0, 4, min_x, min_z, max_x, max_z, hits.data(), hits.size(), &count,
                                         &FeatureCanceller::poll, &canceller),
            TERVANE_CUBIOMES_OK);
  EXPECT_EQ(canceller.polls, 6);

  // The same chunks run one by one with the kit's biomes, and once without any.
  const auto generator = std::make_unique<Generator>();
  // Must use the same version, dimension and seed as the call above, or the biomes checked here
  // would belong to another world.
  tervane_cubiomes::entry::prepare_generator(*generator, 30, 0, seed);
  // The lookup is a plain function with a context pointer, so the lambda captures nothing and gets
  // the generator through its first argument. Scale 1 means block coordinates.
  const tervane_cubiomes::features::BiomeLookup lookup{[](void* g, std::int32_t x, std::int32_t y, std::int32_t z) {
                                                         return getBiomeAt(static_cast<const Generator*>(g), 1, x, y,
                                                                           z);
                                                       },
                                                       generator.get()};
  std::vector<Hit> expected;
  std::size_t unchecked = 0;
  const auto& entry = *tervane_cubiomes::features::decoration_entry(30, 0, 4);
  // Chunk z is the outer loop because the lists are compared place by place, and the entry lists a
  // whole row of chunks before the next z.
  for (int cz = 1; cz <= 6; ++cz) {
    for (int cx = -3; cx <= 5; ++cx) {
      std::array<tervane_cubiomes::features::Hit, 256> chunk;
      const int n = tervane_cubiomes::features::decorations_in_chunk(entry, &lookup, seed, cx, cz, chunk);
      for (int i = 0; i < n; ++i) {
        const auto& h = chunk[static_cast<std::size_t>(i)];
        // Border chunks reach past the rectangle, so their hits are cut one by one: x 89 stays and
        // x 90 goes.
        if (h.x >= min_x && h.x < max_x && h.z >= min_z && h.z < max_z) expected.push_back({h.x, h.y, h.z, h.flags});
      }
      // Without a lookup no biome can be tested, and the hits that depend on one carry bit 2
      // instead.
      const int all = tervane_cubiomes::features::decorations_in_chunk(entry, nullptr, seed, cx, cz, chunk);
      for (int i = 0; i < all; ++i) unchecked += (chunk[static_cast<std::size_t>(i)].flags & 2U) != 0 ? 1 : 0;
    }
  }
  // Stops the test on a mismatch, since the loop below uses count to index the expected list as
  // well.
  ASSERT_EQ(count, expected.size());
  ASSERT_GT(count, 10U);
  EXPECT_LT(count, unchecked);  // the biome check dropped some
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(hits[i].x, expected[i].x);
    EXPECT_EQ(hits[i].y, expected[i].y);
    EXPECT_EQ(hits[i].z, expected[i].z);
    EXPECT_EQ(hits[i].flags, expected[i].flags);
    // A lookup was at hand inside the entry, so no hit may still be marked as waiting for its
    // biome check.
    EXPECT_EQ(hits[i].flags & 2U, 0U) << "the biome was checked";
    EXPECT_TRUE(entry.biomes.contains(getBiomeAt(generator.get(), 1, hits[i].x, hits[i].y, hits[i].z)));
  }

  // One fewer place than the list needs: output full, the places that fit written.
  std::vector<Hit> short_list(count - 1);
  std::size_t short_count = 0;
  EXPECT_EQ(tervane_cubiomes_decorations(30, seed, 0, 4, min_x, min_z, max_x, max_z, short_list.data(),
                                         short_list.size(), &short_count, nullptr, nullptr),
            TERVANE_CUBIOMES_FULL);
  EXPECT_EQ(short_count, count - 1);
}

TEST(DecorationsEntry, RefusesUnknownKindsAndPollsEmptyRowsAndStops) {
  std::array<Hit, 8> hits{};
  // Starts at 9, so the 0 after the refusal shows that the entry clears the count even when it
  // does no work.
  std::size_t count = 9;
  FeatureCanceller canceller;
  EXPECT_EQ(tervane_cubiomes_decorations(38, 1, 0, 6, 0, 0, 64, 64, hits.data(), hits.size(), &count,
                                         &FeatureCanceller::poll, &canceller),
            TERVANE_CUBIOMES_INVALID);
  EXPECT_EQ(count, 0U);
  EXPECT_EQ(canceller.polls, 0);
  // Min x equal to max x: three chunk rows polled, nothing found.
  EXPECT_EQ(tervane_cubiomes_decorations(30, 1, 0, 0, 5, 0, 5, 48, hits.data(), hits.size(), &count,
                                         &FeatureCanceller::poll, &canceller),
            TERVANE_CUBIOMES_OK);
  EXPECT_EQ(canceller.polls, 3);
  FeatureCanceller stopping{.stop_at = 2};
  // The rectangle has 32 chunk rows, and the second poll ends the call after one of them. The hits
  // of that first row have to fit the eight places, or the list would be full before the cancel.
  EXPECT_EQ(tervane_cubiomes_decorations(30, 1, 0, 0, 0, 0, 512, 512, hits.data(), hits.size(), &count,
                                         &FeatureCanceller::poll, &stopping),
            TERVANE_CUBIOMES_CANCELLED);
  EXPECT_EQ(stopping.polls, 2);
}

// A world seed whose chunk (0, 0) starts a ravine of the longest path. The length is the ninth
// draw of the chunk's carver random and reaches 112 steps only when that draw rounds up to 1,
// so the state is chosen there and the generator run backwards to the seed.
std::uint64_t seed_with_longest_ravine() {
  constexpr std::uint64_t mask = JavaRandom::kMask;
  std::uint64_t inverse = JavaRandom::kMultiplier;  // Newton's iteration for the inverse mod 2^64
  // The multiplier is odd, so it is its own inverse in the lowest 3 bits. Each round doubles the
  // correct bits: 6, 12, 24, 48, then more than the 64 needed, so six rounds are ample.
  for (int i = 0; i < 6; ++i) inverse *= 2 - JavaRandom::kMultiplier * inverse;
  // The step is odd, so the masked low 24 bits take 2^24 different values before one repeats. The
  // loop has no other end than a seed that passes the final check.
  for (std::uint64_t low = 0;; low += 0x10001) {
    // The top 24 of the 48 state bits are what a float draw uses; all ones is its largest value.
    // The low 24 bits are free and give the candidates.
    std::uint64_t state = (0xFFFFFFULL << 24) | (low & 0xFFFFFF);
    // Undoes nine draws: a step multiplies and then adds, so going back subtracts and then
    // multiplies by the inverse. Wrapping at 2^64 does no harm, because the mask keeps the low 48
    // bits.
    for (int i = 0; i < 9; ++i) state = ((state - JavaRandom::kAddend) * inverse) & mask;
    // The first draw must be at most 0.01 for a ravine to start.
    const std::uint64_t first = ((state * JavaRandom::kMultiplier + JavaRandom::kAddend) & mask) >> 24;
    // 0.01 × 2^24 is 167772.16, so 167772 is the largest draw that passes. About one candidate in
    // a hundred gets through to the costlier check.
    if (first > 167772) continue;
    // Chunk (0, 0) reseeds with the carver seed itself, world seed + 2.
    const std::uint64_t seed = (state ^ JavaRandom::kMultiplier) - 2;
    tervane_cubiomes::features::Ravine ravine;
    // The real function decides, so a candidate that fails for some other reason is passed over.
    if (tervane_cubiomes::features::ravine_in_chunk(ravine, 30, seed, 0, 0) && ravine.steps == 112) return seed;
  }
}

// A record is 5 leading values and an x and z for each step: 5 + 2 × 112 = 229. The rectangle is
// the single chunk (0, 0), so this is the whole list.
TEST(RavinesEntry, TheLongestRavineNeeds229Values) {
  const std::uint64_t seed = seed_with_longest_ravine();
  std::vector<std::int32_t> values(300, -5);
  std::size_t count = 99;
  // One value short: the record is left out whole, with the count at 0 and no partial values in
  // the buffer.
  EXPECT_EQ(tervane_cubiomes_ravines(30, seed, 0, 0, 16, 16, values.data(), 228, &count, nullptr, nullptr),
            TERVANE_CUBIOMES_FULL);
  EXPECT_EQ(count, 0U);
  EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](std::int32_t v) { return v == -5; }));

  ASSERT_EQ(tervane_cubiomes_ravines(30, seed, 0, 0, 16, 16, values.data(), 229, &count, nullptr, nullptr),
            TERVANE_CUBIOMES_OK);
  EXPECT_EQ(count, 229U);
  EXPECT_TRUE(values[3] == 0 || values[3] == 1);
  EXPECT_EQ(values[4], 112);
  // The record fills places 0 to 228, so the next one must still hold the marker.
  EXPECT_EQ(values[229], -5);
}

TEST(RavinesEntry, ListsEveryStepOfEachRavineCarvingOrNot) {
  constexpr std::uint64_t seed = 4242;
  const auto ravine = std::make_unique<tervane_cubiomes::features::Ravine>();
  std::vector<std::int32_t> values(40000);
  std::size_t count = 0;
  FeatureCanceller canceller;
  ASSERT_EQ(tervane_cubiomes_ravines(35, seed, -640, -640, 640, 640, values.data(), values.size(), &count,
                                     &FeatureCanceller::poll, &canceller),
            TERVANE_CUBIOMES_OK);
  // 1,280 blocks along z are 80 chunk rows, with one poll for each.
  EXPECT_EQ(canceller.polls, 80);
  std::size_t at = 0;
  int ravines = 0;
  int idle = 0;
  int underwater = 0;
  const auto generator = std::make_unique<Generator>();
  tervane_cubiomes::entry::prepare_generator(*generator, 35, 0, seed);
  // The entry also goes through z outside and x inside; the records have no separators, so the
  // order must match for the offsets to line up.
  for (int cz = -40; cz < 40; ++cz) {
    for (int cx = -40; cx < 40; ++cx) {
      if (!tervane_cubiomes::features::ravine_in_chunk(*ravine, 35, seed, cx, cz)) continue;
      ++ravines;
      // Makes sure that the five leading values lie within the reported list before they are read.
      ASSERT_LE(at + 5, count);
      EXPECT_EQ(values[at], ravine->x);
      EXPECT_EQ(values[at + 1], ravine->y);
      EXPECT_EQ(values[at + 2], ravine->z);
      // Fatal on a mismatch, because the step count sets where the next record begins.
      ASSERT_EQ(values[at + 4], ravine->steps);
      // Under water where the biome near the start, at block height 60, is an ocean.
      const int biome = getBiomeAt(generator.get(), 4, ravine->x >> 2, 15, ravine->z >> 2);
      EXPECT_EQ(values[at + 3], isOceanic(biome) != 0 ? 1 : 0);
      underwater += values[at + 3];
      for (int i = 0; i < ravine->steps; ++i) {
        const auto& step = ravine->path[static_cast<std::size_t>(i)];
        // Steps that carve nothing are listed as well, so a record's length follows from its step
        // count alone.
        idle += step.carves ? 0 : 1;
        // Floored before the cast, which would cut towards zero: -0.5 lies in block -1, not in
        // block 0.
        EXPECT_EQ(values[at + 5 + 2 * static_cast<std::size_t>(i)], static_cast<std::int32_t>(std::floor(step.x)));
        EXPECT_EQ(values[at + 6 + 2 * static_cast<std::size_t>(i)], static_cast<std::int32_t>(std::floor(step.z)));
      }
      at += 5 + 2 * static_cast<std::size_t>(ravine->steps);
    }
  }
  // The walk has to end exactly at the count, so the entry listed no ravine beyond those found
  // here.
  EXPECT_EQ(at, count);
  EXPECT_GT(ravines, 20);
  EXPECT_GT(idle, 0);
  // Together with the next line this needs both starts under an ocean and starts elsewhere, so a
  // constant flag would fail.
  EXPECT_GT(underwater, 0);
  EXPECT_LT(underwater, ravines);

  EXPECT_EQ(
      tervane_cubiomes_ravines(21, seed, -640, -640, 640, 640, values.data(), values.size(), &count, nullptr, nullptr),
      TERVANE_CUBIOMES_INVALID);
  EXPECT_EQ(count, 0U);
}

TEST(PyramidEntry, ChestsOfTheBlocksChunkOrNothingOutsideTheTablesVersions) {
  // Versions on both sides of the supported ones. The answer is 0 chests, and the three arrays
  // must keep their markers.
  for (const int version : {25, 41, 3}) {
    std::array<std::int32_t, 8> positions;
    positions.fill(-3);
    std::array<std::uint64_t, 4> seeds{5, 5, 5, 5};
    std::array<std::int32_t, 4> apples{-3, -3, -3, -3};
    EXPECT_EQ(tervane_cubiomes_pyramid_loot_available(version), 0);
    EXPECT_EQ(tervane_cubiomes_pyramid_chests(version, 8, 100, 100, positions.data(), seeds.data(), apples.data()), 0);
    EXPECT_TRUE(std::all_of(positions.begin(), positions.end(), [](std::int32_t v) { return v == -3; }));
    EXPECT_EQ(seeds, (std::array<std::uint64_t, 4>{5, 5, 5, 5}));
    EXPECT_EQ(apples, (std::array<std::int32_t, 4>{-3, -3, -3, -3}));
  }
  std::array<std::int32_t, 8> positions{};
  std::array<std::uint64_t, 4> seeds{};
  std::array<std::int32_t, 4> apples{};
  EXPECT_EQ(tervane_cubiomes_pyramid_loot_available(26), 1);
  // The entry takes any block of the chunk: x -100 lies in chunk -7 (blocks -112 to -97) and z 37
  // in chunk 2 (32 to 47), the pair given to the direct call below.
  ASSERT_EQ(tervane_cubiomes_pyramid_chests(26, 8, -100, 37, positions.data(), seeds.data(), apples.data()), 4);
  std::array<tervane_cubiomes::features::PyramidChest, 4> chests;
  tervane_cubiomes::features::desert_pyramid_chests(chests, 26, 8, -7, 2);
  for (std::size_t i = 0; i < 4; ++i) {
    // Positions are x and z pairs, so chest 3 is at places 6 and 7, while the seeds and apple
    // counts have one place per chest.
    EXPECT_EQ(positions[2 * i], chests[i].x);
    EXPECT_EQ(positions[2 * i + 1], chests[i].z);
    EXPECT_EQ(seeds[i], chests[i].loot_seed);
    // The apple count follows from the version's loot table and the chest's own seed, so it can be
    // recomputed without the pyramid.
    EXPECT_EQ(apples[i], tervane_cubiomes::features::enchanted_apples(*tervane_cubiomes::features::pyramid_loot(26),
                                                                      chests[i].loot_seed));
  }
}

}  // namespace
