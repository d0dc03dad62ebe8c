/*
 * Checks the activity board by driving its public calls and then reading back three places: the
 * live board, the merged `view`, and `activity.jsonl` reopened from disk. The `TasksTest` fixture
 * gives each test its own folder and a clock set by hand, so start and finish times are exact
 * numbers. Transfer tests push events through an `EventChannel`; some close it first and drain it
 * on the test thread, others let a follower run beside a download. In those, the download waits
 * until its events show on the board before returning.
 */
#include "tervane_core/activity/tasks.hpp"

#include <chrono>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core {
namespace activity {
// Stands in for the launch pipeline's error, which reaches the board wrapped as `Launch`.
struct LaunchFailure {
  std::string text;
  // The text must come out unaltered: one case below expects "no Java installation found" as the
  // whole failure sentence, with no prefix.
  std::string message() const { return text; }
};
}  // namespace activity

// A specialisation has to sit in the namespace of its template and be declared before the first
// use that would instantiate it, so `activity` is closed here and reopened below.
template <>
struct WrappedErrorKind<activity::LaunchFailure> {
  static constexpr ServiceError::Kind value = ServiceError::Kind::Launch;
};
}  // namespace tervane_core

namespace tervane_core::activity {
namespace {

namespace tt = tervane_transfer;
using namespace std::chrono_literals;

std::chrono::system_clock::time_point at(std::uint64_t seconds) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

TaskLabel label(std::string subject) { return TaskLabel::typed(TaskAction::InstallGame, std::move(subject)); }

// Works for typed labels only; `std::get` throws when the label was made with `TaskLabel::text`.
std::string subject_of(const FinishedTask& t) { return std::get<TaskLabel::Typed>(t.label.value).subject; }

tt::TransferEvent started(std::string id, std::filesystem::path destination) {
  return {tt::TransferEvent::Started{std::move(id), std::move(destination)}};
}
// `total` is nullopt while the size of the file is not known.
tt::TransferEvent progress(std::string id, std::uint64_t received, std::optional<std::uint64_t> total) {
  return {tt::TransferEvent::Progress{std::move(id), received, total}};
}

// Member order matters: `tasks` is built from `dir` and `clock`, so both must be declared before
// it, and they outlive it because members are destroyed in reverse order.
class TasksTest : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir;
  ManualClock clock{at(1000)};
  Tasks tasks{ActivityLog::open(dir.path()), clock};

  // Opens the log afresh, so it sees what reached the disk and not what `tasks` holds in memory.
  // The read result is dereferenced unchecked, so call this only while the log is readable.
  std::vector<FinishedTask> logged() { return ActivityLog::open(dir.path()).read()->tasks; }

  // Makes the log unreadable and unwritable: a folder stands where the file should be.
  void break_log() {
    const auto file = dir.path() / "activity.jsonl";
    // Records written so far are set aside so that `mend_log` can bring them back; a test that
    // breaks the log before its first record may have no file to move.
    if (std::filesystem::exists(file)) std::filesystem::rename(file, dir.path() / "saved.jsonl");
    std::filesystem::create_directories(file);
  }
  void mend_log() {
    const auto file = dir.path() / "activity.jsonl";
    // The folder has to go first, since a file cannot be renamed over a directory.
    std::filesystem::remove_all(file);
    if (std::filesystem::exists(dir.path() / "saved.jsonl")) std::filesystem::rename(dir.path() / "saved.jsonl", file);
  }
};

TEST_F(TasksTest, ids_count_from_one_and_a_finished_task_reaches_the_log) {
  auto first =
      tasks.begin(TaskCategory::Install, label("A"), "a").retrying(RetryAction{RetryAction::InstallInstance{"a"}});
  auto second = tasks.begin(TaskCategory::Download, TaskLabel::text("Mods"), std::nullopt);
  EXPECT_EQ(first.id(), 1u);
  EXPECT_EQ(second.id(), 2u);
  {
    // `board` holds the board lock until the closing brace. The scope must end before the calls
    // below, which need the same lock to finish tasks.
    auto board = tasks.board();
    ASSERT_EQ(board->active.size(), 2u);
    EXPECT_EQ(board->active[0].started, 1000u);
    EXPECT_EQ(board->active[0].unit, ProgressUnit::Count);
    EXPECT_FALSE(board->active[0].progress.has_value());
  }

  // Moves on after both tasks began, so a record that mixed up its two times would show: started
  // 1000, finished 1042.
  clock.set(at(1042));
  tasks.end(std::move(first), Result<int>(7));
  std::move(second).finish(TaskOutcome::succeeded());
  // The board holds no other task by now, yet the id is 3: ids are not handed out again after a
  // task finishes.
  auto third = tasks.begin(TaskCategory::Repair, label("C"), std::nullopt);
  EXPECT_EQ(third.id(), 3u);

  auto records = logged();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].instance_id, "a");
  EXPECT_EQ(records[0].started, 1000u);
  EXPECT_EQ(records[0].finished, 1042u);
  EXPECT_EQ(records[0].outcome, TaskOutcome::succeeded());
  EXPECT_EQ(records[0].retry, RetryAction{RetryAction::InstallInstance{"a"}});
  EXPECT_EQ(records[1].label, TaskLabel::text("Mods"));
  EXPECT_EQ(tasks.board()->active.size(), 1u);
}

TEST_F(TasksTest, end_words_the_outcome_after_the_error) {
  struct Case {
    Result<void> result;
    TaskOutcome outcome;
  };
  // The two `LaunchFailure` cases share one error kind and differ only in text, so the kind alone
  // cannot decide between cancelled and failed.
  const std::vector<Case> cases = {
      {Result<void>(), TaskOutcome::succeeded()},
      {std::unexpected(ServiceError::cancelled()), TaskOutcome::cancelled()},
      {std::unexpected(ServiceError::no_instance("x")), TaskOutcome::failed("no instance \"x\"")},
      {std::unexpected(ServiceError::install_failed("HTTP status 404")),
       TaskOutcome::failed(ServiceError::install_failed("HTTP status 404").message())},
      {std::unexpected(ServiceError(LaunchFailure{"launch cancelled"})), TaskOutcome::cancelled()},
      {std::unexpected(ServiceError(LaunchFailure{"no Java installation found"})),
       TaskOutcome::failed("no Java installation found")},
  };
  // Each task ends before the next begins, so records are appended in case order and `records[i]`
  // belongs to `cases[i]`.
  for (const auto& c : cases) tasks.end(tasks.begin(TaskCategory::Install, label("x"), std::nullopt), c.result);
  auto records = logged();
  ASSERT_EQ(records.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(records[i].outcome, cases[i].outcome) << i;
}

TEST_F(TasksTest, a_lease_dropped_without_a_result_records_the_interruption_and_its_token_goes) {
  tt::CancellationToken token;
  std::uint64_t id = 0;
  {
    // `retrying` consumes the lease from `begin` and returns another for the same task. The
    // emptied one must stay silent when destroyed, or the log would hold two records instead of
    // the one expected below.
    auto lease = tasks.begin(TaskCategory::Update, label("A"), "a", token)
                     .retrying(RetryAction{RetryAction::RepairInstance{"a"}});
    // Copied out because the lease is gone after the brace, while the checks that follow still
    // need the id.
    id = lease.id();
    EXPECT_EQ(tasks.view(10, {}).controllable, std::vector<std::uint64_t>{id});
  }
  EXPECT_FALSE(tasks.pause(id));
  EXPECT_FALSE(tasks.control(id).has_value());
  EXPECT_TRUE(tasks.view(10, {}).controllable.empty());
  EXPECT_FALSE(token.is_paused());

  auto records = logged();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].outcome,
            TaskOutcome::failed("operation interrupted before its result was reported; changes may already exist"));
  EXPECT_EQ(records[0].retry, RetryAction{RetryAction::RepairInstance{"a"}});
  EXPECT_TRUE(tasks.board()->active.empty());
}

TEST_F(TasksTest, pause_resume_and_cancel_reach_the_registered_token_only) {
  tt::CancellationToken token;
  auto controlled = tasks.begin(TaskCategory::Install, label("A"), std::nullopt, token);
  auto plain = tasks.begin(TaskCategory::Install, label("B"), std::nullopt);

  EXPECT_TRUE(tasks.pause(controlled.id()));
  EXPECT_TRUE(token.is_paused());
  EXPECT_FALSE(tasks.pause(plain.id()));
  // The traffic numbers are arbitrary; they only have to come back in the view as they went in.
  auto view = tasks.view(10, {3, 16, 12345});
  EXPECT_EQ(view.controllable, std::vector<std::uint64_t>{controlled.id()});
  EXPECT_EQ(view.paused, std::vector<std::uint64_t>{controlled.id()});
  EXPECT_EQ(view.traffic, (Traffic{3, 16, 12345}));
  ASSERT_EQ(view.active.size(), 2u);

  EXPECT_TRUE(tasks.resume(controlled.id()));
  EXPECT_FALSE(token.is_paused());
  EXPECT_TRUE(tasks.cancel(controlled.id()));
  EXPECT_TRUE(token.is_cancelled());
  // No task has this id, which gives the same answer as a task that registered no token.
  EXPECT_FALSE(tasks.cancel(99));
  std::move(controlled).finish(TaskOutcome::cancelled());
  std::move(plain).finish(TaskOutcome::succeeded());
}

TEST_F(TasksTest, progress_never_goes_backwards_and_is_held_at_a_known_total) {
  auto lease = tasks.begin(TaskCategory::Install, label("A"), std::nullopt);
  // The temporary `LockedBoard` lives to the end of the return expression, so the progress is
  // copied out under the lock. The task must be on the board and have progress already, as both
  // are dereferenced unchecked.
  auto progress_now = [&] { return *tasks.board()->find(lease.id())->progress; };
  tasks.progress(lease.id(), 5, 10);
  // A lower count leaves the 5 in place; the 15 reported next is cut to the total of 10.
  tasks.progress(lease.id(), 3, 10);
  EXPECT_EQ(progress_now(), (TaskProgress{5, 10}));
  tasks.progress(lease.id(), 15, 10);
  EXPECT_EQ(progress_now(), (TaskProgress{10, 10}));
  // A total of 0 stands for unknown, so nothing caps the count and 50 is kept whole.
  tasks.progress(lease.id(), 50, 0);
  EXPECT_EQ(progress_now(), (TaskProgress{50, 0}));
  tasks.progress(99, 1, 1);  // not on the board: nothing happens
  std::move(lease).finish(TaskOutcome::succeeded());
}

TEST_F(TasksTest, about_and_retrying_change_the_running_task_only) {
  auto lease = tasks.begin(TaskCategory::Install, TaskLabel::text("Importing"), std::nullopt);
  lease.about("imported");
  // `retrying` empties `lease` into the handle it returns before the assignment runs, so the
  // assignment finds no task to drop. Otherwise the task would be recorded as interrupted here.
  lease = std::move(lease).retrying(RetryAction{RetryAction::ImportPack{"/p.mrpack"}});
  auto board_task = *tasks.board()->find(lease.id());
  EXPECT_EQ(board_task.instance_id, "imported");
  EXPECT_EQ(board_task.retry, RetryAction{RetryAction::ImportPack{"/p.mrpack"}});
  // `finish` consumes the lease, so the id is read first.
  const auto id = lease.id();
  std::move(lease).finish(TaskOutcome::succeeded());
  EXPECT_EQ(tasks.board()->find(id), nullptr);
  EXPECT_EQ(logged().at(0).instance_id, "imported");
}

TEST_F(TasksTest, a_refused_append_stays_in_view_until_a_clear_succeeds) {
  break_log();
  std::move(tasks.begin(TaskCategory::Install, label("kept"), std::nullopt)).finish(TaskOutcome::succeeded());
  // The log cannot be read at this point, so the entry can only come from the list kept in memory.
  auto view = tasks.view(30, {});
  ASSERT_EQ(view.finished.size(), 1u);
  EXPECT_EQ(subject_of(view.finished[0]), "kept");

  auto cleared = tasks.clear_finished();
  ASSERT_FALSE(cleared.has_value());
  EXPECT_EQ(cleared.error().kind(), ServiceError::Kind::Io);
  EXPECT_EQ(tasks.view(30, {}).finished.size(), 1u);

  mend_log();
  ASSERT_TRUE(tasks.clear_finished().has_value());
  EXPECT_TRUE(tasks.view(30, {}).finished.empty());
  // `file_size` throws for a missing path, so this also requires that clearing leaves a file
  // behind, with no bytes in it.
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "activity.jsonl"), 0u);
}

TEST_F(TasksTest, view_lists_the_newest_finished_tasks_by_finishing_time) {
  // Task `i` finishes at 2000 + i, so the log holds finishing times 2001 to 2040, ten more entries
  // than the limit used below.
  for (std::uint64_t i = 1; i <= 40; ++i) {
    clock.set(at(2000 + i));
    std::move(tasks.begin(TaskCategory::Install, label(std::to_string(i)), std::nullopt))
        .finish(TaskOutcome::succeeded());
  }
  // Two refused ones: one as new as the newest logged task, one older than the cut.
  break_log();
  clock.set(at(2040));
  std::move(tasks.begin(TaskCategory::Install, label("refused-new"), std::nullopt)).finish(TaskOutcome::succeeded());
  // The clock runs backwards on purpose: this task is recorded last but finished earliest, so
  // sorting by order of arrival would put it in the wrong place.
  clock.set(at(1500));
  std::move(tasks.begin(TaskCategory::Install, label("refused-old"), std::nullopt)).finish(TaskOutcome::succeeded());
  // While the log cannot be read, only the refused ones show.
  auto unreadable = tasks.view(30, {});
  ASSERT_EQ(unreadable.finished.size(), 2u);
  EXPECT_EQ(subject_of(unreadable.finished[0]), "refused-new");
  mend_log();

  auto view = tasks.view(30, {});
  ASSERT_EQ(view.finished.size(), 30u);
  EXPECT_EQ(subject_of(view.finished[0]), "40");
  EXPECT_EQ(subject_of(view.finished[1]), "refused-new");  // equal time: the log's entry first
  EXPECT_EQ(subject_of(view.finished[2]), "39");
  // The refused entry takes one of the 30 places, which leaves 29 for logged tasks: 40 down to 12.
  // "refused-old", at 1500, falls past the cut.
  EXPECT_EQ(subject_of(view.finished[29]), "12");
}

TEST(TaskDownloads, applies_each_kind_of_transfer_event) {
  TaskDownloads d;
  d.apply(started("a", "/games/x/client.jar"));
  // A path ending in a slash has no file name, so the whole path is shown instead.
  d.apply(started("b", "/games/x/"));
  d.apply({tt::TransferEvent::Attempt{"a", "https://mirror/client.jar", 2}});
  d.apply(progress("a", 10, 100));
  d.apply({tt::TransferEvent::Connections{"a", 4}});
  d.apply({tt::TransferEvent::Attempt{"zzz", "https://elsewhere", 1}});  // not listed
  ASSERT_EQ(d.files.size(), 2u);
  // Each event fills its own part of the row: `Attempt` the source and the 2, `Connections` the 4,
  // `Progress` the size 100 and the 10 bytes received.
  EXPECT_EQ(d.files[0], (FileDownload{"a", "client.jar", 100, "https://mirror/client.jar", 2, 4, 10}));
  EXPECT_EQ(d.files[1].name, "/games/x/");

  d.apply(started("a", "/games/x/client.jar"));  // a restart moves the file to the end, fresh
  ASSERT_EQ(d.files.size(), 2u);
  EXPECT_EQ(d.files[1], (FileDownload{"a", "client.jar", std::nullopt, std::nullopt, 0, 0, 0}));

  d.apply({tt::TransferEvent::Retrying{"a", "https://mirror/client.jar", 2}});
  // Retries are counted for the task as a whole, so one for an unlisted file counts too, giving 2.
  d.apply({tt::TransferEvent::Retrying{"zzz", "https://x", 2}});
  EXPECT_EQ(d.retries, 2u);

  // Nine switches go in and eight are kept, so the oldest, "from0", drops out and "from1" becomes
  // the front. The last one names an unlisted file, whose id then stands in for its name, and has
  // no next source.
  for (int i = 0; i < 9; ++i) {
    d.apply({tt::TransferEvent::SourceSwitched{i == 8 ? "gone" : "a", "from" + std::to_string(i), "HTTP status 503",
                                               i == 8 ? std::nullopt : std::optional<std::string>("next")}});
  }
  ASSERT_EQ(d.switches.size(), 8u);
  EXPECT_EQ(d.switches.front().from, "from1");
  EXPECT_EQ(d.switches.front().file, "client.jar");
  EXPECT_EQ(d.switches.back(), (SourceSwitch{"gone", "from8", "HTTP status 503", std::nullopt}));

  d.apply({tt::TransferEvent::Finished{"a", {}}});
  d.apply({tt::TransferEvent::Failed{"b", "broken"}});
  EXPECT_TRUE(d.files.empty());
}

TEST_F(TasksTest, the_byte_meter_sums_every_transfer_and_never_goes_down) {
  auto lease = tasks.begin(TaskCategory::Download, TaskLabel::text("Mods"), std::nullopt);
  tt::EventChannel channel(tt::event_capacity);
  // Subscribed before the first `send`, since a receiver gets no events from before it existed.
  auto events = channel.subscribe();
  channel.send(started("a", "/m/a.jar"));
  channel.send(progress("a", 40, 100));
  channel.send(started("b", "/m/b.jar"));
  channel.send(progress("b", 5, std::nullopt));
  // The sum is now 40 + 20 = 60 and both sizes are known, so the total can be 100 + 50 = 150.
  channel.send(progress("b", 20, 50));
  channel.send({tt::TransferEvent::Finished{"b", {}}});
  channel.send(progress("a", 0, 100));  // a new attempt starts the file again
  // `watch_transfers` returns only once the channel is closed, and it runs on this thread, so
  // without this line the test would hang. Events queued before the close are still delivered.
  channel.close();
  tasks.watch_transfers(lease.id(), events, false);

  auto task = *tasks.board()->find(lease.id());
  EXPECT_EQ(task.unit, ProgressUnit::Bytes);
  // a: 0 of 100 now, b: 20 of 50 and finished; the 60 seen before stays.
  EXPECT_EQ(task.progress, (TaskProgress{60, 150}));
  ASSERT_TRUE(task.downloads.has_value());
  // The finished file leaves the list, though its bytes still count in the progress above.
  ASSERT_EQ(task.downloads->files.size(), 1u);
  EXPECT_EQ(task.downloads->files[0].id, "a");
  std::move(lease).finish(TaskOutcome::succeeded());
}

TEST_F(TasksTest, unknown_sizes_show_no_total_and_kept_steps_leave_progress_alone) {
  auto metered = tasks.begin(TaskCategory::Download, TaskLabel::text("Mods"), std::nullopt);
  auto stepped = tasks.begin(TaskCategory::Install, TaskLabel::text("Java"), std::nullopt);
  // Both tasks get the same events; only `keep_steps` differs.
  for (auto [id, keep] : {std::pair{metered.id(), false}, std::pair{stepped.id(), true}}) {
    tt::EventChannel channel(tt::event_capacity);
    auto events = channel.subscribe();
    channel.send(started("a", "/m/a.jar"));
    channel.send(progress("a", 40, 100));
    channel.send(started("b", "/m/b.jar"));
    channel.send(progress("b", 7, std::nullopt));
    channel.close();
    tasks.watch_transfers(id, events, keep);
  }
  // 40 + 7 bytes are counted. One file of unknown size makes the whole total unknown, so it shows
  // 0 and not the 100 known for the other.
  EXPECT_EQ(tasks.board()->find(metered.id())->progress, (TaskProgress{47, 0}));
  auto kept = *tasks.board()->find(stepped.id());
  // With `keep_steps` the files are still listed, but progress and unit stay as `begin` left them.
  EXPECT_FALSE(kept.progress.has_value());
  EXPECT_EQ(kept.unit, ProgressUnit::Count);
  EXPECT_EQ(kept.downloads->files.size(), 2u);
  std::move(metered).finish(TaskOutcome::succeeded());
  std::move(stepped).finish(TaskOutcome::succeeded());
}

TEST_F(TasksTest, a_lagging_meter_skips_what_it_lost) {
  auto lease = tasks.begin(TaskCategory::Download, TaskLabel::text("Assets"), std::nullopt);
  tt::EventChannel channel(4);
  auto events = channel.subscribe();
  // Nothing reads while these ten are sent, and the channel holds four, so six are lost before the
  // meter starts; it must carry on with the remaining four.
  for (int i = 0; i < 10; ++i) channel.send(started(std::to_string(i), "/a/" + std::to_string(i)));
  channel.close();
  tasks.watch_transfers(lease.id(), events, false);
  EXPECT_EQ(tasks.board()->find(lease.id())->downloads->files.size(), 4u);
  std::move(lease).finish(TaskOutcome::succeeded());
}

TEST_F(TasksTest, metered_gives_the_result_unchanged_while_events_reach_the_board) {
  auto lease = tasks.begin(TaskCategory::Download, TaskLabel::text("Mods"), std::nullopt);
  tt::EventChannel channel(tt::event_capacity);
  auto result = tasks.metered(lease.id(), channel.subscribe(), [&]() -> Result<std::string> {
    channel.send(started("a", "/m/a.jar"));
    channel.send(progress("a", 3, 9));
    // The follower runs beside this computation; wait until it has caught up.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Returning too early would leave queued events unapplied. The deadline turns a stuck follower
    // into a failed check instead of an endless wait.
    while (std::chrono::steady_clock::now() < deadline) {
      // The lock taken here is released as soon as the condition is evaluated, which lets the
      // follower write between two looks.
      if (tasks.board()->find(lease.id())->progress == TaskProgress{3, 9}) break;
      std::this_thread::yield();
    }
    return std::string("done");
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "done");
  EXPECT_EQ(tasks.board()->find(lease.id())->progress, (TaskProgress{3, 9}));

  // Events after the computation returned are no longer applied.
  channel.send(progress("a", 9, 9));
  EXPECT_EQ(tasks.board()->find(lease.id())->progress, (TaskProgress{3, 9}));
  tasks.end(std::move(lease), result);
}

TEST(TaskFollowers, follow_downloads_as_jobs_of_the_given_executor) {
  // Counts what is started on it, on a thread executor of its own.
  struct Counting final : tt::Executor {
    bool start(std::function<void()> job) override {
      ++jobs;
      return threads.start(std::move(job));
    }
    // Atomic, so the count holds whichever thread calls `start`.
    std::atomic<int> jobs{0};
    tt::ThreadExecutor threads;
  };
  // Shared with `tasks`, so the test can still read the counter at the end.
  auto executor = std::make_shared<Counting>();
  tervane_testkit::TempDir dir;
  Tasks tasks(ActivityLog::open(dir.path()), Clock::system(), executor);
  for (int round = 0; round < 3; ++round) {
    auto lease = tasks.begin(TaskCategory::Download, TaskLabel::text("Mods"), std::nullopt);
    tt::EventChannel channel(tt::event_capacity);
    (void)tasks.metered(lease.id(), channel.subscribe(), [&] {
      // No `Started` event comes first: byte progress of an unlisted file still reaches the task.
      channel.send(progress("a", 1, 2));
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      // `progress` is empty until the first event is applied, and an empty optional compares
      // unequal to 1 of 2, so the loop keeps waiting.
      while (std::chrono::steady_clock::now() < deadline &&
             tasks.board()->find(lease.id())->progress != std::optional(TaskProgress{1, 2})) {
        std::this_thread::yield();
      }
      return 0;
    });
    EXPECT_EQ(tasks.board()->find(lease.id())->progress, (TaskProgress{1, 2}));
    std::move(lease).finish(TaskOutcome::succeeded());
  }
  // One job for each of the three rounds; opening and finishing tasks start none on this executor.
  EXPECT_EQ(executor->jobs.load(), 3);
}

}  // namespace
}  // namespace tervane_core::activity
