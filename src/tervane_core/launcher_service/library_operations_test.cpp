// Copies, backups and snapshots through the launcher service: the file work on its blocking
// pool, the tasks on its board, and their retry actions run again.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/activity/activity_log.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/clock.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/backup.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/launcher_service/activity_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/retry_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace fs = std::filesystem;
using activity::RetryAction;
using activity::TaskAction;
using activity::TaskLabel;
using activity::TaskOutcome;

// Fixture giving each test a launcher service of its own, rooted in `data` under a temporary
// directory and driven by a clock that only the test moves. Tests call the service, then check
// four places: the returned result, the files on disk, the finished tasks and the game's history.
// The members are built in declaration order and destroyed in reverse, so `service_` stands last:
// it goes before the clock and the directory it uses.
class LibraryOperationsTest : public testing::Test {
 protected:
  void SetUp() override {
    LauncherServiceOptions options;
    options.root = root_;
    // The service gets a plain pointer, so `clock_` has to live longer than `service_`.
    options.clock = &clock_;
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    auto opened = LauncherService::open(std::move(options));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an empty
    // `service_`.
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);
  }

  // A game with files in and beside its worlds; no catalogue is asked, the version is given.
  instances::InstanceRecord game(const std::string& name) {
    auto created = service_->instance_library().create_instance(name, "1.21.4", instances::Loader::Fabric, "0.16.9");
    EXPECT_TRUE(created) << created.error().message();
    // `dir_.write` takes names relative to the temporary directory, so the game folder is first
    // expressed relative to it.
    const auto folder = fs::relative(service_->layout().game(created->id), dir_.path());
    // Two worlds let the snapshot test treat one as open and the other as free; the log and crash
    // files are there for the copy test to find missing.
    for (const char* file : {"options.txt", "config/a.toml", "saves/World/level.dat", "saves/Other/level.dat",
                             "logs/latest.log", "crash-reports/crash.txt"}) {
      dir_.write((folder / file).string(), std::string("content of ") + file);
    }
    // Returned by value: the record shows the game as it was created and does not follow later
    // changes in the store.
    return *created;
  }

  // The tests rely on the order here: index 0 is the task that finished last.
  std::vector<activity::FinishedTask> finished() { return activity_view(*service_, 30).finished; }

  // Reads the log from disk under `root_` instead of asking the service. A read that fails gives
  // an empty list, the same as a game without events.
  std::vector<instances::HistoryEvent> history(const std::string& id) {
    auto read = instances::HistoryLog::for_instance(root_, id).read();
    return read ? read->events : std::vector<instances::HistoryEvent>{};
  }

  // True when no operation left working files behind. The existence test must come first, because
  // `fs::is_empty` throws on a missing path.
  bool operations_empty() {
    const auto operations = service_->layout().operations();
    return !fs::exists(operations) || fs::is_empty(operations);
  }

  tervane_testkit::TempDir dir_;
  // Initialised from `dir_`, which therefore must be declared above it.
  fs::path root_ = dir_.path() / "data";
  // Stands still until a test advances it, which lets tests compare timestamps exactly: a copy
  // made after `advance(50 s)` has `created_at` 1'700'000'050.
  ManualClock clock_{std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000))};
  std::shared_ptr<LauncherService> service_;
};

// Copies one game twice, without and with its worlds, and checks what is inherited. Settings,
// version, loader and the installed flag carry over; the favourite mark, logs and crash reports do
// not.
TEST_F(LibraryOperationsTest, a_copy_takes_the_source_state_and_leaves_out_logs_and_maybe_worlds) {
  auto source = game("Source");
  auto settings = source.settings;
  settings.max_memory_mb = 3072;
  {
    // The inner block drops the locked store before the copies below start.
    auto store = service_->instances().lock();
    ASSERT_TRUE(store->update_settings(source.id, settings));
    ASSERT_TRUE(store->mark_installed(source.id, true));
    ASSERT_TRUE(store->set_favorite(source.id, true));
  }
  // Separates the copy's creation time from the source's, so a `created_at` merely carried over
  // from the source would fail the check.
  clock_.advance(std::chrono::seconds(50));

  struct Case {
    bool include_worlds;
    std::string name;
    std::string id;
  };
  // The expected ids are the names in lower case with a hyphen for the space: "No worlds" becomes
  // `no-worlds`.
  for (const Case& c : {Case{false, "No worlds", "no-worlds"}, Case{true, "With worlds", "with-worlds"}}) {
    SCOPED_TRACE(c.name);
    auto copy = service_->instance_library().copy_instance(source.id, c.name, c.include_worlds);
    ASSERT_TRUE(copy) << copy.error().message();
    EXPECT_EQ(copy->id, c.id);
    EXPECT_EQ(copy->name, c.name);
    EXPECT_EQ(copy->game_version, "1.21.4");
    EXPECT_EQ(copy->loader, instances::Loader::Fabric);
    EXPECT_EQ(copy->loader_version, "0.16.9");
    EXPECT_EQ(copy->settings, settings);
    EXPECT_TRUE(copy->installed);
    EXPECT_FALSE(copy->favorite);
    EXPECT_EQ(copy->created_at, 1'700'000'050u);
    // Looks the copy up in the store as well, since the returned record alone does not prove that
    // it was registered.
    EXPECT_EQ(service_->instances().record(c.id)->name, c.name);

    const auto game = service_->layout().game(c.id);
    EXPECT_TRUE(fs::exists(game / "options.txt"));
    EXPECT_TRUE(fs::exists(game / "config" / "a.toml"));
    // One check serves both cases: the world file must be absent for "No worlds" and present for
    // "With worlds".
    EXPECT_EQ(fs::exists(game / "saves" / "World" / "level.dat"), c.include_worlds);
    EXPECT_FALSE(fs::exists(game / "logs"));
    EXPECT_FALSE(fs::exists(game / "crash-reports"));
    EXPECT_TRUE(history(c.id).empty());
  }
  EXPECT_TRUE(operations_empty());
  // The lease on the source must be free again once the copies have returned.
  EXPECT_FALSE(service_->instances().is_busy(source.id));

  const auto tasks = finished();
  ASSERT_EQ(tasks.size(), 2u);
  // The tasks are filed under the source game, by both label and id, not under the copy they
  // produced.
  for (const auto& task : tasks) {
    EXPECT_EQ(task.category, activity::TaskCategory::Install);
    EXPECT_EQ(task.label, TaskLabel::typed(TaskAction::CopyGame, "Source"));
    EXPECT_EQ(task.instance_id, source.id);
    EXPECT_EQ(task.outcome, TaskOutcome::succeeded());
  }
  // Newest first.
  EXPECT_EQ(tasks[0].retry, (RetryAction{RetryAction::CopyInstance{source.id, "With worlds", true}}));
  EXPECT_EQ(tasks[1].retry, (RetryAction{RetryAction::CopyInstance{source.id, "No worlds", false}}));
}

// A missing game folder is no error for a copy: the new game still gets a folder, with nothing in
// it.
TEST_F(LibraryOperationsTest, a_copy_of_a_game_without_a_game_folder_gets_an_empty_one) {
  auto source = game("Bare");
  // Removes only the folder; the library record stays, so the copy still finds its source.
  fs::remove_all(service_->layout().game(source.id));
  auto copy = service_->instance_library().copy_instance(source.id, "Bare copy", true);
  ASSERT_TRUE(copy) << copy.error().message();
  const auto game = service_->layout().game(copy->id);
  EXPECT_TRUE(fs::is_directory(game));
  EXPECT_TRUE(fs::is_empty(game));
}

// Both kinds of refusal, a busy game and an unknown one, must come before a task is opened, so the
// activity page shows nothing for them.
TEST_F(LibraryOperationsTest, refused_and_unknown_games_open_no_task) {
  auto source = game("Source");
  {
    // Held to the end of the block, so the copy, the backup and the snapshot each find the game
    // taken.
    auto lease = service_->instances().reserve(source.id);
    ASSERT_TRUE(lease);
    auto copy = service_->instance_library().copy_instance(source.id, "Copy", false);
    ASSERT_FALSE(copy);
    EXPECT_EQ(copy.error().kind(), ServiceError::Kind::InstanceBusy);
    auto backup = service_->instance_library().backup_instance(source.id, dir_.path() / "b.zip");
    ASSERT_FALSE(backup);
    EXPECT_EQ(backup.error().kind(), ServiceError::Kind::InstanceBusy);
    auto snapshot = service_->instance_library().create_snapshot(source.id, "x", std::nullopt);
    ASSERT_FALSE(snapshot);
    // The message names the game by its id, `source`, not by its display name "Source".
    EXPECT_EQ(snapshot.error().message(), "instance \"source\" has an operation in progress");
  }
  // The braced list holds error values of its own, so they outlive the temporary results they are
  // taken from.
  for (const auto& error : {service_->instance_library().copy_instance("ghost", "Copy", false).error(),
                            service_->instance_library().backup_instance("ghost", dir_.path() / "b.zip").error(),
                            service_->instance_library().create_snapshot("ghost", "x", "World").error()}) {
    EXPECT_EQ(error.message(), "no instance \"ghost\"");
  }
  EXPECT_TRUE(finished().empty());
  EXPECT_TRUE(operations_empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "b.zip"));
  // The refused calls must not leave the game marked busy after the test's own lease has ended.
  EXPECT_FALSE(service_->instances().is_busy(source.id));
}

// Runs three backups, one that succeeds, one that fails on its destination and one that is
// cancelled, then matches them with the three tasks they leave.
TEST_F(LibraryOperationsTest, a_backup_writes_its_archive_and_reports_failures_as_failed_installs) {
  auto source = game("Source");
  const auto file = dir_.path() / "backups" / "source.zip";
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(service_->instance_library().backup_instance(source.id, file));
  // Reads the metadata back out of the written archive, which shows that the file is complete
  // enough to be opened again.
  auto meta = instances::backup::read_meta(file);
  ASSERT_TRUE(meta) << meta.error().message();
  EXPECT_EQ(meta->name, "Source");
  EXPECT_EQ(meta->loader_version, "0.16.9");
  // The clock was never advanced here, so the backup carries the fixture's start time.
  EXPECT_EQ(meta->created, 1'700'000'000u);

  // A destination whose folder is a file: the writer's own file-system failure.
  dir_.write("not-a-folder", "x");
  // A path that runs through a regular file cannot be created whatever the user's permissions are,
  // so the failure does not depend on who runs the test.
  const auto unwritable = dir_.path() / "not-a-folder" / "source.zip";
  auto failed = service_->instance_library().backup_instance(source.id, unwritable);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), ServiceError::Kind::InstallFailed);
  // Only the prefix is compared, because the text after it comes from the failure itself and may
  // differ between platforms.
  EXPECT_TRUE(failed.error().message().starts_with("install failed: backup failed: ")) << failed.error().message();

  tervane_transfer::CancellationToken cancelled;
  // Cancelled before the call starts, so the outcome does not depend on timing.
  cancelled.cancel();
  auto stopped =
      service_->instance_library().backup_instance(source.id, dir_.path() / "backups" / "again.zip", cancelled);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind(), ServiceError::Kind::Cancelled);
  EXPECT_FALSE(fs::exists(dir_.path() / "backups" / "again.zip"));

  const auto tasks = finished();
  ASSERT_EQ(tasks.size(), 3u);
  // Newest first: the cancelled backup, then the failed one, then the successful one.
  EXPECT_EQ(tasks[0].outcome, TaskOutcome::cancelled());
  EXPECT_EQ(tasks[1].outcome, TaskOutcome::failed(failed.error().message()));
  // The retry keeps the destination that failed, so running it again aims at the same path.
  EXPECT_EQ(tasks[1].retry, (RetryAction{RetryAction::BackupInstance{source.id, unwritable.string()}}));
  EXPECT_EQ(tasks[2].outcome, TaskOutcome::succeeded());
  EXPECT_EQ(tasks[2].label, TaskLabel::typed(TaskAction::BackupGame, "Source"));
  EXPECT_EQ(tasks[2].instance_id, source.id);
  // Backups add nothing to the game's history, while snapshots do.
  EXPECT_TRUE(history(source.id).empty());
}

// While a game runs, a snapshot of its open world or of the whole game is refused, but a world
// beside it can still be taken. Each snapshot made adds one history event and opens no task.
TEST_F(LibraryOperationsTest, snapshots_note_their_name_in_the_history_and_respect_the_running_game) {
  auto record = game("Pack");
  const auto lock = service_->layout().game(record.id) / "saves" / "World" / "session.lock";
  dir_.write(fs::relative(lock, dir_.path()).string(), "x");
  // Converts the file's time from the file clock to milliseconds since the Unix epoch, the scale
  // needed for the `playing` call below.
  const auto lock_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::file_clock::to_sys(fs::last_write_time(lock)).time_since_epoch())
                           .count();
  std::string other;
  {
    auto lease = service_->instances().reserve(record.id);
    ASSERT_TRUE(lease);
    // The time passed lies one second before that of World's `session.lock`, so the lock file is
    // the newer of the two. Other has no such file. `running` takes over the lease and keeps it
    // until the block ends.
    auto running = std::move(*lease).playing(lock_ms - 1000);
    auto open = service_->instance_library().create_snapshot(record.id, "open", "World");
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().kind(), ServiceError::Kind::WorldOpen);
    EXPECT_EQ(open.error().message(), "the running game has world \"World\" open");
    // Without a world name the request covers the whole game, and the refusal is `InstanceBusy`
    // instead of `WorldOpen`.
    auto full = service_->instance_library().create_snapshot(record.id, "full", std::nullopt);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().kind(), ServiceError::Kind::InstanceBusy);
    auto made = service_->instance_library().create_snapshot(record.id, "beside", "Other");
    ASSERT_TRUE(made) << made.error().message();
    // Kept outside the block to be compared with the history at the end.
    other = *made;
  }
  // Succeeds although `session.lock` is still on disk, because `running` ended with the block
  // above.
  auto full = service_->instance_library().create_snapshot(record.id, "before the update", std::nullopt);
  ASSERT_TRUE(full) << full.error().message();

  auto listed = service_->instance_library().snapshots(record.id);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  std::vector<std::string> subjects;
  for (const auto& event : history(record.id)) {
    // An event is a variant; `get_if` gives null for another kind of event, and the assertion
    // stops the test before it is dereferenced.
    const auto* change = std::get_if<instances::ChangeEvent>(&event);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->kind, instances::ChangeKind::SnapshotCreated);
    subjects.push_back(change->subject);
  }
  // The history runs oldest first, the opposite of the task list, and each subject is the name
  // `create_snapshot` returned.
  EXPECT_EQ(subjects, (std::vector<std::string>{other, *full}));
  EXPECT_TRUE(finished().empty());
}

// Shows the clean-up when the file work cannot even start: no record, no archive, no history event
// and no lease left behind.
TEST_F(LibraryOperationsTest, a_blocking_job_the_pool_refuses_is_an_io_failure_that_leaves_nothing) {
  auto source = game("Source");
  // Shut down before any call, so all three operations fail at the point where they hand over
  // their file work.
  service_->workers().shutdown();

  auto copy = service_->instance_library().copy_instance(source.id, "Copy", true);
  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error().kind(), ServiceError::Kind::Io);
  EXPECT_TRUE(copy.error().message().starts_with("blocking job failed: ")) << copy.error().message();
  // "Copy" would have had the id `copy`; no record of it may remain.
  EXPECT_FALSE(service_->instances().record("copy"));
  EXPECT_TRUE(operations_empty());

  const auto file = dir_.path() / "source.zip";
  auto backup = service_->instance_library().backup_instance(source.id, file);
  ASSERT_FALSE(backup);
  EXPECT_EQ(backup.error().kind(), ServiceError::Kind::Io);
  EXPECT_FALSE(fs::exists(file));

  auto snapshot = service_->instance_library().create_snapshot(source.id, "x", std::nullopt);
  ASSERT_FALSE(snapshot);
  EXPECT_EQ(snapshot.error().kind(), ServiceError::Kind::Io);
  // A snapshot that was not made must not be noted in the history.
  EXPECT_TRUE(history(source.id).empty());

  // Both tasks still ended, with the failure, and the lease is free again.
  const auto tasks = finished();
  // Three calls but two tasks, since a snapshot opens none.
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].outcome, TaskOutcome::failed(backup.error().message()));
  EXPECT_EQ(tasks[1].outcome, TaskOutcome::failed(copy.error().message()));
  EXPECT_FALSE(service_->instances().is_busy(source.id));
}

// Follows one copy from cancellation to a successful retry. The retry must add a second task and
// leave the cancelled one as it was.
TEST_F(LibraryOperationsTest, a_cancelled_copy_leaves_nothing_and_its_retry_runs_it_again_as_a_new_task) {
  auto source = game("Source");
  tervane_transfer::CancellationToken cancelled;
  cancelled.cancel();
  auto copy = service_->instance_library().copy_instance(source.id, "Copy", true, cancelled);
  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error().kind(), ServiceError::Kind::Cancelled);
  EXPECT_FALSE(service_->instances().record("copy"));
  // Neither the record nor the profile folder may remain, which leaves the id `copy` free for the
  // retry to use.
  EXPECT_FALSE(fs::exists(service_->layout().profile("copy")));
  EXPECT_TRUE(operations_empty());
  auto tasks = finished();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].outcome, TaskOutcome::cancelled());
  const RetryAction retry{RetryAction::CopyInstance{source.id, "Copy", true}};
  // Fatal on a mismatch, because the stored retry is dereferenced next.
  ASSERT_EQ(tasks[0].retry, retry);

  // The retry has a token of its own, so the old cancellation does not reach it.
  ASSERT_TRUE(retry_task(*service_, *tasks[0].retry));
  // The worlds flag travelled with the retry action, so the world is in the new copy.
  EXPECT_TRUE(fs::exists(service_->layout().game("copy") / "saves" / "World" / "level.dat"));
  tasks = finished();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].outcome, TaskOutcome::succeeded());
  EXPECT_EQ(tasks[0].retry, retry);
  EXPECT_EQ(tasks[1].outcome, TaskOutcome::cancelled());
  // The log on disk keeps both.
  EXPECT_EQ(activity::ActivityLog::open(root_).read()->tasks.size(), 2u);
}

// Runs retry actions built by hand instead of taken from a task, for a game that exists and for
// one that does not.
TEST_F(LibraryOperationsTest, retrying_a_backup_writes_the_stored_path_and_a_vanished_game_fails_unchanged) {
  auto source = game("Source");
  const auto file = dir_.path() / "source.zip";
  const RetryAction backup{RetryAction::BackupInstance{source.id, file.string()}};
  ASSERT_TRUE(retry_task(*service_, backup));
  // The archive can be read at the path the action carried as text.
  EXPECT_TRUE(instances::backup::read_meta(file));
  auto tasks = finished();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].label, TaskLabel::typed(TaskAction::BackupGame, "Source"));
  // The new task carries an equal retry action, so it could be retried in turn.
  EXPECT_EQ(tasks[0].retry, backup);

  // The error must be the same text a direct call gives for an unknown game, with nothing added by
  // the retry step.
  for (const RetryAction& gone : {RetryAction{RetryAction::BackupInstance{"ghost", file.string()}},
                                  RetryAction{RetryAction::CopyInstance{"ghost", "Copy", false}}}) {
    auto failed = retry_task(*service_, gone);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "no instance \"ghost\"");
  }
  // Still one: neither retry for the unknown game opened a task.
  EXPECT_EQ(finished().size(), 1u);
}

}  // namespace
}  // namespace tervane_core::launcher_service

namespace tervane_core::launcher_service {
namespace {

// One import call takes different kinds of file: a launcher backup is restored, a CurseForge pack
// is recognised by its manifest, and a folder is refused.
TEST_F(LibraryOperationsTest, a_chosen_file_is_imported_by_what_it_holds) {
  const auto source = game("Saved");
  const auto backup = dir_.path() / "saved.zip";
  ASSERT_TRUE(service_->instance_library().backup_instance(source.id, backup));
  auto restored = service_->instance_library().import_file(backup);
  ASSERT_TRUE(restored) << restored.error().message();
  // The source is still in the library, so the restored game must get an id of its own.
  EXPECT_NE(restored->id, source.id);

  // Without a content source that reads CurseForge ids a CurseForge pack cannot be planned.
  const auto pack = dir_.path() / "cf.zip";
  // A small pack whose manifest lists one file by project and file number, which is what needs a
  // content source to resolve it.
  ASSERT_TRUE(tervane_archive::testing::write_zip(
      pack,
      {{"manifest.json", R"({"name":"CF","minecraft":{"version":"1.20.1"},"files":[{"projectID":1,"fileID":2}]})"}}));
  EXPECT_EQ(service_->instance_library().import_file(pack).error().message(),
            "no enabled content source reads CurseForge IDs");
  EXPECT_EQ(service_->instance_library().import_file(dir_.path()).error().kind(), ServiceError::Kind::InstallFailed);
  EXPECT_TRUE(operations_empty());
}

// A retried import reads the path again rather than remembering the bad content, so replacing the
// file is enough to make it succeed.
TEST_F(LibraryOperationsTest, a_failed_import_is_one_task_whose_retry_imports_the_file_again_as_a_new_task) {
  const auto file = dir_.path() / "Pack.zip";
  dir_.write("Pack.zip", "not a zip");
  ASSERT_FALSE(service_->instance_library().import_file(file));
  auto tasks = finished();
  ASSERT_EQ(tasks.size(), 1u);
  // The label shows only the file name, while the retry below holds the full path.
  EXPECT_EQ(tasks[0].label, TaskLabel::typed(TaskAction::ImportModpack, "Pack.zip"));
  // Checks only that the outcome is a failure, not its text.
  EXPECT_TRUE(std::holds_alternative<TaskOutcome::Failed>(tasks[0].outcome.value));
  ASSERT_TRUE(tasks[0].retry);
  EXPECT_EQ(*tasks[0].retry, RetryAction{RetryAction::ImportPack{file.string()}});

  // The user puts a good file in its place and retries from the activity page.
  const auto source = game("Saved");
  // Writes a real backup over the broken file, at the very path the stored retry names.
  ASSERT_TRUE(service_->instance_library().backup_instance(source.id, file));
  ASSERT_TRUE(retry_task(*service_, *tasks[0].retry));
  tasks = finished();
  ASSERT_EQ(tasks.size(), 3u);  // the failed import, the backup, the retried import
  EXPECT_EQ(tasks[0].label, TaskLabel::typed(TaskAction::ImportModpack, "Pack.zip"));
  EXPECT_EQ(tasks[0].outcome, TaskOutcome::succeeded());
  // The "Saved" game and the one restored from its backup; the failed import added none.
  EXPECT_EQ(service_->instance_library().library().instances.size(), 2u);
}

}  // namespace
}  // namespace tervane_core::launcher_service
