// PluginHost: the core's one owner of the compiled-in plug-ins. It registers them (reading and
// checking each manifest once), keeps their saved state and revision counters, lists them, and
// runs every call into plug-in code in isolation:
//
//   auto findings = host->call(id, [&](const Plugin& plugin, Context& context) {
//     const auto* analyzer = plugin.analyzer();
//     return analyzer ? analyzer->analyze(context, input) : PluginResult<std::vector<Finding>>{};
//   });   // std::optional: nothing when off, stopped, faulted or re-configured meanwhile
//
// A call runs on the worker pool's growable blocking lane with a deadline. The caller stops
// waiting at the deadline (250 ms later when the call may use the network); the abandoned worker
// keeps the plug-in, the context and the closure alive through shared pointers until it returns.
// An exception escaping plug-in code is caught on the worker and becomes "plugin panicked". A
// hard fault (time-out, panic, any plug-in error but a network one) stops the plug-in for the
// rest of the run; a value computed while its settings changed is dropped.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/plugins/analysis.hpp"
#include "tervane_core/plugins/content.hpp"
#include "tervane_core/plugins/context.hpp"
#include "tervane_core/plugins/launch.hpp"
#include "tervane_core/plugins/map.hpp"
#include "tervane_core/plugins/native.hpp"
#include "tervane_core/plugins/network.hpp"
#include "tervane_core/plugins/tabs.hpp"
#include "tervane_plugin_api/analysis.hpp"
#include "tervane_plugin_api/content.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_runtime/semaphore.hpp"
#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_runtime/worker_pool.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::plugins {

using namespace tervane_plugin_api::plugin;
using context::Context;
using network::Clock;

inline constexpr std::chrono::milliseconds network_grace{250};
inline constexpr std::chrono::seconds content_timeout{20};
inline constexpr std::string_view timed_out = "plugin call timed out";
inline constexpr std::string_view panicked = "plugin panicked";

struct Preferences {
  std::map<std::string, PluginState> states;
  std::map<std::string, std::uint64_t> revisions;  // absent means 0

  std::uint64_t revision(const std::string& id) const;
  // The saved choice, else the manifest's default.
  bool enabled(const Manifest& manifest) const;
};

struct SharedPreferences {
  mutable std::shared_mutex lock;
  Preferences value;
};

struct Entry {
  Manifest manifest;
  std::shared_ptr<const Plugin> plugin;
  bool core = false;

  // The first hard fault of this run; once set the plug-in is stopped.
  std::optional<std::string> failure() const;
  // Records `text` unless a failure is already recorded.
  void fail(std::string text);
  // The text of the latest failure that left the plug-in running (a network failure); a
  // successful call leaves it.
  std::optional<std::string> last_failure() const;
  void note_failure(std::string text);

 private:
  mutable tervane_runtime::Mutex failure_mutex_;
  std::optional<std::string> failure_ TERVANE_GUARDED_BY(failure_mutex_);
  mutable tervane_runtime::Mutex last_failure_mutex_;
  std::optional<std::string> last_failure_ TERVANE_GUARDED_BY(last_failure_mutex_);
};

struct Registry {
  std::vector<std::string> order;     // accepted ids in registration order
  std::vector<std::string> problems;  // one text per refused or unreadable plug-in
  std::map<std::string, std::shared_ptr<Entry>> entries;
};

struct PluginStatus {
  enum class Kind : std::uint8_t { Enabled, Disabled, Failed };
  Kind kind = Kind::Disabled;
  std::string failure;  // Failed only
  bool operator==(const PluginStatus&) const = default;
};

struct PluginInfo {
  Manifest manifest;
  PluginStatus status;
  std::optional<PluginState> state;
};

// Why a call gave no value.
struct Fault {
  std::string message;
  // Network faults leave the plug-in running.
  bool transient = false;
  // The plug-in answered with an error (rather than timing out or panicking): when its settings
  // changed during the call the error may be the host's own refusal, and it is not held against it.
  bool from_plugin = false;

  static Fault stop(std::string message) { return Fault{std::move(message), false, false}; }
};

template <class T>
using Outcome = std::expected<T, Fault>;

// The error of the state checks, shown as "plugin: {}".
struct HostError {
  std::string text;
  const std::string& message() const noexcept { return text; }
};

// Nothing, or "incompatible plugin API", "invalid plugin id" or "invalid setting declaration".
std::optional<std::string> validate_manifest(const Manifest& manifest);

// Runs `job` (returning PluginResult<T>) on the pool's blocking lane and waits for it until the
// deadline (plus the grace period when `expired` is given); classifies what came back.
template <class T, class Job>
Outcome<T> isolated_reading(tervane_runtime::WorkerPool& pool, Job job, Clock::time_point deadline,
                            std::shared_ptr<std::atomic<bool>> expired) {
  struct Finished {
    std::optional<PluginResult<T>> result;  // none: the plug-in threw
    Clock::time_point at;
  };
  // The worker owns the job (and with it the plug-in and the context) until it returns; an
  // abandoned worker finishes on its own and its result is dropped with the future.
  auto shared_job = std::make_shared<Job>(std::move(job));
  std::future<Finished> task;
  try {
    task = pool.spawn_blocking([shared_job]() mutable -> Finished {
      Finished finished;
      try {
        finished.result.emplace((*shared_job)());
      } catch (...) {
        finished.result.reset();  // a panic: its payload is not looked at
      }
      shared_job.reset();
      finished.at = Clock::now();
      return finished;
    });
  } catch (const std::exception& error) {
    return std::unexpected(Fault::stop(std::string("plugin worker failed: ") + error.what()));
  }
  shared_job.reset();
  auto ready = task.wait_until(deadline);
  if (ready != std::future_status::ready && expired) ready = task.wait_until(deadline + network_grace);
  if (ready != std::future_status::ready) return std::unexpected(Fault::stop(std::string(timed_out)));
  Finished finished;
  try {
    finished = task.get();
  } catch (const std::exception& error) {
    return std::unexpected(Fault::stop(std::string("plugin worker failed: ") + error.what()));
  }
  const bool network_expired = expired && expired->load(std::memory_order_acquire);
  if (!finished.result) return std::unexpected(Fault::stop(std::string(panicked)));
  if (finished.at >= deadline) {
    if (network_expired) return std::unexpected(Fault{std::string(network::deadline_expired), true, false});
    return std::unexpected(Fault::stop(std::string(timed_out)));
  }
  if (!*finished.result) {
    const auto& error = finished.result->error();
    return std::unexpected(Fault{error.to_string(), error.is(PluginError::Kind::NetworkFailure), true});
  }
  return std::move(**finished.result);
}

// Held by a shared pointer (`make`, `make_core`): launch-event tasks keep the host alive.
class PluginHost : public std::enable_shared_from_this<PluginHost> {
 public:
  using Plugins = std::vector<std::shared_ptr<const Plugin>>;

  // `pool` runs the calls; `core` hosts may register plug-ins asking for native capabilities.
  PluginHost(Plugins plugins, std::map<std::string, PluginState> states,
             std::shared_ptr<tervane_runtime::WorkerPool> pool, bool core = false);
  static std::shared_ptr<PluginHost> make(Plugins plugins, std::map<std::string, PluginState> states,
                                          std::shared_ptr<tervane_runtime::WorkerPool> pool);
  static std::shared_ptr<PluginHost> make_core(Plugins plugins, std::map<std::string, PluginState> states,
                                               std::shared_ptr<tervane_runtime::WorkerPool> pool);

  // Installs the network (replacing any earlier one); calls made afterwards get network access.
  PluginHost& with_network_config(std::shared_ptr<const tervane_transfer::Transport> transport,
                                  std::optional<tervane_transfer::SourceChain> sources);
  // Replaces the presence service (tests give one that searches their own folders); before any call.
  PluginHost& with_native(std::shared_ptr<Native> native) {
    native_ = std::move(native);
    return *this;
  }
  // The default deadline of a call (5 s).
  void set_call_timeout(std::chrono::nanoseconds timeout) { call_timeout_ = timeout; }
  std::chrono::nanoseconds call_timeout() const noexcept { return call_timeout_; }
  // The deadline of each map call (10 s); set before the first call.
  void set_map_timeout(std::chrono::nanoseconds timeout) { map_timeout_ = timeout; }

  // Built on the first call (each manifest read in isolation), never rebuilt.
  const Registry& registry() const;
  std::vector<PluginInfo> list() const;
  // The manifest of a registered, enabled, running plug-in.
  std::optional<Manifest> granted(std::string_view id) const;
  // "unknown plugin {}" or "invalid plugin setting {}" (the first offending key).
  Result<void> validate_state(std::string_view id, const PluginState& state) const;
  // Records a state the caller has stored; running calls of the plug-in drop their results.
  void set_state(const std::string& id, PluginState state);
  void set_locale(std::string tag);
  std::shared_ptr<const std::string> locale_tag() const;
  // Without a network the chain is dropped.
  void set_sources(std::optional<tervane_transfer::SourceChain> sources);

  std::vector<std::string> enabled_ids() const;
  std::optional<PluginInfo> plugin_by_id(std::string_view id) const;

  const std::shared_ptr<Native>& native() const noexcept { return native_; }
  tervane_runtime::Semaphore& call_slots() const noexcept { return *call_slots_; }

  // The call layers. `f` takes (const Plugin&, Context&) and returns PluginResult<T>.
  template <class F>
  auto call(std::string_view id, F f) const {
    return call_in(id, std::nullopt, std::move(f));
  }
  template <class F>
  auto call_in(std::string_view id, std::optional<std::filesystem::path> root, F f) const {
    return call_in_with_timeout(id, std::move(root), call_timeout_, std::move(f));
  }
  template <class F>
  auto call_in_with_timeout(std::string_view id, std::optional<std::filesystem::path> root,
                            std::chrono::nanoseconds duration, F f) const {
    return call_scoped(id, std::move(root), duration, std::nullopt, std::move(f));
  }
  // A content-source call: nothing, and no fault, when the plug-in has no content-source role.
  // `f` takes (const ContentSource&, Context&).
  template <class F>
  auto call_content(std::string_view id, F f) const {
    using R = std::invoke_result_t<F&, const tervane_plugin_api::content::ContentSource&, Context&>;
    using T = typename R::value_type;
    auto answer = call_in_with_timeout(
        id, std::nullopt, content_timeout,
        [f = std::move(f)](const Plugin& plugin, Context& context) -> PluginResult<std::optional<T>> {
          const auto* role = plugin.content_source();
          if (role == nullptr) return std::optional<T>();
          auto value = f(*role, context);
          if (!value) return std::unexpected(value.error());
          return std::optional<T>(std::move(*value));
        });
    return answer ? std::move(*answer) : std::optional<T>();
  }

  // Every content source available now, in registration order.
  std::vector<content::PluginContentSource> content_sources() const;
  std::vector<content::ContentClient> content_clients() const;
  // Exact id match (byte for byte); none when no available source has it.
  std::optional<content::ContentClient> content_client_for(std::string_view id) const;
  // The first available source (in registration order) that serves the catalogue.
  std::optional<content::ContentClient> catalog_client(content::Catalog catalog) const;
  // The first plug-in, by id, that answered as a content source this run and has failed since.
  std::optional<content::StoppedSource> stopped_content_source() const;
  // The name and failure of the plug-in `id` when it has failed.
  std::optional<content::StoppedSource> failed_source(std::string_view id) const;

  // Every base map and overlay of the enabled plug-ins, in plug-in id order.
  map::MapProviders map_providers() const;
  // The overlays that fit one world, in plug-in id order.
  std::vector<std::pair<std::string, tervane_plugin_api::map::OverlayInfo>> map_overlays(
      const tervane_plugin_api::map::WorldContext& world) const;
  std::expected<tervane_plugin_api::map::TileReply, map::MapFailure> map_tile(
      std::string_view plugin_id, std::string_view base_map, const tervane_plugin_api::map::TileRequest& request,
      tervane_transfer::CancellationToken token, std::optional<std::filesystem::path> root = std::nullopt) const;
  // The files behind a tile with what the disk says of each, sorted by path, repeats dropped;
  // none when the base map reads no files.
  std::expected<std::optional<std::vector<map::MapSource>>, map::MapFailure> map_sources(
      std::string_view plugin_id, std::string_view base_map, const tervane_plugin_api::map::TileRequest& request,
      tervane_transfer::CancellationToken token, std::optional<std::filesystem::path> root = std::nullopt) const;

  // One overlay's objects; a reply with an object of another world or dimension, or with more
  // than 100,000 objects, is refused whole.
  std::expected<std::vector<tervane_plugin_api::map::MapObject>, map::MapFailure> map_objects(
      std::string_view plugin_id, std::string_view overlay, const tervane_plugin_api::map::OverlayRequest& request,
      tervane_transfer::CancellationToken token, std::optional<std::filesystem::path> root = std::nullopt) const;
  // An object edit; files the plug-in rewrites keep their old copies under `backups`. `hold`
  // lives until the plug-in's code has returned, even when the caller stopped waiting at the
  // deadline: what it guards (the game's lease) stays taken while the plug-in may still write.
  std::expected<void, map::MapFailure> map_apply(std::string_view plugin_id, std::string_view overlay,
                                                 const tervane_plugin_api::map::ObjectEdit& edit,
                                                 tervane_transfer::CancellationToken token,
                                                 std::optional<std::filesystem::path> root = std::nullopt,
                                                 std::optional<std::filesystem::path> backups = std::nullopt,
                                                 std::shared_ptr<void> hold = nullptr) const;

  // The tabs of a game, by plug-in id; only plug-ins still enabled at the end. Blocks.
  std::vector<tabs::PluginTab> tabs(const tervane_plugin_api::analysis::GameFacts& facts,
                                    const std::filesystem::path& game_folder) const;
  // A copy of the tab's state; null when none is stored.
  tervane_json::Value tab_state(std::string_view game_id, std::string_view plugin_id) const;
  std::optional<tervane_plugin_api::view::View> tab_view(std::string_view plugin_id, std::string_view game_id,
                                                         const std::filesystem::path& game_folder) const;
  // Runs the action; on success stores the tab's new state and answers the checked effects.
  std::optional<std::vector<tabs::PluginEffect>> tab_action(std::string_view plugin_id, std::string_view game_id,
                                                            const std::filesystem::path& game_folder,
                                                            std::string_view action) const;

  // Every enabled analyzer over `input`, one after another under the call deadline; findings of
  // plug-ins switched off or stopped meanwhile are dropped. Blocks; never fails.
  std::vector<analysis::PluginFinding> analyze(tervane_plugin_api::analysis::AnalysisInput input) const;

  // Opens a launch's event stream and starts its distributor on the pool; returns at once.
  launch::LaunchEventSender launch_events() const;
  // The clock that times a launch whose stream closes without an end event (tests inject one).
  void set_launch_clock(std::function<Clock::time_point()> now) { launch_clock_ = std::move(now); }

  // Host code under a plug-in's confinement: its own context's file listing or whole read.
  std::expected<std::vector<std::string>, std::string> list_granted(std::string_view id, std::filesystem::path root,
                                                                    std::string_view path) const;
  std::expected<Bytes, std::string> read_model(std::string_view id, std::filesystem::path root,
                                               std::string_view path) const;

  template <class F>
  auto call_scoped(std::string_view id, std::optional<std::filesystem::path> root, std::chrono::nanoseconds duration,
                   std::optional<std::uint64_t> launch_id, F f) const
      -> std::optional<typename std::invoke_result_t<F&, const Plugin&, Context&>::value_type> {
    using T = typename std::invoke_result_t<F&, const Plugin&, Context&>::value_type;
    auto prepared = prepare(id, std::move(root), duration, launch_id);
    if (!prepared) return std::nullopt;
    auto plugin = prepared->entry->plugin;
    auto context = std::move(prepared->context);
    auto outcome = isolated_reading<T>(
        *pool_, [plugin, context, f = std::move(f)]() mutable { return f(*plugin, *context); }, prepared->deadline,
        std::move(prepared->expired));
    context.reset();
    if (outcome) {
      if (!still_current(*prepared->entry, prepared->revision)) return std::nullopt;
      return std::move(*outcome);
    }
    settle(*prepared->entry, prepared->revision, outcome.error());
    return std::nullopt;
  }

 private:
  struct Prepared {
    std::shared_ptr<Entry> entry;
    std::shared_ptr<Context> context;
    std::uint64_t revision = 0;
    Clock::time_point deadline;
    std::shared_ptr<std::atomic<bool>> expired;
  };

  std::shared_ptr<Entry> entry(std::string_view id) const;
  // Steps before the plug-in runs: admitted (registered, enabled, running), context built.
  std::optional<Prepared> prepare(std::string_view id, std::optional<std::filesystem::path> root,
                                  std::chrono::nanoseconds duration, std::optional<std::uint64_t> launch_id) const;
  // Not stopped meanwhile, and the settings are those the call started with.
  bool still_current(const Entry& entry, std::uint64_t revision) const;
  // Records a hard fault and clears the presence; a transient one is only noted as the last failure.
  void settle(Entry& entry, std::uint64_t revision, const Fault& fault) const;
  Registry build_registry() const;

  Plugins plugins_;
  std::chrono::nanoseconds call_timeout_ = std::chrono::seconds(5);
  std::chrono::nanoseconds map_timeout_ = map::map_timeout;
  std::shared_ptr<SharedPreferences> preferences_ = std::make_shared<SharedPreferences>();
  std::shared_ptr<Native> native_ = std::make_shared<Native>();
  mutable std::shared_mutex locale_lock_;
  std::shared_ptr<const std::string> locale_ = std::make_shared<const std::string>("zh-CN");
  std::unique_ptr<tervane_runtime::Semaphore> call_slots_;
  mutable std::once_flag registry_once_;
  mutable std::optional<Registry> registry_;
  mutable tervane_runtime::Mutex network_lock_;
  std::shared_ptr<network::Network> network_ TERVANE_GUARDED_BY(network_lock_);
  bool core_ = false;
  std::shared_ptr<tervane_runtime::WorkerPool> pool_;
  std::function<Clock::time_point()> launch_clock_ = [] { return Clock::now(); };
  // Ids of plug-ins that have answered as content sources this run; never shrinks. Never held
  // together with another host lock.
  template <class T, class F>
  std::expected<T, map::MapFailure> map_call_with(std::string_view id, const std::string& key,
                                                  std::chrono::nanoseconds duration,
                                                  tervane_transfer::CancellationToken token,
                                                  std::optional<std::filesystem::path> root, F f) const;
  // Failure counts per (plug-in id, provider key); held only for one look-up or update.
  mutable tervane_runtime::Mutex map_lock_;
  mutable std::map<std::pair<std::string, std::string>, std::uint8_t> map_provider_state_ TERVANE_GUARDED_BY(map_lock_);
  mutable tervane_runtime::Mutex tab_lock_;
  mutable std::map<std::pair<std::string, std::string>, tervane_json::Value> tab_states_ TERVANE_GUARDED_BY(tab_lock_);
  mutable tervane_runtime::Mutex content_seen_lock_;
  mutable std::set<std::string> content_sources_seen_ TERVANE_GUARDED_BY(content_seen_lock_);
};

}  // namespace tervane_core::plugins

template <>
struct tervane_core::WrappedErrorKind<tervane_core::plugins::HostError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Plugin;
};
