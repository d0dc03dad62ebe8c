/*
 * Checks the ledger's arithmetic on ranges small or round enough to work out by hand. The cases
 * drive one ledger through calls in the order a connection would make them, then compare the
 * returned ranges and the free and done lists. Splitting, growing in steps and merging each get
 * their boundary values, where an off-by-one would show.
 */
#include "tervane_transfer/pieces.hpp"

#include <gtest/gtest.h>

namespace tervane_transfer {
namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
using Ranges = std::vector<ByteRange>;

TEST(Pieces, free_ranges_are_the_gaps_of_done) {
  Pieces pieces(100, {{10, 20}, {30, 40}}, 1);
  EXPECT_EQ(pieces.free(), (Ranges{{0, 10}, {20, 30}, {40, 100}}));
  Pieces full(100, {{0, 100}}, 1);
  EXPECT_TRUE(full.free().empty());
  EXPECT_FALSE(full.has_work());
}

TEST(Pieces, claim_only_at_the_start_of_a_free_range) {
  Pieces pieces(100, {}, 0);
  EXPECT_FALSE(pieces.claim(0, 5));
  EXPECT_EQ(pieces.claim(0, 0), (ByteRange{0, 100}));
  EXPECT_TRUE(pieces.free().empty());
}

TEST(Pieces, take_splits_the_largest_share_latest_first) {
  // Everything is written and no share exists, so there is nothing to hand out or split.
  Pieces done(13 * MiB, {{0, 13 * MiB}}, MiB);
  EXPECT_FALSE(done.take(9));

  Pieces three(13 * MiB, {}, MiB);
  auto a = three.take(0);  // [0, 13)
  ASSERT_TRUE(a);
  auto b = three.take(1);  // splits: 0 keeps [0, 6.5), 1 gets [6.5, 13)
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, (ByteRange{13 * MiB / 2, 13 * MiB}));
  auto c = three.take(2);  // equal remainders: the later share (1) is split
  ASSERT_TRUE(c);
  EXPECT_EQ(c->end, 13 * MiB);
  EXPECT_EQ(three.left(0), 13 * MiB / 2);
}

TEST(Pieces, split_halves_are_at_least_the_minimum) {
  Pieces exact(2 * MiB, {}, MiB);
  exact.take(0);
  EXPECT_EQ(exact.take(1), (ByteRange{MiB, 2 * MiB}));
  // Both shares now hold exactly 1 MiB, below the 2 MiB a split needs.
  EXPECT_FALSE(exact.take(2));

  Pieces odd(2 * MiB + 1, {}, MiB);
  odd.take(0);
  EXPECT_EQ(odd.take(1), (ByteRange{MiB, 2 * MiB + 1}));
  EXPECT_EQ(odd.left(0), MiB);
  EXPECT_EQ(odd.left(1), MiB + 1);

  // One byte short of twice the minimum, so one half would fall below it.
  Pieces small(2 * MiB - 1, {}, MiB);
  small.take(0);
  EXPECT_FALSE(small.take(1));
}

TEST(Pieces, in_order_hands_out_a_step_at_a_time_from_the_front) {
  Pieces pieces(10 * MiB, {}, MiB);
  pieces.fill_in_order(4 * MiB);
  EXPECT_EQ(pieces.claim(0, 0), (ByteRange{0, 4 * MiB}));
  EXPECT_EQ(pieces.take(1), (ByteRange{4 * MiB, 8 * MiB}));
  EXPECT_EQ(pieces.free(), (Ranges{{8 * MiB, 10 * MiB}}));
  EXPECT_EQ(pieces.take(2), (ByteRange{8 * MiB, 10 * MiB}));
  // Nothing free: the largest share is split as always, the later one among equals.
  EXPECT_EQ(pieces.take(3), (ByteRange{6 * MiB, 8 * MiB}));

  Pieces grown(10 * MiB, {}, MiB);
  grown.fill_in_order(4 * MiB);
  grown.claim(0, 0);
  // Using up the share first means `left` afterwards shows just what `extend` added.
  grown.reserve(0, 4 * MiB);
  EXPECT_TRUE(grown.extend(0));
  EXPECT_EQ(grown.left(0), 4 * MiB);
  EXPECT_EQ(grown.free(), (Ranges{{8 * MiB, 10 * MiB}}));
  grown.reserve(0, 4 * MiB);
  EXPECT_TRUE(grown.extend(0));
  // Only 2 MiB remained free, less than a step, so the share takes it whole.
  EXPECT_EQ(grown.left(0), 2 * MiB);
  EXPECT_TRUE(grown.free().empty());
}

TEST(Pieces, reserve_commit_extend_and_release) {
  Pieces pieces(60, {}, 1);
  pieces.claim(0, 0);
  EXPECT_EQ(pieces.reserve(0, 100), (std::pair<std::uint64_t, std::uint64_t>{0, 60}));
  // A used-up share still reports its position, 60, unlike the unknown id below, which gets offset
  // 0.
  EXPECT_EQ(pieces.reserve(0, 1), (std::pair<std::uint64_t, std::uint64_t>{60, 0}));
  EXPECT_EQ(pieces.reserve(7, 1), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  EXPECT_EQ(pieces.commit(0, 10), 10u);
  EXPECT_EQ(pieces.commit(10, 20), 20u);
  // Rewriting bytes inside [0, 20) leaves the total at 20.
  EXPECT_EQ(pieces.commit(5, 15), 20u);
  EXPECT_EQ(pieces.done(), (Ranges{{0, 20}}));
  // All 60 bytes were reserved, so nothing returns to the free list, although only 20 were
  // committed.
  pieces.release(0);
  EXPECT_TRUE(pieces.free().empty());

  Pieces other(60, {{0, 40}}, 1);  // free [40, 60)
  other.claim(1, 40);
  // Reserving zero bytes leaves the share whole, so releasing it restores the full free range.
  other.reserve(1, 0);
  other.release(1);
  EXPECT_EQ(other.free(), (Ranges{{40, 60}}));

  Pieces grow(60, {}, 1);
  grow.claim(0, 0);
  grow.take(1);  // 0 keeps [0, 30), 1 gets [30, 60)
  // The returned half begins exactly where share 0 ends, which is what lets it grow back to 60
  // bytes.
  grow.release(1);
  EXPECT_TRUE(grow.extend(0));
  EXPECT_EQ(grow.left(0), 60u);
  EXPECT_FALSE(grow.extend(5));

  Pieces apart(60, {{30, 31}}, 1);  // free [0, 30) and [31, 60)
  apart.claim(0, 0);
  // The written byte at 30 separates the share's end from the next free range at 31.
  EXPECT_FALSE(apart.extend(0));
}

TEST(Merge, joins_overlapping_and_touching_ranges) {
  Ranges list{{0, 10}, {20, 30}, {40, 50}};
  // The new range overlaps neither neighbour but touches both, closing the hole at 10 to 20.
  merge(list, 10, 20);
  EXPECT_EQ(list, (Ranges{{0, 30}, {40, 50}}));
  merge(list, 35, 36);
  EXPECT_EQ(list, (Ranges{{0, 30}, {35, 36}, {40, 50}}));
  // Swallows the middle range and stretches to the outer bounds of the first and last, 0 and 50.
  merge(list, 5, 45);
  EXPECT_EQ(list, (Ranges{{0, 50}}));
  merge(list, 7, 7);
  EXPECT_EQ(list, (Ranges{{0, 50}}));
  // Overlapping input running past the length: the cursor reaches 20, beyond 15, so no gap is
  // left.
  EXPECT_EQ(gaps({{0, 10}, {5, 20}}, 15), Ranges{});
  EXPECT_EQ(gaps({}, 5), (Ranges{{0, 5}}));
}

}  // namespace
}  // namespace tervane_transfer
