/*
 * Checks that placement programs, both the entries of the decoration table and hand-built ones,
 * give the expected hits, flags and errors. Two helpers run an entry over chunks through
 * decorations_in_chunk. Expected hits come from the feature random replayed by hand, from the
 * stack run of the same prepared program, or from single chunks set against a row. Hand-built
 * programs are local arrays that an entry only views through a span, so they have to stay in scope
 * until the last run that reads them.
 */
#include "tervane_cubiomes/features/placement.hpp"

#include <array>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_cubiomes/kit/feature_random.hpp"
#include "tervane_cubiomes/kit/population_seed.hpp"

namespace tervane_cubiomes::features {
namespace {

// Runs one chunk with room for kMaxPending hits. An error is reported as a failed expectation and
// then comes back as an empty vector, because max(n, 0) keeps the iterator range valid when n is
// -1.
std::vector<Hit> run(const DecorationEntry& entry, std::uint64_t seed, int cx, int cz,
                     const BiomeLookup* biomes = nullptr) {
  std::array<Hit, kMaxPending> hits;
  const int n = decorations_in_chunk(entry, biomes, seed, cx, cz, hits);
  EXPECT_GE(n, 0);
  return {hits.begin(), hits.begin() + std::max(n, 0)};
}

// Chunks of a few seeds where the entry places something.
std::vector<Hit> some_hits(const DecorationEntry& entry, int wanted, const BiomeLookup* biomes = nullptr) {
  std::vector<Hit> all;
  // The wanted number is tested only between rows, so a started row of 80 chunks is finished and
  // the result may hold more. When all 6,400 chunks give too few, the shorter list comes back, and
  // the caller has to check its size.
  for (int cz = -40; cz < 40 && static_cast<int>(all.size()) < wanted; ++cz) {
    for (int cx = -40; cx < 40; ++cx) {
      for (const Hit& hit : run(entry, 1234567, cx, cz, biomes)) all.push_back(hit);
    }
  }
  return all;
}

TEST(Placement, SurfaceLakesAreSurfaceAndUndergroundLakesUncheckedWithoutBiomes) {
  struct Case {
    int kind;
    std::uint32_t flags;
  };
  // Without biomes the filter keeps each candidate and marks it unchecked; kind 2 stands on the
  // surface, kind 3 marks itself unchecked whatever the biomes.
  for (const Case c : {Case{2, kSurfaceFlag | kUncheckedFlag}, Case{3, kUncheckedFlag}, Case{0, kUncheckedFlag}}) {
    const auto hits = some_hits(*decoration_entry(30, 0, c.kind), 20);
    ASSERT_GE(hits.size(), 20U) << c.kind;
    // The flags are compared whole, and none of the expected values has kUncertainFlag. That also
    // demands that each chunk gives at most one hit, since a second one would carry that flag.
    for (const Hit& hit : hits) EXPECT_EQ(hit.flags, c.flags) << c.kind;
  }
  // With biomes where the lakes may lie, only kind 3 keeps its own unchecked mark.
  const BiomeLookup plains{[](void*, std::int32_t, std::int32_t, std::int32_t) { return 1; }, nullptr};
  // The lookup answers 1 for every block, so the filter can decide and leaves no mark. For kind 3
  // the mark comes from a step of its own program and stays.
  for (const Hit& hit : some_hits(*decoration_entry(30, 0, 2), 5, &plains)) EXPECT_EQ(hit.flags, kSurfaceFlag);
  for (const Hit& hit : some_hits(*decoration_entry(30, 0, 3), 5, &plains)) EXPECT_EQ(hit.flags, kUncheckedFlag);
}

TEST(Placement, TheBiomeFilterDropsIdsOutsideTheSetAndAsksAtSeaLevelForSurfaceFeatures) {
  struct Seen {
    int calls = 0;
    std::int32_t last_y = 0;
  } seen;
  // The lambda captures nothing, which lets it convert to the plain function pointer in
  // BiomeLookup; what it records travels through the context pointer instead.
  const auto far_biome = [](void* context, std::int32_t, std::int32_t y, std::int32_t) {
    auto* s = static_cast<Seen*>(context);
    ++s->calls;
    s->last_y = y;
    return 300;
  };
  const BiomeLookup lookup{far_biome, &seen};
  // As 300 is dropped each time, the wanted single hit never comes and some_hits goes through its
  // whole square of chunks.
  EXPECT_TRUE(some_hits(*decoration_entry(30, 0, 2), 1, &lookup).empty());
  // An empty result would also come from a filter that was never reached, so the calls are counted
  // too.
  EXPECT_GT(seen.calls, 0);
  EXPECT_EQ(seen.last_y, 63);
}

TEST(Placement, CandidatesFollowTheDrawsOfTheChunksFeatureRandom) {
  // Ten lakes anywhere: each copy spreads and picks its height before the next copy draws.
  const DecorationEntry& entry = *decoration_entry(30, 0, 4);
  constexpr std::uint64_t seed = 42;
  const auto hits = run(entry, seed, -3, 5);
  ASSERT_EQ(hits.size(), 10U);
  // Chunk (-3, 5) starts at block (-48, 80), its coordinates times 16. The sum has the form
  // pyramid_loot.cpp uses, population seed plus index plus 10000 times step, which makes 30002
  // index 2 of step 3.
  kit::FeatureRandom random(kit::population_seed(30, seed, -48, 80) + 30002U);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    // One statement for each draw fixes the order x, z, y. As arguments of a single call they
    // could be evaluated in another order and give other numbers.
    const int x = -48 + random.next_int(16);
    const int z = 80 + random.next_int(16);
    const int y = random.next_int(320);  // 0 to the top, 319
    EXPECT_EQ(hits[i].x, x) << i;
    EXPECT_EQ(hits[i].z, z) << i;
    EXPECT_EQ(hits[i].y, y) << i;
    // Every hit after the first moved by the draws of the lake placed before it.
    EXPECT_EQ(hits[i].flags, kUncheckedFlag | (i > 0 ? kUncertainFlag : 0U)) << i;
  }
}

TEST(Placement, TooManyCandidatesAndBrokenProgramsAreErrors) {
  // Swaps the program of a known entry for a test program. The span does not own its operations,
  // so the array passed in must outlive the run.
  const auto entry_with = [](std::span<const Operation> program) {
    DecorationEntry entry = *decoration_entry(30, 0, 0);
    entry.program = program;
    return entry;
  };
  // With 0 as the third operand the count is the first operand as it stands. With 1 there, as in
  // empty_range below, the first two are the ends of a drawn range.
  const auto count = [](int n) { return Operation{OperationCode::Count, n, 0, 0, 0}; };
  const Operation spread{OperationCode::Spread, 0, 0, 0, 0};
  const Operation end{};
  // 1024 is more than the 1012 hits of the largest valid program here, so the output never cuts a
  // result short.
  std::array<Hit, 1024> hits;

  // 256 copies are results at once; 257 is one too many.
  const Operation exactly[] = {count(256), end};
  EXPECT_EQ(decorations_in_chunk(entry_with(exactly), nullptr, 1, 0, 0, hits), 256);
  const Operation too_many[] = {count(257), end};
  EXPECT_EQ(decorations_in_chunk(entry_with(too_many), nullptr, 1, 0, 0, hits), -1);
  // 256 copies waiting for their spread fit. Copies run depth first: the first of 4 makes 253
  // more while 3 wait (256), or 254 while 3 wait (257).
  const Operation waiting[] = {count(256), spread, end};
  EXPECT_EQ(decorations_in_chunk(entry_with(waiting), nullptr, 1, 0, 0, hits), 256);
  const Operation nested_fits[] = {count(4), count(253), spread, end};
  // 1012 hits in all are fine: the limit of 256 holds for candidates waiting at one time, not for
  // the total a chunk gives.
  EXPECT_EQ(decorations_in_chunk(entry_with(nested_fits), nullptr, 1, 0, 0, hits), 4 * 253);
  const Operation nested[] = {count(4), count(254), spread, end};
  EXPECT_EQ(decorations_in_chunk(entry_with(nested), nullptr, 1, 0, 0, hits), -1);

  // Each of these breaks one rule: a code that is not an operation, no end, a rarity of 0, an
  // offset along an axis that does not exist, and a range whose low end 5 lies above its high end
  // 3.
  const Operation unknown[] = {{static_cast<OperationCode>(12), 0, 0, 0, 0}, end};
  const Operation unended[] = {spread};
  const Operation no_rarity[] = {{OperationCode::Rarity, 0, 0, 0, 0}, end};
  const Operation bad_axis[] = {{OperationCode::Offset, 3, 1, 1, 0}, end};
  const Operation empty_range[] = {{OperationCode::Count, 5, 3, 1, 0}, end};
  for (const auto program : {std::span<const Operation>(unknown), std::span<const Operation>(unended),
                             std::span<const Operation>(no_rarity), std::span<const Operation>(bad_axis),
                             std::span<const Operation>(empty_range)}) {
    EXPECT_EQ(decorations_in_chunk(entry_with(program), nullptr, 1, 0, 0, hits), -1);
  }
  // An empty program is malformed as well, since it has no end operation.
  EXPECT_EQ(decorations_in_chunk(entry_with({}), nullptr, 1, 0, 0, hits), -1);
}

TEST(Placement, WritingStopsAtTheMaximum) {
  std::array<Hit, 3> hits;
  // The result is the number written, not the number found: the chunk has ten candidates and the
  // call returns 3. Those three are the first of the full run, which the third hit is compared
  // for.
  EXPECT_EQ(decorations_in_chunk(*decoration_entry(30, 0, 4), nullptr, 42, -3, 5, hits), 3);
  std::array<Hit, 10> all;
  ASSERT_EQ(decorations_in_chunk(*decoration_entry(30, 0, 4), nullptr, 42, -3, 5, all), 10);
  EXPECT_EQ(hits[2].x, all[2].x);
  EXPECT_EQ(hits[2].y, all[2].y);
}

}  // namespace
}  // namespace tervane_cubiomes::features

namespace tervane_cubiomes::features {
namespace {

TEST(Placement, KnowsWhichProgramsKeepTheirHitsInTheirChunk) {
  PreparedProgram prepared;
  for (const DecorationEntry& entry : decoration_table()) {
    ASSERT_TRUE(prepare(prepared, entry, nullptr));
    EXPECT_TRUE(prepared.stays_in_chunk) << entry.version << " " << entry.kind;
  }
  DecorationEntry entry = *decoration_entry(30, 0, 0);
  const Operation spread{OperationCode::Spread, 0, 0, 0, 0};
  // A spread reaches at most 15 blocks into the chunk, so one more block sideways can give 16, the
  // first block of the next chunk.
  const Operation sideways[] = {spread, {OperationCode::Offset, 0, 1, 1, 0}, {}};
  // Two spreads add up to as much as 30 blocks, also past the edge.
  const Operation twice[] = {spread, spread, {}};
  // Axis 1 is the height, so this offset cannot move a hit out of its chunk.
  const Operation upwards[] = {spread, {OperationCode::Offset, 1, 3, 9, 1}, {}};
  for (const auto& [program, stays] : {std::pair{std::span<const Operation>(sideways), false},
                                       std::pair{std::span<const Operation>(twice), false},
                                       std::pair{std::span<const Operation>(upwards), true}}) {
    entry.program = program;
    // A prepared program holds decoded steps, so a changed entry has to be prepared again before
    // the flag is read.
    ASSERT_TRUE(prepare(prepared, entry, nullptr));
    EXPECT_EQ(prepared.stays_in_chunk, stays);
  }
}

}  // namespace
}  // namespace tervane_cubiomes::features

namespace tervane_cubiomes::features {
namespace {

// Programs planned straight give what the stack gives: the same hits, flags, errors and cuts.
TEST(Placement, StraightProgramsMatchTheStack) {
  using enum OperationCode;
  const Operation end{};
  const Operation spread{Spread, 0, 0, 0, 0};
  const Operation filter{BiomeFilter, 0, 0, 0, 0};
  const Operation low_to_top{Height, 0, 0, 2, 0};
  // Two steps that make copies still run straight here, because the one before the last is a
  // rarity.
  const Operation rare_then_weighted[] = {{Rarity, 2, 0, 0, 0}, {WeightedCount, 1, 3, 4, 2}, spread, low_to_top,
                                          {Offset, 1, -3, 3, 1}, filter, end};
  // The count is drawn from 0 to 3, so some chunks may have no copy at all.
  const Operation drawn_count[] = {{Count, 0, 3, 1, 0}, spread, {Unchecked, 0, 0, 0, 0}, filter, end};
  const Operation count_alone[] = {{Count, 3, 0, 0, 0}, end};
  // Preparing this program succeeds. The 257 copies become an error only in a chunk where the
  // rarity lets the candidate through, and both ways of running must agree on which chunks those
  // are.
  const Operation rare_and_too_many[] = {{Rarity, 2, 0, 0, 0}, {Count, 257, 0, 0, 0}, spread, end};
  // With a second spread the rest is not just one spread and a height, so the general form of the
  // straight run is used.
  const Operation spread_twice[] = {{Count, 2, 0, 0, 0}, spread, spread, low_to_top, end};
  const Operation no_copies[] = {spread, low_to_top, {Offset, 0, 1, 1, 0}, end};

  std::vector<DecorationEntry> entries(decoration_table().begin(), decoration_table().end());
  for (const auto program :
       {std::span<const Operation>(rare_then_weighted), std::span<const Operation>(drawn_count),
        std::span<const Operation>(count_alone), std::span<const Operation>(rare_and_too_many),
        std::span<const Operation>(spread_twice), std::span<const Operation>(no_copies)}) {
    DecorationEntry entry = *decoration_entry(30, 0, 4);
    entry.program = program;
    entries.push_back(entry);
  }
  // Ids 0 to 7 in bands 4 blocks wide along x, repeating every 32 blocks: x = 13 gives 3, x = -1
  // gives 7. The answer depends on where a candidate lies, so a filter asked at the wrong x would
  // show.
  const BiomeLookup stripes{[](void*, std::int32_t x, std::int32_t, std::int32_t) { return (x >> 2) & 7; }, nullptr};
  // Counts the programs planned straight. Without the check at the end, a plan that was never
  // straight would compare the stack with itself and pass.
  int straight = 0;
  for (const DecorationEntry& entry : entries) {
    for (const BiomeLookup* biomes : {static_cast<const BiomeLookup*>(nullptr), &stripes}) {
      PreparedProgram fast;
      ASSERT_TRUE(prepare(fast, entry, biomes));
      straight += fast.straight ? 1 : 0;
      PreparedProgram stacked = fast;
      // Clearing the flag sends the same decoded steps through the stack, so the two runs differ
      // in nothing but the way they are run.
      stacked.straight = false;
      for (int cz = -6; cz < 6; ++cz) {
        for (int cx = -6; cx < 6; ++cx) {
          // Room for 2 hits checks that both ways cut the output at the same point.
          for (const std::size_t room : {std::size_t{256}, std::size_t{2}}) {
            std::array<Hit, kMaxPending> a{};
            std::array<Hit, kMaxPending> b{};
            const int n = decorations_in_chunk(fast, biomes, 99, cx, cz, std::span(a).first(room));
            ASSERT_EQ(n, decorations_in_chunk(stacked, biomes, 99, cx, cz, std::span(b).first(room)))
                << entry.kind << " " << cx << " " << cz;
            // When both runs return -1 this loop does nothing; equal errors are all that is asked.
            for (int i = 0; i < n; ++i) {
              const auto at = static_cast<std::size_t>(i);
              EXPECT_EQ(std::tuple(a[at].x, a[at].y, a[at].z, a[at].flags),
                        std::tuple(b[at].x, b[at].y, b[at].z, b[at].flags));
            }
          }
        }
      }
    }
  }
  // Every program here runs straight, with biomes or without.
  EXPECT_EQ(straight, 2 * static_cast<int>(entries.size()));
}

}  // namespace
}  // namespace tervane_cubiomes::features

namespace tervane_cubiomes::features {
namespace {

TEST(Placement, ARowWritesItsChunksInTurnWhileAWholeChunkFits) {
  PreparedProgram program;
  ASSERT_TRUE(prepare(program, *decoration_entry(30, 0, 4), nullptr));
  std::vector<Hit> expected;
  for (int cx = -2; cx <= 30; ++cx) {
    for (const Hit& hit : run(*program.entry, 5, cx, 7)) expected.push_back(hit);
  }
  // Ten a chunk: with room for 256 + 25, the row stops after 3 chunks, when 251 are left.
  std::vector<Hit> row(kMaxPending + 25);
  // From here on the name run means this result and hides the helper, so the expected hits have to
  // be gathered before it.
  const RowRun run = decorations_in_row(program, nullptr, 5, 7, -2, 30, row);
  EXPECT_FALSE(run.malformed);
  EXPECT_EQ(run.chunks, 3);
  ASSERT_EQ(run.written, 30U);
  for (std::size_t i = 0; i < run.written; ++i) {
    EXPECT_EQ(std::tuple(row[i].x, row[i].y, row[i].z, row[i].flags),
              std::tuple(expected[i].x, expected[i].y, expected[i].z, expected[i].flags));
  }
  // With room for all, every chunk runs.
  std::vector<Hit> all(expected.size() + kMaxPending);
  // The extra 256 places let the last chunk start, as it needs that much room before it runs. With
  // just the 330 places the hits fill, the row would stop after 8 chunks, with 250 left.
  const RowRun whole = decorations_in_row(program, nullptr, 5, 7, -2, 30, all);
  // Both ends of the row count: -2 to 30 is 33 chunks.
  EXPECT_EQ(whole.chunks, 33);
  EXPECT_EQ(whole.written, expected.size());
}

}  // namespace
}  // namespace tervane_cubiomes::features
