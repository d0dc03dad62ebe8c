/*
 * Runs the map side of plug-ins (tiles, their source files, overlay objects, edits, and the lists
 * of what is offered) as isolated calls with a deadline. Each public call wraps the provider's
 * work in a closure for `map_call_with`, which takes a call slot, runs it on a blocking pool
 * thread, waits while watching the token, and turns the outcome into a value or a `MapFailure`.
 * Failures in a row are counted per plug-in and key under `map_lock_`, and a key that reaches
 * `map::stop_after` is refused. Plug-in state is read before and after the call, so a result made
 * with outdated settings is dropped.
 */
#include "tervane_core/plugins/map.hpp"

#include <algorithm>
#include <array>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_core::plugins {

// Whether a failure moves its provider towards being stopped. A message starting with "map-save-"
// does not, "plugin call timed out" does. The match is on the very start of the text, so anything
// put before a prefix would make the failure count.
bool map::counts(std::string_view message) {
  constexpr std::array<std::string_view, 5> world_problems{"map-save-", "map-version-", "map-xaero-", "map-litematica-",
                                                           "map-edit-"};
  return std::ranges::none_of(world_problems, [&](std::string_view prefix) { return message.starts_with(prefix); });
}

// The key and the context each name a world and a dimension. They must agree, or a tile made from
// the context would answer to another world's key. A level equal to `deepest_level` still fits.
bool map::fits(std::string_view plugin_id, const tervane_plugin_api::map::TileRequest& request) {
  return request.key.plugin == plugin_id && request.size == tervane_plugin_api::map::tile_size &&
         request.key.level <= deepest_level && request.context.world == request.key.world &&
         request.context.dimension == request.key.dimension;
}

// Judges a plug-in's reply, not the caller's request: one object of another world or dimension
// refuses the whole list, while an empty list fits. The size is tested first, so an overlong list
// is not walked.
bool map::fits(const tervane_plugin_api::map::OverlayRequest& request,
               const std::vector<tervane_plugin_api::map::MapObject>& objects) {
  return objects.size() <= object_limit && std::ranges::all_of(objects, [&](const auto& object) {
           return object.world == request.context.world && object.dimension == request.context.dimension;
         });
}

namespace {

using map::MapFailure;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::ObjectEdit;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::map::TileRequest;
using tervane_transfer::CancellationToken;

// How often a wait for a permit or a reply looks at the caller's token.
constexpr auto token_look = std::chrono::milliseconds(10);

// Also the answer when the call slots are closed or the settings changed during the call. It is
// not counted against the provider.
MapFailure off() { return MapFailure{MapFailure::Kind::Off, {}}; }
MapFailure cancelled() { return MapFailure{MapFailure::Kind::Cancelled, {}}; }
// Refused before the plug-in's state is looked at: no count, no token touched.
MapFailure refused() { return MapFailure{MapFailure::Kind::Failed, std::string(map::invalid_request)}; }

}  // namespace

// `duration` starts once a slot is held, so waiting for one is not charged to the plug-in. After a
// timeout or a cancellation this returns while `f` may still be running, so `f` must own all it
// uses; the callers capture by value for that reason. A failure of the call itself cancels
// `token`, and with it the caller's other work on that token.
template <class T, class F>
std::expected<T, MapFailure> PluginHost::map_call_with(std::string_view id, const std::string& key,
                                                       std::chrono::nanoseconds duration, CancellationToken token,
                                                       std::optional<std::filesystem::path> root, F f) const {
  auto found = entry(id);
  if (!found) return std::unexpected(off());
  struct Saved {
    bool on = false;
    std::uint64_t revision = 0;
    std::map<std::string, SettingValue> values;
  };
  // Reads the switch, the revision and the values together under one shared lock and copies them,
  // so no lock is held while the plug-in runs. A plug-in without saved state gets an empty map.
  const auto saved = [&] {
    std::shared_lock lock(preferences_->lock);
    const auto& preferences = preferences_->value;
    Saved out;
    out.on = preferences.enabled(found->manifest) && !found->failure();
    out.revision = preferences.revision(found->manifest.id);
    if (auto state = preferences.states.find(found->manifest.id); state != preferences.states.end())
      out.values = state->second.values;
    return out;
  };
  // Spares a plug-in that is off the wait for a slot.
  if (!saved().on) return std::unexpected(off());

  // The permit wait races the token; a cancellation seen with a permit ready still wins.
  tervane_runtime::Semaphore::Permit permit;
  for (;;) {
    if (token.is_cancelled()) return std::unexpected(cancelled());
    auto taken = call_slots_->acquire_for(token_look);
    if (token.is_cancelled()) return std::unexpected(cancelled());
    if (taken) {
      permit = std::move(*taken);
      break;
    }
    // Any other error only ends this short look and the loop goes round again. Closed slots would
    // give no permit however long it went on.
    if (taken.error() == tervane_runtime::AcquireError::Closed) return std::unexpected(off());
  }
  // The wait may have been long, so the state is read again; this reading supplies the call's
  // values and the revision compared at the end.
  const auto start = saved();
  if (!start.on) return std::unexpected(off());
  // Counting by key as well keeps a failing "base:" map from stopping the same plug-in's overlays
  // or edits.
  const std::pair<std::string, std::string> pair{found->manifest.id, key};
  {
    tervane_runtime::MutexLock lock(map_lock_);
    // No entry means no failure so far. A stopped key cannot recover through this method, since
    // only a value resets the count and no further call gets that far.
    if (auto count = map_provider_state_.find(pair);
        count != map_provider_state_.end() && count->second >= map::stop_after)
      return std::unexpected(MapFailure{MapFailure::Kind::Stopped, {}});
  }

  const auto deadline = Clock::now() + duration;
  auto context = std::make_shared<Context>(found->manifest, start.values, std::move(root), std::nullopt, locale_tag());
  context->revision = start.revision;
  context->cancel = token;
  context->access.emplace(start.revision, native_, preferences_, found, deadline);
  auto plugin = found->plugin;
  struct Finished {
    std::optional<PluginResult<T>> result;  // none: the plug-in threw
    Clock::time_point at;
  };
  std::future<Finished> task;
  try {
    // The closure holds its own shares of the plug-in and the context, so both outlive this method
    // if it gives up first.
    task = pool_->spawn_blocking([plugin, context, f = std::move(f)]() mutable {
      Finished finished;
      try {
        finished.result.emplace(f(*plugin, *context));
      } catch (...) {
        finished.result.reset();  // a panic: its payload is not looked at
      }
      // Stamped on the worker because the waiting side may wake late: with the deadline at 1000
      // ms, a reply finished at 1003 ms can be found ready, yet it is still judged as late.
      finished.at = Clock::now();
      return finished;
    });
  } catch (const std::exception& error) {
    return std::unexpected(MapFailure{MapFailure::Kind::Failed, std::string("plugin worker failed: ") + error.what()});
  }
  // From here on the closure's share alone keeps the context alive.
  context.reset();
  std::optional<std::string> failure;
  std::optional<T> value;
  for (;;) {
    if (token.is_cancelled()) return std::unexpected(cancelled());  // the worker finishes on its own
    // Sleeps in short steps to notice a cancellation: with 25 ms left, the waits are 10, 10 and 5
    // ms.
    const auto until = std::min(deadline, Clock::now() + token_look);
    if (task.wait_until(until) == std::future_status::ready) break;
    if (Clock::now() >= deadline) {
      failure = std::string(timed_out);
      break;
    }
  }
  if (!failure) {
    Finished finished;
    try {
      // The worker catches what `f` throws, so an exception here means that the task itself
      // failed, for example a broken promise after the pool dropped it.
      finished = task.get();
    } catch (const std::exception& error) {
      finished.result.reset();
      failure = std::string("plugin worker failed: ") + error.what();
    }
    // Has to come first: the result is empty in this case too and would otherwise be reported as a
    // panic.
    if (failure) {
    } else if (!finished.result) {
      failure = std::string(panicked);
    } else if (finished.at >= deadline) {
      failure = std::string(timed_out);
    } else if (!*finished.result) {
      failure = finished.result->error().to_string();
    } else {
      value.emplace(std::move(**finished.result));
    }
  }
  // A cancellation that arrives together with the reply wins over it, and a failure is then not
  // counted.
  if (token.is_cancelled()) return std::unexpected(cancelled());
  const auto end = saved();
  // Started at revision 4 and ended at 5, the reply belongs to old settings. Value and failure
  // alike are dropped here, before the count or the token is touched.
  if (!end.on || end.revision != start.revision) return std::unexpected(off());

  tervane_runtime::MutexLock lock(map_lock_);
  if (value) {
    // Makes the count one of failures in a row: failure, failure, value, failure gives 1, 2, 0, 1.
    map_provider_state_[pair] = 0;
    return std::move(*value);
  }
  // After a timeout this also reaches the abandoned call, through `context->cancel`.
  token.cancel();  // every task sharing the token stops with this one
  std::string message = failure ? std::move(*failure) : std::string();  // set whenever no value came
  if (map::counts(message)) {
    auto& count = map_provider_state_[pair];
    // Calls that passed the stop check earlier can still fail and push the count beyond
    // `stop_after`; 255 is the ceiling.
    if (count < 255) ++count;
  }
  return std::unexpected(MapFailure{MapFailure::Kind::Failed, std::move(message)});
}

// Asks the enabled plug-ins one after another, so three that time out cost three times
// `map_timeout_`. One that fails is left out without a word to the caller, and as each call has a
// fresh token, its failure does not cancel the next.
map::MapProviders PluginHost::map_providers() const {
  using Lists = std::pair<std::vector<map::BaseMapInfo>, std::vector<map::OverlayInfo>>;
  map::MapProviders out;
  for (const auto& info : list()) {
    if (info.status.kind != PluginStatus::Kind::Enabled) continue;
    auto lists = map_call_with<Lists>(info.manifest.id, "catalog", map_timeout_, CancellationToken(), std::nullopt,
                                      [](const Plugin& plugin, Context&) -> PluginResult<Lists> {
                                        Lists lists;
                                        if (const auto* base = plugin.base_map_provider())
                                          lists.first = base->base_maps();
                                        if (const auto* overlay = plugin.overlay_provider())
                                          lists.second = overlay->overlays();
                                        return lists;
                                      });
    if (!lists) continue;
    for (auto& base : lists->first) out.base_maps.emplace_back(info.manifest.id, std::move(base));
    for (auto& overlay : lists->second) out.overlays.emplace_back(info.manifest.id, std::move(overlay));
  }
  return out;
}

// Shares the key "catalog" with `map_providers`: failures of both add up, and a value from either
// resets the count. `world` is copied into the closure, as a late call may outlive the caller's
// reference.
std::vector<std::pair<std::string, map::OverlayInfo>> PluginHost::map_overlays(
    const tervane_plugin_api::map::WorldContext& world) const {
  using Overlays = std::vector<map::OverlayInfo>;
  std::vector<std::pair<std::string, map::OverlayInfo>> out;
  for (const auto& info : list()) {
    if (info.status.kind != PluginStatus::Kind::Enabled) continue;
    auto overlays =
        map_call_with<Overlays>(info.manifest.id, "catalog", map_timeout_, CancellationToken(), std::nullopt,
                                [world](const Plugin& plugin, Context&) -> PluginResult<Overlays> {
                                  const auto* overlay = plugin.overlay_provider();
                                  return overlay ? overlay->overlays_for(world) : Overlays{};
                                });
    if (!overlays) continue;
    for (auto& overlay : *overlays) out.emplace_back(info.manifest.id, std::move(overlay));
  }
  return out;
}

// Tiles and `map_sources` of one base map share a key, so failing at one can stop both.
std::expected<TileReply, MapFailure> PluginHost::map_tile(std::string_view plugin_id, std::string_view base_map,
                                                          const TileRequest& request, CancellationToken token,
                                                          std::optional<std::filesystem::path> root) const {
  if (!map::fits(plugin_id, request)) return std::unexpected(refused());
  return map_call_with<TileReply>(plugin_id, "base:" + std::string(base_map), map_timeout_, std::move(token),
                                  std::move(root),
                                  [request](const Plugin& plugin, Context& context) -> PluginResult<TileReply> {
                                    const auto* base = plugin.base_map_provider();
                                    if (base == nullptr)
                                      return std::unexpected(PluginError::unavailable("no base provider"));
                                    auto reply = base->tile(context, request);
                                    // Checked on the worker and returned as the plug-in's own
                                    // error, so a malformed reply takes the same path as any other
                                    // failure.
                                    if (reply && !reply->is_valid())
                                      return std::unexpected(PluginError::invalid("invalid tile reply"));
                                    return reply;
                                  });
}

// Has three outcomes: a failure, no list because the provider gives none, or a list sorted by path
// without repeats. An empty list is not the same as none.
std::expected<std::optional<std::vector<map::MapSource>>, MapFailure> PluginHost::map_sources(
    std::string_view plugin_id, std::string_view base_map, const TileRequest& request, CancellationToken token,
    std::optional<std::filesystem::path> root) const {
  using Sources = std::optional<std::vector<map::MapSource>>;
  if (!map::fits(plugin_id, request)) return std::unexpected(refused());
  return map_call_with<Sources>(plugin_id, "base:" + std::string(base_map), map_timeout_, std::move(token),
                                std::move(root),
                                [request](const Plugin& plugin, Context& context) -> PluginResult<Sources> {
                                  const auto* base = plugin.base_map_provider();
                                  if (base == nullptr)
                                    return std::unexpected(PluginError::unavailable("no base provider"));
                                  auto paths = base->sources(context, request);
                                  if (!paths) return std::unexpected(paths.error());
                                  if (!*paths) return Sources();
                                  // Checked before any file is looked at.
                                  if ((*paths)->size() > map::source_limit)
                                    return std::unexpected(PluginError::invalid("too many tile sources"));
                                  std::vector<map::MapSource> out;
                                  for (auto& path : **paths) {
                                    auto stat = context.file_stat(path);
                                    // One file that cannot be looked up fails the whole request
                                    // instead of giving a shorter list.
                                    if (!stat) return std::unexpected(stat.error());
                                    out.emplace_back(std::move(path), *stat);
                                  }
                                  // `unique` drops only neighbours, so the sort has to come first:
                                  // b, a, b becomes a, b, b and then a, b. The result no longer
                                  // depends on the order in which the plug-in names its files.
                                  std::ranges::stable_sort(out, {}, &map::MapSource::first);
                                  auto repeats = std::ranges::unique(out, {}, &map::MapSource::first);
                                  out.erase(repeats.begin(), repeats.end());
                                  return Sources(std::move(out));
                                });
}

// The request is not checked beforehand, unlike a tile's; its context serves to judge the objects
// that come back.
std::expected<std::vector<MapObject>, MapFailure> PluginHost::map_objects(
    std::string_view plugin_id, std::string_view overlay, const OverlayRequest& request, CancellationToken token,
    std::optional<std::filesystem::path> root) const {
  using Objects = std::vector<MapObject>;
  return map_call_with<Objects>(plugin_id, "overlay:" + std::string(overlay), map_timeout_, std::move(token),
                                std::move(root),
                                [request](const Plugin& plugin, Context& context) -> PluginResult<Objects> {
                                  const auto* provider = plugin.overlay_provider();
                                  if (provider == nullptr)
                                    return std::unexpected(PluginError::unavailable("no overlay provider"));
                                  auto objects = provider->objects(context, request);
                                  // An error from the provider itself skips this check and is
                                  // passed on unchanged.
                                  if (objects && !map::fits(request, *objects))
                                    return std::unexpected(PluginError::invalid("invalid map objects"));
                                  return objects;
                                });
}

// An edit may go on writing after the caller has been told of a timeout or a cancellation, so
// neither means that nothing was changed. `hold` moves into the closure and thus lasts as long as
// the writing, not as long as this call.
std::expected<void, MapFailure> PluginHost::map_apply(std::string_view plugin_id, std::string_view overlay,
                                                      const ObjectEdit& edit, CancellationToken token,
                                                      std::optional<std::filesystem::path> root,
                                                      std::optional<std::filesystem::path> backups,
                                                      std::shared_ptr<void> hold) const {
  // Stands in for void, which `std::optional<T>` in `map_call_with` cannot hold.
  struct Done {};
  auto done = map_call_with<Done>(
      plugin_id, "edit:" + std::string(overlay), map_timeout_, std::move(token), std::move(root),
      [edit, backups = std::move(backups), hold = std::move(hold)](const Plugin& plugin,
                                                                  Context& context) mutable -> PluginResult<Done> {
        // Set here because `map_call_with` has no parameter for it; the other map calls leave it
        // alone.
        context.backups = backups;
        const auto* provider = plugin.overlay_provider();
        if (provider == nullptr) return std::unexpected(PluginError::unavailable("no overlay provider"));
        // If this throws, the reset below is skipped and the hold is released with the closure
        // instead.
        auto applied = provider->apply(context, edit);
        hold.reset();  // the plug-in has stopped writing
        if (!applied) return std::unexpected(applied.error());
        return Done{};
      });
  if (!done) return std::unexpected(std::move(done.error()));
  return {};
}

}  // namespace tervane_core::plugins
