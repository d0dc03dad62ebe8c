/*
 * Checks when a snapshot is allowed beside a running game and what the history holds afterwards.
 * The first test calls `refuse_if_open` directly with start times placed around the write time of
 * a world's lock file. The library tests stand in for a running game by holding a lease marked as
 * playing since a chosen time, so the end of the enclosing block is the end of the game. The
 * history is compared as a whole, which shows that refused or failed steps add nothing to it.
 */
#include "tervane_core/library/snapshots.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/library/library_test_support.hpp"

namespace tervane_core::library {
namespace {

namespace fs = std::filesystem;
using instances::ChangeEvent;
using instances::ChangeKind;
using testing::LibraryTest;

// `to_sys` moves the file clock's time to the Unix epoch; without it the number could not be
// compared with a session's start in Unix milliseconds.
std::int64_t written_ms(const fs::path& file) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::file_clock::to_sys(fs::last_write_time(file)).time_since_epoch())
      .count();
}

// Keeps the change events in their order and drops the other kinds of event, for which `get_if`
// gives null.
std::vector<std::pair<ChangeKind, std::string>> changes(const std::vector<instances::HistoryEvent>& events) {
  std::vector<std::pair<ChangeKind, std::string>> out;
  for (const auto& event : events) {
    if (const auto* change = std::get_if<ChangeEvent>(&event)) out.emplace_back(change->kind, change->subject);
  }
  return out;
}

TEST(RefuseIfOpen, ComparesTheLockWithEachRunningSession) {
  tervane_testkit::TempDir dir;
  const auto lock = dir.write("saves/World/session.lock", "x");
  const std::int64_t at = written_ms(lock);
  // Start times are derived from the lock's own write time, so the test needs no waiting. A start
  // equal to the write time still counts as open. In `both` the first session began a minute too
  // late, but the second began 1 ms before the write, and that one is enough to refuse.
  const std::vector<std::int64_t> before{at - 60'000}, same{at}, after{at + 60'000}, both{at + 60'000, at - 1};
  for (const auto* started : {&before, &same, &both}) {
    auto refused = refuse_if_open(dir.path(), "World", *started);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the running game has world \"World\" open");
  }
  // The session began a minute after the lock was written, so the lock is left from an earlier
  // one. The next line has no running session at all.
  EXPECT_TRUE(refuse_if_open(dir.path(), "World", after));
  EXPECT_TRUE(refuse_if_open(dir.path(), "World", {}));
  // A world without a lock file, or a name that is no folder of "saves", is left to the snapshot.
  EXPECT_TRUE(refuse_if_open(dir.path(), "Other", before));
  EXPECT_TRUE(refuse_if_open(dir.path(), "../saves/World", before));
}

TEST_F(LibraryTest, SnapshotsBesideARunningGame) {
  auto record = game("Pack");
  const auto lock =
      data.write(fs::relative(layout.game(record.id) / "saves" / "World" / "session.lock", data.path()), "x");
  // The returned lease is what makes the game count as running, so the caller has to keep it in a
  // variable for as long as the game should run.
  auto hold = [&](std::int64_t started) {
    auto lease = instances->reserve(record.id);
    EXPECT_TRUE(lease.has_value());
    return std::move(*lease).playing(started);
  };

  {
    // The game started before it last wrote the world's lock: the world is open.
    auto running = hold(written_ms(lock) - 1000);
    auto refused = library->create_snapshot(record.id, "open", "World");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the running game has world \"World\" open");
    // The whole snapshot fails at the reservation, before any world is looked at, hence the busy
    // message instead of the open world one.
    auto whole = library->create_snapshot(record.id, "whole", std::nullopt);
    ASSERT_FALSE(whole);
    EXPECT_EQ(whole.error().message(), "instance \"pack\" has an operation in progress");
    EXPECT_TRUE(history(record.id).empty());
  }
  std::string world_snapshot;
  {
    // A lock older than the running game belongs to an earlier session.
    auto running = hold(written_ms(lock) + 60'000);
    auto made = library->create_snapshot(record.id, "world", "World");
    ASSERT_TRUE(made.has_value()) << made.error().message();
    world_snapshot = *made;
    // Deleting a snapshot may happen beside the running game; restoring may not.
    auto restore = library->restore_snapshot(record.id, world_snapshot);
    ASSERT_FALSE(restore);
    EXPECT_TRUE(restore.error().is(ServiceError::Kind::InstanceBusy));
  }
  // The playing lease ended with the block above. The whole snapshot and the restore below need
  // the game to be free.
  EXPECT_FALSE(instances->is_busy(record.id));

  auto whole = library->create_snapshot(record.id, "whole", std::nullopt);
  ASSERT_TRUE(whole.has_value()) << whole.error().message();
  auto listed = library->snapshots(record.id);
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->size(), 2u);

  // Changes a file after the whole snapshot was taken, so that the restore has a difference to
  // undo.
  data.write(fs::relative(layout.game(record.id) / "options.txt", data.path()), "changed");
  auto restored = library->restore_snapshot(record.id, *whole);
  ASSERT_TRUE(restored.has_value()) << restored.error().message();
  EXPECT_FALSE(restored->empty());
  ASSERT_TRUE(library->delete_snapshot(record.id, world_snapshot));

  // Four entries for the four steps that succeeded, oldest first. The refused snapshots and the
  // refused restore are missing from it.
  const std::vector<std::pair<ChangeKind, std::string>> want = {{ChangeKind::SnapshotCreated, world_snapshot},
                                                                {ChangeKind::SnapshotCreated, *whole},
                                                                {ChangeKind::SnapshotRestored, *whole},
                                                                {ChangeKind::SnapshotDeleted, world_snapshot}};
  EXPECT_EQ(changes(history(record.id)), want);
}

TEST_F(LibraryTest, FailedSnapshotStepsWriteNoHistory) {
  auto record = game("Pack");
  auto restore = library->restore_snapshot(record.id, "snapshot-1");
  ASSERT_FALSE(restore);
  EXPECT_TRUE(restore.error().is(ServiceError::Kind::Snapshot)) << restore.error().message();
  // An id that would lead out of the snapshot folder fails with the same kind of error as one that
  // does not exist.
  auto remove = library->delete_snapshot(record.id, "../escape");
  ASSERT_FALSE(remove);
  EXPECT_TRUE(remove.error().is(ServiceError::Kind::Snapshot)) << remove.error().message();
  // No game is running, so the open world check accepts the name and the error comes from the
  // snapshot step itself.
  auto world = library->create_snapshot(record.id, "none", "Missing");
  ASSERT_FALSE(world);
  EXPECT_TRUE(world.error().is(ServiceError::Kind::Snapshot)) << world.error().message();
  EXPECT_TRUE(history(record.id).empty());
  // An id that names no game, with or without a world, and one that is no plain folder name.
  for (const std::string id : {"ghost", "../ghost", ""}) {
    for (const auto& scope : {std::optional<std::string>(), std::optional<std::string>("World")}) {
      auto unknown = library->create_snapshot(id, "x", scope);
      ASSERT_FALSE(unknown) << id;
      // The same message for all three ids and both scopes: the game is looked up before its id is
      // used as a folder name. For the empty id it reads `no instance ""`.
      EXPECT_EQ(unknown.error().message(), "no instance \"" + id + "\"");
    }
  }
}

}  // namespace
}  // namespace tervane_core::library
