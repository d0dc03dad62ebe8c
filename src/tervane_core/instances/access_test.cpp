/*
 * Tests the lease table, the handover from lease to running game, and the store lock. The fixture
 * opens a fresh store in a temporary directory, and start takes a lease and turns it into a hold
 * in one go. Replaced allocation operators let one test make a table step fail half-way; two tests
 * use threads, one to read the store while a save is being announced, the other to race for a
 * single lease.
 */
#include "tervane_core/instances/access.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

// ThreadSanitizer's runtime defines the allocation operators itself, so a program cannot
// replace them there: the test of a failing allocation is left out of that build.
#if defined(__SANITIZE_THREAD__)
#define TERVANE_ACCESS_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TERVANE_ACCESS_TEST_TSAN 1
#endif
#endif

namespace tervane_core::instances {
namespace {

// While set on a thread, every allocation of that thread fails: stands for memory running out
// in the middle of a lease-table step.
thread_local bool allocations_fail = false;

}  // namespace
}  // namespace tervane_core::instances

#ifndef TERVANE_ACCESS_TEST_TSAN
// Every form that the plain `operator delete` below frees is replaced alike, so that under the
// sanitizers no block is allocated by one allocator and freed by another.
void* operator new(std::size_t size) {
  // The flag is per thread, so allocations of other threads go on as usual.
  if (tervane_core::instances::allocations_fail) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for a failure; one byte avoids that.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (tervane_core::instances::allocations_fail) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace tervane_core::instances {
namespace {

class AccessTest : public ::testing::Test {
 protected:
  AccessTest() : instances_(std::move(*InstanceStore::open(dir_.path() / "data"))) {}

  // The id must be free to reserve: both results are dereferenced unchecked.
  GameHold start(const char* id, std::int64_t started) {
    return std::move(*std::move(*instances_.reserve(id)).playing(started));
  }

  // Declared before instances_, so the directory exists when the store opens and outlives the
  // registry.
  tervane_testkit::TempDir dir_;
  Instances instances_;
};

// What each of the four states allows, told through the public operations.
TEST_F(AccessTest, LeaseAndHoldStateTable) {
  struct Row {
    const char* state;
    bool reserve;
    bool beside_games;
    bool busy;
  };
  auto probe = [&](const char* id) {
    Row row{"", false, false, instances_.is_busy(id)};
    // The temporary lease ends with this statement, so it does not block the next probe.
    row.reserve = instances_.reserve(id).has_value();
    row.beside_games = instances_.reserve_beside_games(id).has_value();
    return row;
  };

  auto working = instances_.reserve("working");
  ASSERT_TRUE(working);
  GameHold running = start("running", 1000);
  auto both = instances_.reserve("both");
  GameHold both_hold = std::move(*std::move(*both).playing(2000));
  // reserve would be refused beside the running game, so the second lease on this id comes from
  // reserve_beside_games.
  auto both_work = instances_.reserve_beside_games("both");
  ASSERT_TRUE(both_work);

  for (const Row& expected : {Row{"idle", true, true, false}, Row{"working", false, false, true},
                              Row{"running", false, true, true}, Row{"both", false, false, true}}) {
    const Row actual = probe(expected.state);
    EXPECT_EQ(actual.reserve, expected.reserve) << expected.state;
    EXPECT_EQ(actual.beside_games, expected.beside_games) << expected.state;
    EXPECT_EQ(actual.busy, expected.busy) << expected.state;
  }
  // Probing left every state as it was.
  EXPECT_EQ(instances_.games_started("running"), std::vector<std::int64_t>{1000});
  EXPECT_TRUE(instances_.is_busy("working"));
}

TEST_F(AccessTest, RefusalTextAndRelease) {
  {
    auto first = instances_.reserve("a");
    ASSERT_TRUE(first);
    auto second = instances_.reserve("a");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message(), "instance \"a\" has an operation in progress");
    EXPECT_EQ(second.error().kind(), ServiceError::Kind::InstanceBusy);
  }
  EXPECT_TRUE(instances_.reserve("a"));
}

TEST_F(AccessTest, RunningGameAndOperationBesideIt) {
  GameHold hold = start("a", 42);
  EXPECT_EQ(instances_.reserve("a").error().message(), "instance \"a\" has an operation in progress");
  {
    auto beside = instances_.reserve_beside_games("a");
    ASSERT_TRUE(beside);
    EXPECT_FALSE(instances_.reserve_beside_games("a"));
  }
  EXPECT_TRUE(instances_.is_busy("a"));
  EXPECT_EQ(instances_.games_started("a"), std::vector<std::int64_t>{42});
  { GameHold gone = std::move(hold); }
  EXPECT_TRUE(instances_.games_started("a").empty());
  // False only if the emptied list of start times was erased with its key.
  EXPECT_FALSE(instances_.is_busy("a"));
}

TEST_F(AccessTest, HandedOverLeaseDoesNotEndTheGame) {
  std::optional<GameHold> hold;
  {
    auto lease = instances_.reserve("a");
    hold = std::move(*std::move(*lease).playing(5));
  }
  // The emptied lease was destroyed with the scope; the hold outlives it and keeps the session
  // listed.
  EXPECT_EQ(instances_.games_started("a"), std::vector<std::int64_t>{5});
  EXPECT_TRUE(instances_.reserve_beside_games("a"));
}

TEST_F(AccessTest, AMovedFromLeaseStartsNoGame) {
  auto lease = instances_.reserve("a");
  ASSERT_TRUE(lease);
  InstanceLease taken = std::move(*lease);
  EXPECT_FALSE(std::move(*lease).playing(7));
  EXPECT_EQ(instances_.any_busy(), "a");
  // The move left an empty id, so a handover that ignored held_ would have entered a game under
  // "".
  EXPECT_TRUE(instances_.games_started("").empty());
  EXPECT_FALSE(instances_.is_busy(""));
}

TEST_F(AccessTest, ATableStepThatFailsHalfWayPoisonsTheTable) {
#ifdef TERVANE_ACCESS_TEST_TSAN
  GTEST_SKIP() << "allocations cannot be made to fail under ThreadSanitizer";
#endif
  auto lease = instances_.reserve("a");
  ASSERT_TRUE(lease);
  // Erasing from operations needs no memory, but the new key in games does. The step therefore
  // fails after the id has left one container and before it reaches the other.
  allocations_fail = true;
  EXPECT_THROW((void)std::move(*lease).playing(1), std::bad_alloc);
  // Reset before the checks below, which allocate.
  allocations_fail = false;

  auto next = instances_.reserve("b");
  ASSERT_FALSE(next);
  EXPECT_EQ(next.error().message(), "the work stopped unexpectedly: instance lease lock was poisoned");
  EXPECT_FALSE(instances_.reserve_beside_games("a"));
  // No lease on c was ever asked for; the poisoned flag alone makes it busy.
  EXPECT_TRUE(instances_.is_busy("c"));
}

// A follower of the library reads it when told of a save; the save's guard must be gone by
// then. The read runs on its own thread so that a failure shows as a time-out, not a hang.
TEST(AccessAnnouncement, ComesAfterTheStoreLockIsReleased) {
  tervane_testkit::TempDir dir;
  auto store = InstanceStore::open(dir.path() / "data");
  ASSERT_TRUE(store);
  // Set once the registry exists; the callback captures it by reference and so sees the later
  // value.
  Instances* registry = nullptr;
  std::thread reader;
  bool read_in_time = false;
  store->publish_to([&] {
    // Shared with the reader thread, so the promise survives if the wait times out and the
    // callback returns first.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    reader = std::thread([registry, done] {
      (void)registry->record("x");
      done->set_value();
    });
    // With the store lock still held, record would wait and this would time out to false.
    read_in_time = finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  });
  Instances instances(std::move(*store));
  registry = &instances;
  {
    auto guard = instances.lock();
    ASSERT_TRUE(guard->create({.name = "x", .game_version = "1"}, 1));
  }
  // Joined while instances is alive, as the reader works on it.
  reader.join();
  EXPECT_TRUE(read_in_time);
}

TEST_F(AccessTest, AnyBusyPrefersOperations) {
  EXPECT_EQ(instances_.any_busy(), std::nullopt);
  GameHold c = start("c", 1);
  GameHold a = start("a", 1);
  EXPECT_EQ(instances_.any_busy(), "a");
  auto b = instances_.reserve("b");
  // An operation wins over a running game even though a sorts before b.
  EXPECT_EQ(instances_.any_busy(), "b");
  auto shared = instances_.reserve("(shared files)");
  // The byte of ( comes before the letters, so this id sorts ahead of b.
  EXPECT_EQ(instances_.any_busy(), "(shared files)");
  EXPECT_EQ(instances_.reserve("(shared files)").error().message(),
            "instance \"(shared files)\" has an operation in progress");
}

TEST_F(AccessTest, NothingIsLeasedWhileSharedFilesAreCleanedUp) {
  auto shared = instances_.reserve(shared_files_lease);
  ASSERT_TRUE(shared);
  auto refused = instances_.reserve("a");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "instance \"(shared files)\" has an operation in progress");
  EXPECT_FALSE(instances_.reserve_beside_games("a"));
  { auto done = std::move(*shared); }
  EXPECT_TRUE(instances_.reserve("a"));
}

TEST_F(AccessTest, RecordCopiesUnderTheLockAndReleasesIt) {
  EXPECT_EQ(instances_.record("x").error().message(), "no instance \"x\"");
  {
    // Scoped, because record takes the same one-permit lock and would otherwise wait on this guard
    // forever.
    auto store = instances_.lock();
    ASSERT_TRUE(store->create({.name = "x", .game_version = "1"}, 3));
  }
  auto record = instances_.record("x");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->created_at, 3u);
  auto again = instances_.lock();  // free again
  EXPECT_EQ(again->instances().size(), 1u);
}

TEST_F(AccessTest, ConcurrentReservationsGrantOneLease) {
  std::atomic<int> granted = 0;
  std::atomic<bool> go = false;
  // Leases are kept here until the count is read: one dropped inside its thread would let a second
  // thread succeed. One slot for each thread means no two write to the same element.
  std::vector<std::optional<InstanceLease>> leases(8);
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < leases.size(); ++i) {
      threads.emplace_back([&, i] {
        while (!go.load()) std::this_thread::yield();
        if (auto lease = instances_.reserve("a")) {
          ++granted;
          leases[i].emplace(std::move(*lease));
        }
      });
    }
    go = true;
  }
  // The jthreads were joined at the end of the scope, so the count is final.
  EXPECT_EQ(granted.load(), 1);
  leases.clear();
  EXPECT_FALSE(instances_.is_busy("a"));
}

}  // namespace
}  // namespace tervane_core::instances
