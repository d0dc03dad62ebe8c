// The live feed: keeps the shell's live lists in step with the core. The context half follows
// the core's context hub and decides which refreshes to run; the list half reloads every list
// at once. Each refresh reads the core on the worker pool and applies its result on the UI
// thread; a result that a newer reload has overtaken is dropped, never applied.
//
//   auto feed = std::make_shared<const Feed>(worker, shell);
//   context::follow(feed);
//   lists::reload(*feed);
//
// What the background halves read is a set of functions the feed is given (`Reads`); the
// program's read the `LauncherService`, a test's may fail or wait. UI thread only, but for the
// reads.
#pragma once

#include <QPointer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tervane_core/activity/tasks.hpp"  // also the cancellation token of the checks
#include "tervane_core/diagnostics/attention.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/game_settings/records.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/worlds/multiplayer/ping.hpp"
#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_core/worlds/saves.hpp"
#include "tervane_runtime/subscription.hpp"
#include "tervane_ui/live/accounts.hpp"
#include "tervane_ui/live/attention.hpp"
#include "tervane_ui/runtime/worker.hpp"

namespace tervane_ui::shell {
class LauncherShell;
}

namespace tervane_ui::shell::feed {

struct Presets {
  std::vector<tervane_core::game_settings::SettingsPreset> presets;
  std::vector<tervane_core::game_settings::GameSettingsView> game_settings;
};

// What one list reload reads, in one piece; the presets' load may fail on its own.
struct ListsRead {
  std::vector<tervane_core::instances::InstanceRecord> records;
  std::vector<tervane_core::instances::Collection> collections;
  tervane_core::activity::ActivityView activity;
  tervane_core::settings::LauncherSettings settings;
  tervane_core::Result<Presets> presets = Presets{};
};

// A game's worlds and servers, for its home places.
struct PlacesRead {
  std::vector<tervane_core::worlds::WorldInfo> worlds;
  std::vector<tervane_core::worlds::multiplayer::ServerEntry> servers;
};

// One problem check of the most recently played games.
struct CheckRead {
  std::vector<tervane_core::instances::InstanceRecord> records;  // every game, most recently played first
  tervane_core::diagnostics::attention::ProblemMap problems;
};

// The background halves; each runs on the worker pool.
struct Reads {
  std::function<ListsRead()> lists;
  std::function<tervane_core::settings::LauncherSettings()> settings;
  std::function<std::vector<tervane_core::instances::InstanceRecord>()> records;  // for the home refresh
  std::function<std::uint64_t()> now_ms;  // the core's clock, milliseconds since the epoch
  std::function<tervane_core::Result<PlacesRead>(const std::string& game)> places;
  std::function<tervane_core::Result<tervane_core::worlds::multiplayer::ServerStatus>(const std::string& game,
                                                                           const std::string& address)>
      server_status;
  // Ends with `Cancelled` once the token is cancelled between two games.
  std::function<tervane_core::Result<CheckRead>(const tervane_transfer::CancellationToken& token)> check;
  // The attention summary of a check, with the selected account as it is now.
  std::function<tervane_core::diagnostics::attention::HomeSummary(const CheckRead& checked)> summary;

  // The reads of the service.
  static Reads of(const std::shared_ptr<tervane_core::launcher_service::LauncherService>& service);
};

// The last completed check and the context's counters when it started.
struct Checked {
  CheckRead read;
  std::uint64_t java_revision = 0;
  std::uint64_t plugins_revision = 0;
};

struct FeedState {
  std::uint64_t reload_generation = 0;
  // Raised by every read of the game records (a list reload or a home refresh): only the newest
  // read's cards are applied, whichever finishes last.
  std::uint64_t library_generation = 0;
  std::optional<tervane_core::context::Context> previous;
  std::optional<Checked> checked;
  // The check in progress: cancelling it ends its background work between two games.
  std::optional<tervane_transfer::CancellationToken> running_check;
  std::uint64_t check_generation = 0;
  tervane_runtime::Subscription watch;
  // Set by the publishing thread when it queues a notice, cleared by the UI thread that reads
  // the hub: a burst of changes gives one notice.
  std::shared_ptr<std::atomic<bool>> notice_queued = std::make_shared<std::atomic<bool>>(false);
};

struct Feed {
  runtime::Worker worker;
  QPointer<LauncherShell> shell;
  Reads reads;
  live::BuiltInServer built_in;
  // Words a problem for the attention rows (the game page's problem texts); without it the
  // checks run but give no rows.
  live::WordProblem word_problem;
  std::shared_ptr<FeedState> state = std::make_shared<FeedState>();

  // Reads the worker's service unless `reads` are given.
  Feed(runtime::Worker worker, LauncherShell* shell, std::optional<Reads> reads = std::nullopt);
};

}  // namespace tervane_ui::shell::feed
