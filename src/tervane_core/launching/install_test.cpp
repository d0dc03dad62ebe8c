#include "tervane_core/launching/install.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "tervane_core/instances/history.hpp"
#include "tervane_core/launching/launch_test_support.hpp"

namespace tervane_core::launching {
namespace {

namespace fs = std::filesystem;
using activity::RetryAction;
using activity::TaskAction;
using activity::TaskCategory;
using activity::TaskLabel;
using activity::TaskOutcome;
using instances::Loader;
using launcher::LaunchUpdate;
using testing::LaunchFixture;

std::vector<instances::ChangeEvent> changes(const LaunchFixture& f, std::string_view id) {
  std::vector<instances::ChangeEvent> found;
  auto read = instances::HistoryLog::for_instance(f.dir.path(), id).read();
  if (!read) return found;
  for (const auto& event : read->events) {
    if (const auto* change = std::get_if<instances::ChangeEvent>(&event)) found.push_back(*change);
  }
  return found;
}

bool installed(LaunchFixture& f, std::string_view id) { return f.registry->record(id).value().installed; }

TEST(GameInstall, InstallsMarksInstalledTwiceAndLeavesNoHistory) {
  LaunchFixture f;
  f.add("vanilla");
  tervane_runtime::Channel<LaunchUpdate> updates;
  for (int round = 0; round < 2; ++round) {  // the second run meets a game already installed
    auto done = install_instance(*f.parts, f.tasks, "vanilla", {}, updates);
    ASSERT_TRUE(done.has_value()) << done.error().message();
    EXPECT_TRUE(installed(f, "vanilla"));
  }
  EXPECT_GT(updates.size(), 0u);
  EXPECT_TRUE(fs::exists(storage::Layout(f.dir.path()).versions() / f.mirror.content().modern_release));
  EXPECT_TRUE(changes(f, "vanilla").empty());
  const auto view = f.tasks.view(10, {});
  EXPECT_TRUE(view.active.empty());
  ASSERT_EQ(view.finished.size(), 2u);
  const auto& task = view.finished[0];
  EXPECT_EQ(task.category, TaskCategory::Install);
  EXPECT_EQ(task.label, TaskLabel::typed(TaskAction::InstallGame, "vanilla"));
  EXPECT_EQ(task.instance_id, "vanilla");
  EXPECT_EQ(task.outcome, TaskOutcome::succeeded());
  EXPECT_EQ(task.retry, RetryAction{RetryAction::InstallInstance{"vanilla"}});
}

// A newcomer makes a game and downloads it before adding an account.
TEST(GameInstall, NeedsNoAccountThoughALaunchDoes) {
  LaunchFixture f;
  f.add("vanilla");
  ASSERT_TRUE(f.shared->lock()->remove_account("Steve").has_value());
  tervane_runtime::Channel<LaunchUpdate> updates;
  auto done = install_instance(*f.parts, f.tasks, "vanilla", {}, updates);
  ASSERT_TRUE(done.has_value()) << done.error().message();
  EXPECT_TRUE(installed(f, "vanilla"));
  auto run = f.launch("vanilla");
  ASSERT_FALSE(run.exit.has_value());
  EXPECT_EQ(run.exit.error().message(), "add an account before starting the game");
}

TEST(GameInstall, RefusalsBeforeTheTaskLeaveNoTrace) {
  LaunchFixture f;
  f.add("vanilla");
  tervane_runtime::Channel<LaunchUpdate> updates;
  {
    auto lease = f.registry->reserve("vanilla");
    ASSERT_TRUE(lease.has_value());
    auto busy = install_instance(*f.parts, f.tasks, "vanilla", {}, updates);
    ASSERT_FALSE(busy.has_value());
    EXPECT_EQ(busy.error().message(), "instance \"vanilla\" has an operation in progress");
    auto busy_change = change_runtime(*f.parts, f.tasks, "vanilla", "1.12.2", Loader::Vanilla, {}, {}, updates);
    ASSERT_FALSE(busy_change.has_value());
    EXPECT_EQ(busy_change.error().message(), "instance \"vanilla\" has an operation in progress");
  }
  auto unknown = repair_instance(*f.parts, f.tasks, "gone", {}, updates);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().kind(), ServiceError::Kind::NoInstance);
  const auto view = f.tasks.view(10, {});
  EXPECT_TRUE(view.active.empty());
  EXPECT_TRUE(view.finished.empty());
  EXPECT_FALSE(installed(f, "vanilla"));
}

TEST(GameRepair, RepairsWithAHistoryNoteAndACancelledOneLeavesNone) {
  LaunchFixture f;
  f.add("vanilla");
  tervane_runtime::Channel<LaunchUpdate> updates;
  tervane_transfer::CancellationToken token;
  {
    // The user cancels once the installation shows its first step, before any download ends.
    tervane_runtime::Channel<LaunchUpdate> watched;
    std::jthread user([&] {
      if (watched.recv()) token.cancel();
      while (watched.recv()) {
      }
    });
    auto cancelled = repair_instance(*f.parts, f.tasks, "vanilla", token, watched);
    watched.close();
    ASSERT_FALSE(cancelled.has_value());
    EXPECT_EQ(cancelled.error().message(), "launch cancelled");
  }
  EXPECT_FALSE(installed(f, "vanilla"));
  EXPECT_TRUE(changes(f, "vanilla").empty());
  auto view = f.tasks.view(10, {});
  ASSERT_EQ(view.finished.size(), 1u);
  EXPECT_EQ(view.finished[0].category, TaskCategory::Repair);
  EXPECT_EQ(view.finished[0].outcome, TaskOutcome::cancelled());
  EXPECT_EQ(view.finished[0].retry, RetryAction{RetryAction::RepairInstance{"vanilla"}});

  auto repaired = repair_instance(*f.parts, f.tasks, "vanilla", {}, updates);
  ASSERT_TRUE(repaired.has_value()) << repaired.error().message();
  EXPECT_TRUE(installed(f, "vanilla"));
  const auto notes = changes(f, "vanilla");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, instances::ChangeKind::Repaired);
  EXPECT_EQ(notes[0].subject, "game files");
  view = f.tasks.view(10, {});
  EXPECT_EQ(view.finished[0].label, TaskLabel::typed(TaskAction::RepairGame, "vanilla"));
  EXPECT_EQ(view.finished[0].outcome, TaskOutcome::succeeded());
}

TEST(RuntimeChange, RefusesBadOrUnchangedSetupsBeforeAnyTask) {
  LaunchFixture f;
  const auto& release = f.mirror.content().modern_release;
  const auto& fabric = f.mirror.content().fabric_versions[1];
  f.add("plain");
  f.add("fabric", Loader::Fabric, fabric);
  struct Case {
    std::string id;
    std::string version;
    Loader loader;
    std::optional<std::string> loader_version;
    std::string sentence;
  };
  const std::string already = "instance launch settings are not valid: that is already this game's version and loader";
  const std::vector<Case> cases = {
      {"plain", " ", Loader::Fabric, "   ", "the instance has no loader version"},
      {"plain", release, Loader::Quilt, std::nullopt, "the instance has no loader version"},
      {"plain", "\t", Loader::Vanilla, std::nullopt,
       "instance launch settings are not valid: the game version is empty"},
      {"plain", " " + release + " ", Loader::Vanilla, "0.16.9", already},  // vanilla drops the loader version
      {"fabric", " " + release + " ", Loader::Fabric, " " + fabric + " ", already},
      {"gone", release, Loader::Vanilla, std::nullopt, "instance gone does not exist"},
  };
  tervane_runtime::Channel<LaunchUpdate> updates;
  for (const auto& c : cases) {
    auto changed = change_runtime(*f.parts, f.tasks, c.id, c.version, c.loader, c.loader_version, {}, updates);
    ASSERT_FALSE(changed.has_value()) << c.id << " " << c.version;
    if (c.id == "gone") {
      EXPECT_EQ(changed.error().kind(), ServiceError::Kind::NoInstance);
    } else {
      EXPECT_EQ(changed.error().message(), c.sentence) << c.id << " " << c.version;
    }
  }
  EXPECT_TRUE(f.tasks.view(10, {}).finished.empty());
}

TEST(RuntimeChange, InstallsFirstThenStoresAndNotesTheChange) {
  LaunchFixture f;
  const auto& content = f.mirror.content();
  f.add("game", Loader::Fabric, content.fabric_versions[1]);
  tervane_runtime::Channel<LaunchUpdate> updates;

  // A version the mirror does not have: the installation fails and nothing changes.
  auto failed = change_runtime(*f.parts, f.tasks, "game", "9.9.9", Loader::Vanilla, {}, {}, updates);
  ASSERT_FALSE(failed.has_value());
  auto record = f.registry->record("game").value();
  EXPECT_EQ(record.game_version, content.modern_release);
  EXPECT_EQ(record.loader, Loader::Fabric);
  EXPECT_EQ(record.loader_version, content.fabric_versions[1]);
  EXPECT_TRUE(changes(f, "game").empty());
  auto view = f.tasks.view(10, {});
  ASSERT_EQ(view.finished.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<TaskOutcome::Failed>(view.finished[0].outcome.value));

  auto changed =
      change_runtime(*f.parts, f.tasks, "game", content.old_release, Loader::Vanilla, "ignored", {}, updates);
  ASSERT_TRUE(changed.has_value()) << changed.error().message();
  EXPECT_EQ(changed->game_version, content.old_release);
  EXPECT_EQ(changed->loader, Loader::Vanilla);
  EXPECT_EQ(changed->loader_version, std::nullopt);
  EXPECT_TRUE(changed->installed);
  EXPECT_TRUE(fs::exists(storage::Layout(f.dir.path()).versions() / content.old_release));
  const auto notes = changes(f, "game");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, instances::ChangeKind::GameVersionChanged);
  EXPECT_EQ(notes[0].subject, content.modern_release + " Fabric " + content.fabric_versions[1] + " → " +
                                  content.old_release + " Vanilla");
  view = f.tasks.view(10, {});
  EXPECT_EQ(view.finished[0].category, TaskCategory::Update);
  EXPECT_EQ(view.finished[0].label, TaskLabel::typed(TaskAction::ChangeVersion, "game"));
  EXPECT_EQ(view.finished[0].outcome, TaskOutcome::succeeded());
  const RetryAction retry{RetryAction::ChangeRuntime{"game", content.old_release, Loader::Vanilla, std::nullopt}};
  EXPECT_EQ(view.finished[0].retry, retry);
}

}  // namespace
}  // namespace tervane_core::launching
