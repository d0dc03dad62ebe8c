// LauncherService: the core's composition root, the one object the application and the pages
// hold. `open` opens a data folder in a fixed order (writer lock, launcher database and
// instance store, settings, activity log, the start-up recovery passes, partial-download
// sweep, current game, context hub, network, task board, then the services built on those
// handles) and the service owns every part afterwards, together with the worker pool the
// core's blocking work runs on. Pages use the services through the handles below; the
// operations that span services live beside this file (`install_operations.hpp`,
// `retry_operations.hpp`, `diagnostics_operations.hpp`, `account_operations.hpp`,
// `activity_operations.hpp`, `settings_operations.hpp`, `game_settings_operations.hpp`,
// `map_operations.hpp`).
//
//   auto service = LauncherService::open({.root = data_root});
//   if (!service) return report(service.error());   // DataInUse while another launcher runs
//   for (const auto& note : (*service)->recovery_notes()) log_info("start-up recovery: {}", note.debug());
//   (*service)->settings_operations().set_auto_update(true);
//
// When the service goes, the worker pool is shut down first (its jobs may use every other
// part), then the network's executor (the download threads); then the parts are released in
// the reverse of their declaration order below, the writer lock last, so a second launcher can
// open the folder only once nothing of this one writes to it.
//
// Lock order, once for the whole core (a lock is taken only while holding locks above it):
//   1. an appearance slot's lock (one account's profile state), held across that account's
//      profile requests; the account's session is made under it for its token;
//   2. an account's sign-in session lock (the accounts service), held across the making of one
//      session, its network exchanges included;
//   3. the settings lock;
//   4. the instance store's lock;
//   5. the task board's lock, then a cancellation token's.
// Leaves, held for one look-up or update with nothing taken under them: the appearance's slot
// map lock (also taken under a slot's lock, to see that the slot is still the account's), the
// plug-in host's network lock (to read or swap the host's network handle), the accounts
// service's appearance-link lock and the plug-in host's other locks. A callback (context hub,
// store announcements, download events) never runs while its caller holds a lock another
// service takes, except where its contract says which lock and forbids taking it again.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_runtime/worker_pool.hpp"

namespace tervane_transfer {
class Transport;
class CancellationToken;
}  // namespace tervane_transfer

namespace tervane_plugin_api::plugin {
struct Plugin;
}  // namespace tervane_plugin_api::plugin

namespace tervane_core {
class Clock;
class RandomSource;
}  // namespace tervane_core

namespace tervane_core::storage {
class Layout;
class RootLock;
class Database;
struct RecoveryNote;
}  // namespace tervane_core::storage

namespace tervane_core::settings {
class SharedSettings;
}  // namespace tervane_core::settings

namespace tervane_core::instances {
class Instances;
}  // namespace tervane_core::instances

namespace tervane_core::context {
class ContextHub;
}  // namespace tervane_core::context

namespace tervane_core::activity {
class Tasks;
}  // namespace tervane_core::activity

namespace tervane_core::network {
class Network;
}  // namespace tervane_core::network

namespace tervane_core::java::installations {
class Java;
}  // namespace tervane_core::java::installations

namespace tervane_core::content::translation {
class TranslationService;
}  // namespace tervane_core::content::translation

namespace tervane_core::content::installed {
class Content;
}  // namespace tervane_core::content::installed

namespace tervane_core::accounts {
class CredentialStore;
}  // namespace tervane_core::accounts

namespace tervane_core::accounts_service {
class Accounts;
}  // namespace tervane_core::accounts_service

namespace tervane_core::appearance {
class Appearance;
}  // namespace tervane_core::appearance

namespace tervane_core::library {
class InstanceLibrary;
}  // namespace tervane_core::library

namespace tervane_core::worlds {
class Worlds;
}  // namespace tervane_core::worlds

namespace tervane_core::launching {
class Launching;
struct LaunchParts;
}  // namespace tervane_core::launching

namespace tervane_core::plugins {
class PluginHost;
}  // namespace tervane_core::plugins

namespace tervane_core::diagnostics::reports {
class Diagnostics;
}  // namespace tervane_core::diagnostics::reports

namespace tervane_core::launcher_service {

class Settings;
class GameSettings;

struct LauncherServiceOptions {
  // The data folder; a relative path is taken from the current folder.
  std::filesystem::path root = {};
  Endpoints endpoints = {};
  // The system clock when none is given; it must outlive the service.
  const Clock* clock = nullptr;
  // The system's random source when none is given; it must outlive the service.
  RandomSource* random = nullptr;
  // The launcher's HTTP(S) transport with its user agent when none is given.
  std::shared_ptr<const tervane_transfer::Transport> transport = nullptr;
  tervane_runtime::WorkerPoolOptions workers = {};
  // The compiled-in plug-ins, in registration order.
  std::vector<std::shared_ptr<const tervane_plugin_api::plugin::Plugin>> plugins = {};
  // Where sign-ins are kept: the system keyring when none is given.
  std::shared_ptr<accounts::CredentialStore> credentials = nullptr;
  // The Microsoft sign-in's pause between polls (false when cancelled); the real wait when none.
  std::function<bool(std::chrono::seconds, const tervane_transfer::CancellationToken&)> sign_in_sleep = nullptr;
  // How long an appearance change waits before the profile is read again to confirm it.
  std::chrono::milliseconds confirm_delay{11'000};
};

class LauncherService {
 public:
  // Opens the data folder. `DataInUse` while another launcher holds it; `Io` for an empty
  // root or a lock that cannot be taken; `Store` or `Settings` for a store that cannot be
  // opened (the writer lock is free again afterwards).
  [[nodiscard]] static Result<std::shared_ptr<LauncherService>> open(LauncherServiceOptions options);

  LauncherService(const LauncherService&) = delete;
  LauncherService& operator=(const LauncherService&) = delete;
  ~LauncherService();

  const storage::Layout& layout() const noexcept;
  // The service addresses the service was opened with; pages read them for their links.
  const Endpoints& endpoints() const noexcept;
  const Clock& clock() const noexcept;
  RandomSource& random() const noexcept;
  // The worker pool the core's blocking work runs on.
  tervane_runtime::WorkerPool& workers() noexcept;
  // The launcher's HTTP(S) transport.
  const tervane_transfer::Transport& transport() const noexcept;

  const std::shared_ptr<settings::SharedSettings>& settings() const noexcept;
  instances::Instances& instances() noexcept;
  const context::ContextHub& context() const noexcept;
  activity::Tasks& tasks() noexcept;
  const network::Network& network() const noexcept;

  Settings& settings_operations() noexcept;
  GameSettings& game_settings() noexcept;
  // Accounts, sign-ins and the sessions of a launch.
  accounts_service::Accounts& accounts() noexcept;
  // Skins, capes and the skin library; its operations take `accounts()` where a token is needed.
  appearance::Appearance& appearance() noexcept;
  const std::shared_ptr<java::installations::Java>& java() const noexcept;

  const std::shared_ptr<plugins::PluginHost>& plugins() const noexcept;
  // Project bodies and summaries in Chinese; switching translation off invalidates it.
  const std::shared_ptr<content::translation::TranslationService>& translations() const noexcept;
  // A game's installed mods, resource packs and shader packs, the Discover page's installs and
  // the content sources.
  content::installed::Content& content() noexcept;

  // Creating, copying, importing, deleting, backing up and snapshotting games; the library's
  // reads.
  library::InstanceLibrary& instance_library() noexcept;
  // A game's worlds, servers and screenshots (the page's world, server and screenshot tabs).
  worlds::Worlds& world_operations() noexcept;
  // Launches, tracked installs and the automatic-Java marks.
  const launching::LaunchParts& launch_parts() const noexcept;
  launching::Launching& launching() noexcept;
  // A game's logs, files and problems, redacted exports and disk use.
  const diagnostics::reports::Diagnostics& diagnostics() const noexcept;

  // What the start-up recovery passes settled or could not settle, in the order of the passes;
  // the application logs each and shows them to the user.
  const std::vector<storage::RecoveryNote>& recovery_notes() const noexcept;

 private:
  LauncherService();

  // In the order they are made; released in the reverse order.
  std::unique_ptr<storage::RootLock> writer_lock_;
  std::unique_ptr<storage::Layout> layout_;
  Endpoints endpoints_;
  const Clock* clock_ = nullptr;
  RandomSource* random_ = nullptr;
  std::shared_ptr<const tervane_transfer::Transport> transport_;
  std::shared_ptr<settings::SharedSettings> settings_;
  std::unique_ptr<instances::Instances> instances_;
  std::unique_ptr<context::ContextHub> context_;
  std::unique_ptr<activity::Tasks> tasks_;
  std::vector<storage::RecoveryNote> recovery_notes_;
  std::unique_ptr<network::Network> network_;
  std::shared_ptr<java::installations::Java> java_;
  std::shared_ptr<content::translation::TranslationService> translations_;
  std::unique_ptr<Settings> settings_operations_;
  std::unique_ptr<GameSettings> game_settings_;
  std::unique_ptr<accounts_service::Accounts> accounts_;
  // Also held by the accounts service as its appearance link.
  std::shared_ptr<appearance::Appearance> appearance_;
  std::unique_ptr<library::InstanceLibrary> library_;
  std::unique_ptr<worlds::Worlds> worlds_;
  // The launch's own connection, for bound game options; used under the store lock.
  std::unique_ptr<storage::Database> launch_database_;
  std::unique_ptr<launching::Launching> launching_;
  std::unique_ptr<tervane_runtime::WorkerPool> workers_;
  // Its calls run on `workers_`, which it does not own.
  std::shared_ptr<plugins::PluginHost> plugins_;
  // Reaches `plugins_` for the launch's start and end events.
  std::unique_ptr<launching::LaunchParts> launch_parts_;
  // Reaches `plugins_`, the network, the task board and the instances.
  std::unique_ptr<content::installed::Content> content_;
  // Runs its file work on `workers_` and reaches `plugins_`, so it goes first.
  std::unique_ptr<diagnostics::reports::Diagnostics> diagnostics_;
};

}  // namespace tervane_core::launcher_service
