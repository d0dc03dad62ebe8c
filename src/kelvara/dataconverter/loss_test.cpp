/*
 * Checks the loss context through its public calls: what a session records, how paths are joined,
 * how nested sessions share one list, and what is left after an exception. The tests on one thread
 * share its context, so each must leave it idle for the next. Sessions are opened by
 * `run_reverse`, which returns the losses alone when the operation returns void.
 */
#include "kelvara/dataconverter/loss.hpp"

#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace kelvara::dataconverter::loss {
namespace {

void report(std::string message) { report_loss(1451, LossKind::FlatteningAmbiguous, true, std::move(message)); }

TEST(Loss, OnlyASessionRecordsAndItHandsBackTheLossesInOrder) {
  report("outside");
  auto losses = run_reverse([] {
    EXPECT_TRUE(reverse_active());
    report("first");
    // A repeated report is kept as an entry of its own, not merged.
    report("first");
    report_loss(3818, LossKind::ComponentDropped, false, std::string_view("second"));
  });
  ASSERT_EQ(losses.size(), 3u);
  EXPECT_EQ(losses[0], (LossEntry{"", "first", 1451, true, LossKind::FlatteningAmbiguous}));
  EXPECT_EQ(losses[1], losses[0]);
  EXPECT_EQ(losses[2], (LossEntry{"", "second", 3818, false, LossKind::ComponentDropped}));
  EXPECT_FALSE(reverse_active());
}

TEST(Loss, ThePathIsTheSegmentsInScopeJoined) {
  auto [result, losses] = run_reverse([] {
    auto entity = path_scope(std::string("entity[0] minecraft:horse"));
    {
      auto saddle = path_scope(std::string_view("SaddleItem"));
      report("saddle");
    }
    // The saddle scope has ended by now, so only the entity segment is left.
    report("horse");
    return 7;
  });
  EXPECT_EQ(result, 7);
  ASSERT_EQ(losses.size(), 2u);
  EXPECT_EQ(losses[0].path, "entity[0] minecraft:horse > SaddleItem");
  EXPECT_EQ(losses[1].path, "entity[0] minecraft:horse");
}

TEST(Loss, ANestedSessionJoinsTheOuterOne) {
  auto outer = run_reverse([] {
    report("before");
    auto inner = run_reverse([] { report("inner"); });
    // The inner guard joined, so "inner" is left for the outer session's list.
    EXPECT_TRUE(inner.empty());
    EXPECT_TRUE(reverse_active());
    report("after");
  });
  ASSERT_EQ(outer.size(), 3u);
  EXPECT_EQ(outer[1].message, "inner");
}

TEST(Loss, AnExceptionLeavesTheThreadIdleAndTheNextSessionStartsEmpty) {
  EXPECT_THROW(run_reverse([] {
                 auto segment = path_scope(std::string_view("palette[0] minecraft:stone"));
                 auto never_popped = path_scope(std::string_view("deeper"));
                 // This loss is not taken; the next session clears it on opening.
                 report("lost in the throw");
                 throw std::runtime_error("boom");
               }),
               std::runtime_error);
  EXPECT_FALSE(reverse_active());
  EXPECT_FALSE(ctx().session);
  EXPECT_TRUE(ctx().path.empty());
  auto losses = run_reverse([] { report("fresh"); });
  ASSERT_EQ(losses.size(), 1u);
  EXPECT_EQ(losses[0].path, "");
}

TEST(Loss, EachThreadHasItsOwnSession) {
  auto outer = run_reverse([] {
    report("mine");
    // Starts as true so that the check below proves the other thread wrote false.
    bool other_reverse = true;
    std::vector<LossEntry> other_losses;
    std::thread other([&] {
      other_reverse = reverse_active();
      report("dropped: no session on this thread");
      other_losses = run_reverse([] { report("theirs"); });
    });
    other.join();
    EXPECT_FALSE(other_reverse);
    // ASSERT_EQ returns on failure, which compiles here because the lambda returns void.
    ASSERT_EQ(other_losses.size(), 1u);
    EXPECT_EQ(other_losses[0].message, "theirs");
  });
  ASSERT_EQ(outer.size(), 1u);
  EXPECT_EQ(outer[0].message, "mine");
}

TEST(Loss, KindsHaveTheirSnakeCaseText) {
  // These sample the first and the last two texts, so a shifted table fails.
  EXPECT_EQ(kind_text(LossKind::FlatteningAmbiguous), "flattening_ambiguous");
  EXPECT_EQ(kind_text(LossKind::UnsupportedInTarget), "unsupported_in_target");
  EXPECT_EQ(kind_text(LossKind::Other), "other");
}

}  // namespace
}  // namespace kelvara::dataconverter::loss
