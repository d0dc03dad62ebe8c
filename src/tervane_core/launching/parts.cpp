/*
 * Runs a launch as a chain of steps, each undone or recorded by a scoped object or a closing call.
 * `launch` reserves the instance, publishes its state, places the marker, builds the request, runs
 * the launcher, and then captures game options and records the session. `request` copies what it
 * needs from the store under the lock, and `request_for` does the slow network and account work
 * without it. While a launcher works, `serving_java` keeps a second thread in `serve_java`, which
 * answers Java installs through a shared queue. The order of the locals in `launch` matters,
 * because their destructors run in reverse when it returns.
 */
#include "tervane_core/launching/parts.hpp"

#include <fmt/format.h>

#include "tervane_core/clock.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/game_settings/engine.hpp"
#include "tervane_core/game_settings/storage.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/store_error.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launching/launcher/release.hpp"
#include "tervane_core/launching/launcher/tracked.hpp"
#include "tervane_core/launching/marker.hpp"
#include "tervane_core/minecraft/catalog.hpp"
#include "tervane_core/minecraft/forge_install.hpp"
#include "tervane_core/minecraft/loader.hpp"
#include "tervane_core/plugins/launch.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/settings_error.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_core::launching {

namespace fs = std::filesystem;
namespace tt = tervane_transfer;
using launcher::LaunchServiceError;
using launcher::LaunchUpdate;

namespace {

// The game's entry in the shared context, from "launching" to its end.
class Published {
 public:
  // The state is published as soon as the object exists, so every return after its construction
  // goes through the destructor's closing state.
  Published(context::ContextHub hub, std::string id) : hub_(std::move(hub)), id_(std::move(id)) {
    set(context::SessionState::Starting);
  }
  // A copy would publish a closing state of its own when destroyed, ending the entry while the
  // launch still runs.
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;
  ~Published() { set(clean_ ? context::SessionState::Gone : context::SessionState::Ended); }

  void set(context::SessionState state) { hub_.session(id_, state); }
  // Only remembers the choice; nothing is published until the destructor runs. The last call
  // before that decides between `Gone` and `Ended`.
  void clean(bool clean) { clean_ = clean; }

 private:
  context::ContextHub hub_;
  std::string id_;
  bool clean_ = true;  // a launch abandoned midway leaves no entry behind
};

// A cancellation arrives in two shapes: as the service error's own kind, or as a launcher error
// wrapped inside it. Both have to be checked, or a launch the user cancelled would be noted as a
// failed preparation.
bool is_cancellation(const ServiceError& error) {
  const auto* launch = error.wrapped<LaunchServiceError>();
  return error.kind() == ServiceError::Kind::Cancelled ||
         (launch != nullptr && launch->kind() == LaunchServiceError::Kind::Cancelled);
}

// A launch that never reached the game leaves an attempt in the history (best effort).
void note_attempt(const storage::Layout& layout, std::string_view id, std::uint64_t started,
                  const ServiceError& error) {
  const auto outcome =
      is_cancellation(error) ? instances::SessionOutcome::Cancelled : instances::SessionOutcome::FailedToPrepare;
  (void)instances::HistoryLog::for_instance(layout.root(), id)
      .append(instances::SessionEvent{started, 0, std::nullopt, outcome});
}

// `session_for`, when set, decides for every kind of account, offline ones included. Without it
// only an offline entry gets through, and one whose profile cannot be built is reported as if no
// account were chosen.
Result<accounts::AuthSession> account_session(const settings::LauncherSettings& settings, const LaunchParts& parts) {
  const settings::AccountEntry* entry = settings.selected();
  if (entry == nullptr) return std::unexpected(ServiceError::no_account());
  if (parts.session_for) return parts.session_for(*entry);
  if (entry->kind != settings::AccountKind::Offline) return std::unexpected(ServiceError::sign_in_again(entry->name));
  auto profile = entry->profile();
  if (!profile) return std::unexpected(ServiceError::no_account());
  return profile->session();
}

// What an install hands the plan in place of a player: the plan is only read for its files, and
// nothing started with it.
Result<accounts::AuthSession> install_session() {
  auto profile = accounts::OfflineProfile::create("Player");
  if (!profile) return std::unexpected(ServiceError::no_account());
  return profile->session();
}

namespace launch_events = tervane_plugin_api::launch;

const char* loader_name(instances::Loader loader) {
  switch (loader) {
    case instances::Loader::Vanilla: return "Vanilla";
    case instances::Loader::Fabric: return "Fabric";
    case instances::Loader::Forge: return "Forge";
    case instances::Loader::NeoForge: return "NeoForge";
    case instances::Loader::Quilt: return "Quilt";
  }
  // Reached only by a value outside the enumeration. Leaving out a `default` lets compilers warn
  // when a new loader has no case.
  return "Vanilla";
}

// Copies what the event needs out of the request, so it has to be called before the request is
// moved into the launcher.
launch_events::LaunchEvent start_event(const launcher::LaunchRequest& request) {
  std::optional<launch_events::LaunchTarget> target;
  if (request.target) {
    if (const auto* world = std::get_if<settings::QuickPlayWorld>(&*request.target)) {
      target = launch_events::LaunchTarget{launch_events::LaunchTarget::World{world->name}};
    } else {
      target = launch_events::LaunchTarget{
          launch_events::LaunchTarget::Server{std::get<settings::QuickPlayServer>(*request.target).address}};
    }
  }
  return {launch_events::LaunchEvent::Start{request.record.name, request.record.game_version,
                                            loader_name(request.record.loader), std::move(target)}};
}

// Numbered as the history's session outcomes: clean, crashed, failed to start, stopped.
launch_events::LaunchOutcome outcome_of(const GameExit& exit) {
  // The order of the tests decides. A game the user stopped counts as 3 even if it ended with code
  // 1, and one that never reported its start counts as 2 even with code 0.
  if (exit.stopped) return 3;
  if (!exit.started) return 2;
  if (exit.code != 0) return 1;
  return 0;
}

}  // namespace

Result<PreparedRequest> LaunchParts::request(std::string_view id, std::optional<settings::QuickPlay> target,
                                             const tt::CancellationToken& token, Purpose purpose) const {
  instances::InstanceRecord record;
  storage::LaunchFolders folders;
  {
    auto store = instances.lock();
    const instances::InstanceRecord* found = store->get(id);
    if (found == nullptr) return std::unexpected(ServiceError::no_instance(std::string(id)));
    // `found` points into the store, so the record is copied before the lock is released. The
    // network work in `request_for` then runs without blocking other users of the store.
    record = *found;
    folders = store->directories(record);
  }
  return request_for(std::move(record), folders, std::move(target), token, purpose);
}

// The memory limits and the names in the record are checked before anything is fetched, and the
// account is asked for its session last. A request refused earlier therefore never reaches
// `session_for`.
Result<PreparedRequest> LaunchParts::request_for(instances::InstanceRecord record,
                                                 const storage::LaunchFolders& folders,
                                                 std::optional<settings::QuickPlay> target,
                                                 const tt::CancellationToken& token, Purpose purpose) const {
  auto chain = network.chain();
  if (!chain) return std::unexpected(chain.error());
  java::installations::JavaEnvironment environment = java.environment();
  // A reference into the local `environment`. It stays usable below although `runtimes` is moved
  // out, because that is a separate member.
  const auto& settings = environment.settings;

  // Each limit falls back to its default on its own, so the pair has to be checked after mixing.
  // With a default minimum of 1024, a game that sets only a maximum of 512 is checked as (1024,
  // 512), a pair that appears in neither place.
  const auto min_mb = record.settings.min_memory_mb ? record.settings.min_memory_mb : settings.default_min_memory_mb;
  const auto max_mb = record.settings.max_memory_mb ? record.settings.max_memory_mb : settings.default_max_memory_mb;
  if (auto valid = settings::validate_memory(min_mb, max_mb); !valid)
    return std::unexpected(ServiceError(valid.error()));

  // Versions and release ids come from imported packs: refused before any path is made.
  auto release_id = launcher::checked_release_id(record);
  if (!release_id) return std::unexpected(ServiceError(release_id.error()));

  std::optional<tervane_minecraft::CatalogEntry> release;
  // The catalog is fetched only when the release is not present yet, so a game whose release is
  // already there needs no catalog to start.
  if (!launcher::release_present(folders.versions, record)) {
    auto catalog = minecraft::catalog::fetch_catalog(network.fetcher(), *chain, endpoints, token);
    // Tested before the fallback below, so that cancelling is not taken for an unreachable
    // network.
    if (!catalog && catalog.error().kind() == network::FetchError::Kind::Cancelled) {
      return std::unexpected(ServiceError::cancelled());
    }
    if (catalog) {
      // A version the catalog does not list leaves `release` empty without an error here.
      if (const tervane_minecraft::CatalogEntry* entry = catalog->get(record.game_version)) release = *entry;
    } else {
      std::error_code ec;
      // Without a catalog, a release document already on disk is enough to go on. The error code
      // overload makes a failed check count as "not there" instead of throwing.
      if (!fs::is_regular_file(launcher::release_document_path(folders.versions, record.game_version), ec)) {
        return std::unexpected(ServiceError::unreachable(catalog.error().message()));
      }
    }
  }

  // Stays empty without a loader version. Forge and NeoForge are fetched as an installer, the
  // other loaders as a profile, so the two kinds of address are not interchangeable.
  std::optional<std::string> loader_url;
  if (record.loader_version) {
    loader_url =
        record.loader == instances::Loader::Forge || record.loader == instances::Loader::NeoForge
            ? minecraft::forge_install::installer_url(record.loader, record.game_version, *record.loader_version,
                                                      endpoints)
            : minecraft::loader::profile_url(record.loader, record.game_version, *record.loader_version, endpoints);
  }

  auto session = purpose == Purpose::Launch ? account_session(settings, *this) : install_session();
  if (!session) return std::unexpected(session.error());

  // From here on `record` is moved from. The release and the loader address were worked out from
  // it above and must stay there.
  launcher::LaunchRequest request{
      .record = std::move(record),
      .target = std::move(target),
      .directories = {folders.libraries, folders.versions, folders.assets, folders.natives, folders.game},
      .session = std::move(*session),
      .runtimes = std::move(environment.runtimes),
      .launch_defaults = settings.launch,
      .release = std::move(release),
      .loader_url = std::move(loader_url),
      .default_max_memory_mb = settings.default_max_memory_mb,
      .default_min_memory_mb = settings.default_min_memory_mb,
      .endpoints = endpoints,
  };
  return PreparedRequest{std::move(request), std::move(*chain)};
}

void LaunchParts::serve_java(launcher::JavaRequests& requests, const tt::CancellationToken& token) const {
  // The loop ends when the queue yields nothing more, which `serving_java` brings about by closing
  // it once its run returns. A failed install does not end it: each request gets either the
  // installed Java or the error text, since the run may be waiting for the answer.
  while (auto request = requests.recv()) {
    // Installs share the run's token, so cancelling the launch also reaches an install in
    // progress.
    auto installed =
        java.install_java(request->major, request->intel ? java::JavaBuild::Intel : java::JavaBuild::Any, token);
    if (installed)
      request->reply.send(std::move(*installed));
    else
      request->reply.send(std::unexpected(installed.error().message()));
  }
}

Result<settings::QuickPlay> checked_target(settings::QuickPlay target) {
  // The return type is spelled out because the two branches build different types, and both have
  // to become the same variant. Trimming comes before the check and the trimmed text is what is
  // returned, so " My World " is checked and launched as "My World".
  auto trimmed = std::visit(
      [](auto& shown) -> settings::QuickPlay {
        using T = std::decay_t<decltype(shown)>;
        if constexpr (std::is_same_v<T, settings::QuickPlayWorld>) {
          return settings::QuickPlayWorld{std::string(tervane_text::trim(shown.name))};
        } else {
          return settings::QuickPlayServer{std::string(tervane_text::trim(shown.address))};
        }
      },
      target);
  const auto problem = settings::quick_play_problem(trimmed);
  if (!problem) return trimmed;
  // Every refused world reads the same: its name cannot be a save folder.
  const std::string_view sentence = std::holds_alternative<settings::QuickPlayWorld>(trimmed)
                                        ? settings::message(settings::QuickPlayProblem::WorldInvalid)
                                        : settings::message(*problem);
  return std::unexpected(ServiceError(instances::StoreError::invalid_launch(std::string(sentence))));
}

Result<GameExit> LaunchParts::launch_world(std::string_view id, settings::QuickPlay target,
                                           tervane_runtime::Channel<LaunchUpdate>& updates,
                                           const tt::CancellationToken& token) const {
  auto checked = checked_target(std::move(target));
  if (!checked) return std::unexpected(std::move(checked.error()));
  return launch(id, std::move(*checked), updates, token);
}

Result<GameExit> LaunchParts::launch(std::string_view id, std::optional<settings::QuickPlay> target,
                                     tervane_runtime::Channel<LaunchUpdate>& updates,
                                     const tt::CancellationToken& token) const {
  // Declared first and so released last, after the marker and the published state are settled,
  // unless `on_spawned` has turned it into a hold. A launch refused here has published and
  // recorded nothing.
  auto lease = instances.reserve(id);
  if (!lease) return std::unexpected(lease.error());
  const std::uint64_t started = clock::now();
  // Asked only once the lease is held, so a launch refused for its lease leaves the automatic-Java
  // mark alone.
  const bool automatic = launching != nullptr && launching->take_automatic_java(id);
  // Checked before `Published` exists, so an unknown id leaves neither a context entry nor a
  // history attempt.
  if (!instances.record(id)) return std::unexpected(ServiceError::no_instance(std::string(id)));

  Published published(context, std::string(id));
  // The common way out for a failure: it notes the attempt, then picks the closing state. A
  // cancelled launch vanishes from the context, while other errors leave it as `Ended`.
  const auto fail = [&](ServiceError error) -> Result<GameExit> {
    note_attempt(layout, id, started, error);
    published.clean(is_cancellation(error));
    return std::unexpected(std::move(error));
  };
  const fs::path game = layout.game(id);
  std::error_code ec;
  if (!fs::is_directory(game, ec)) return fail(ServiceError::game_folder_missing(game));

  // Placed before the request is built, so that a launcher dying during downloads leaves a trace
  // too. The marker goes only when this function returns, after the history entry is written, so a
  // death between the two cannot lose the session.
  auto marker = SessionMarker::place(layout, id, started);
  if (!marker) {
    published.clean(false);
    return std::unexpected(ServiceError::io(marker.error().message(), marker.error().code()));
  }

  auto prepared = request(id, std::move(target), token);
  if (!prepared) return fail(std::move(prepared.error()));
  // Clears the path only in this launch's copy of the record; the game's stored setting stays as
  // it is.
  if (automatic) prepared->request.record.settings.java_path.reset();

  // Built now because the request is moved into the launcher further down.
  const auto start = start_event(prepared->request);
  // Dropped before the marker, on every path: the stream's end closes the plug-ins' view of it.
  std::optional<plugins::launch::LaunchEventSender> events;
  if (plugins != nullptr) events.emplace(plugins->launch_events());
  bool spawned = false;

  // Shared between the launcher, which asks, and the serving thread, which answers. With automatic
  // installs off the launcher gets no queue, and the thread just waits until the queue is closed.
  auto java_requests = std::make_shared<launcher::JavaRequests>();
  const bool auto_install = java.environment().settings.auto_install_java;
  launcher::Launcher launcher(network, prepared->chain, endpoints.asset_objects,
                              auto_install ? java_requests : nullptr);

  // Lives outside the callback so that the running-game hold lasts until `launch` returns, through
  // the capture of options and the recording of the session.
  std::optional<instances::GameHold> hold;
  bool applied = false;
  // Guarded by `spawned` and `hold`, so a repeated call sends no second start event and does not
  // replace a hold already taken. The clock value is widened to a signed 64-bit number before it
  // is multiplied: 1700000000 becomes 1700000000000.
  launcher.on_spawned([&] {
    if (!spawned && events) events->send(start);
    spawned = true;
    if (!hold) {
      // Refused only for a poisoned lease table; the game runs on without its hold.
      auto held = std::move(*lease).playing(static_cast<std::int64_t>(clock::now()) * 1000);
      if (held) hold.emplace(std::move(*held));
    }
    published.set(context::SessionState::Playing);
  });
  if (database != nullptr) {
    launcher.before_start([&]() -> std::expected<void, std::string> {
      // The store lock is held only while the options are written, not while the game runs.
      auto store = instances.lock();
      auto done = game_settings::engine::apply({*store, *database}, id);
      if (!done) return std::unexpected(done.error().message());
      // Set only after a successful apply. Capturing options that were never written would read
      // the game's old values back as if they were the user's changes.
      applied = true;
      return {};
    });
  }

  // When this returns, the queue is closed and the serving thread has been joined, so no Java
  // install is still running on behalf of this launch.
  auto result = serving_java([&] { return launcher.launch(std::move(prepared->request), updates, token); },
                             *java_requests, token);

  // Done before the result is looked at, because options written before the start need capturing
  // even if the run then failed. A capture error is only shown as a line; it does not change how
  // the launch ends.
  if (applied) {
    auto store = instances.lock();
    if (auto captured = game_settings::engine::capture({*store, *database}, id, true); !captured) {
      updates.send(
          LaunchUpdate::line(LogStream::Stderr, fmt::format("game settings review: {}", captured.error().message())));
    }
  }
  if (!result) {
    // The end is sent only if the start was, so plug-ins do not hear the end of a game they never
    // saw begin. It reports zero seconds and outcome 1, a crash.
    if (spawned && events) events->send({launch_events::LaunchEvent::End{0, 1}});
    return fail(ServiceError(std::move(result.error())));
  }

  // A reference into `result`, which therefore must not be moved before the last use of `exit`.
  const GameExit& exit = *result;
  if (events) {
    // The cast drops the fraction, so 59.9 seconds of play are reported as 59. The history below
    // gets the same value.
    events->send({launch_events::LaunchEvent::End{
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(exit.running).count()),
        outcome_of(exit)}});
  }
  // A game stopped by the user, or one that started and ended with code 0, leaves the context. One
  // that started and ended with code 1 stays there as `Ended`.
  published.clean(exit.stopped || (exit.started && exit.code == 0));
  const instances::SessionEnd end{
      .exit_code = exit.code,
      .seconds = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(exit.running).count()),
      .stopped_by_user = exit.stopped,
      .reported_start = exit.started,
  };
  {
    // `record_game_end` needs the store lock held by its caller. If recording fails, that error is
    // returned in place of the game's exit.
    auto store = instances.lock();
    if (auto recorded = record_game_end(*store, id, started, end); !recorded) return std::unexpected(recorded.error());
  }
  // Recorded as a failed start; a caller that waited for the game learns it from the result too.
  if (!exit.started && !exit.stopped) return std::unexpected(ServiceError(LaunchServiceError::exited_early(exit.code)));
  return std::move(*result);
}

// Shares only the Java serving with `launch`. It takes no lease, places no marker and writes no
// history itself, and `request` and `token` outlive the run because `serving_java` returns only
// after it.
Result<void> LaunchParts::install_serving_java(launcher::LaunchRequest request, tt::SourceChain chain,
                                               tervane_runtime::Channel<LaunchUpdate>& updates,
                                               const tt::CancellationToken& token, activity::Tasks& tasks,
                                               std::uint64_t task) const {
  auto java_requests = std::make_shared<launcher::JavaRequests>();
  const bool auto_install = java.environment().settings.auto_install_java;
  const launcher::Launcher launcher(network, std::move(chain), endpoints.asset_objects,
                                    auto_install ? java_requests : nullptr);
  auto done = serving_java([&] { return launcher::install_tracked(launcher, request, updates, token, tasks, task); },
                           *java_requests, token);
  if (!done) return std::unexpected(ServiceError(std::move(done.error())));
  return {};
}

Result<void> record_game_end(instances::InstanceStore& store, std::string_view id, std::uint64_t started,
                             const instances::SessionEnd& end) {
  // The session must not be lost because the installed mark could not be saved.
  auto marked = store.mark_installed(id, true);
  auto recorded = instances::history::finish_session(store, id, started, end);
  // Both results are looked at only after both steps have run. If both failed, the marking error
  // is returned and the other is dropped.
  if (!marked) return std::unexpected(ServiceError(std::move(marked.error())));
  if (!recorded) return std::unexpected(ServiceError(std::move(recorded.error())));
  return {};
}

}  // namespace tervane_core::launching
