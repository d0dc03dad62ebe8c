/*
 * Decides which plug-ins are admitted, whether a call may start, and what its outcome does to the
 * plug-in. The registry is built on first use and then stays fixed, while saved states and their
 * revision counters change under the preferences lock. prepare takes a snapshot of settings,
 * revision and deadline before plug-in code runs. Afterwards still_current and settle compare that
 * revision with the present one, so that a save during the call discards its value and excuses an
 * error the plug-in returned. Hard faults are kept in the Entry, which list, granted and prepare
 * consult.
 */
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_runtime/thread_annotations.hpp"

#include <algorithm>
#include <thread>

namespace tervane_core::plugins {

namespace {

// Accepts two or more parts joined by dots, each made of lower-case ASCII letters, digits or
// hyphens: "test.net" passes, while "test", "a..b" and "Test.net" do not.
bool valid_id(std::string_view id) {
  if (id.find('.') == std::string_view::npos) return false;
  std::size_t start = 0;
  // The bound includes the size so that a trailing dot is noticed: for "a.b." start reaches 4, the
  // size, and the empty last part is refused. For "a.b" start ends at 4, past the size of 3.
  while (start <= id.size()) {
    auto end = id.find('.', start);
    if (end == std::string_view::npos) end = id.size();
    const auto part = id.substr(start, end - start);
    if (part.empty()) return false;
    if (!std::ranges::all_of(part,
                             [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; })) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

bool asks_native(const Manifest& manifest) {
  return std::ranges::any_of(manifest.permissions, [](const Permission& permission) {
    return std::holds_alternative<Permission::Native>(permission.value);
  });
}

std::size_t call_permits() {
  const auto parallelism = std::thread::hardware_concurrency();
  // hardware_concurrency() returns 0 when the count is unknown, and subtracting 1 from an unsigned
  // 0 would wrap to a huge number. Otherwise one thread is left over: 8 gives 7 permits, and 1
  // still gives 1.
  if (parallelism == 0) return 1;
  return std::max<std::size_t>(1, parallelism - 1);
}

}  // namespace

std::uint64_t Preferences::revision(const std::string& id) const {
  auto found = revisions.find(id);
  return found == revisions.end() ? 0 : found->second;
}

bool Preferences::enabled(const Manifest& manifest) const {
  auto found = states.find(manifest.id);
  // A state can be saved without an on/off choice, for instance with setting values alone; the
  // manifest's default then still decides.
  if (found != states.end()) return found->second.enabled.value_or(manifest.enabled_by_default);
  return manifest.enabled_by_default;
}

std::optional<std::string> Entry::failure() const {
  tervane_runtime::MutexLock lock(failure_mutex_);
  return failure_;
}

void Entry::fail(std::string text) {
  tervane_runtime::MutexLock lock(failure_mutex_);
  // Calls can overlap, so a second fault may arrive after the first; keeping the first preserves
  // the text that explains the stop.
  if (!failure_) failure_ = std::move(text);
}

std::optional<std::string> Entry::last_failure() const {
  tervane_runtime::MutexLock lock(last_failure_mutex_);
  return last_failure_;
}

void Entry::note_failure(std::string text) {
  tervane_runtime::MutexLock lock(last_failure_mutex_);
  last_failure_ = std::move(text);
}

std::optional<std::string> validate_manifest(const Manifest& manifest) {
  if (manifest.api_version != api_version) return "incompatible plugin API";
  if (!valid_id(manifest.id)) return "invalid plugin id";
  std::set<std::string> keys;
  for (const auto& field : manifest.settings) {
    // insert reports false for a repeated key, so duplicates are caught here too. A default that
    // its own kind would reject makes the declaration invalid.
    if (field.key.empty() || !keys.insert(field.key).second || !field.kind.accepts(field.kind.default_value())) {
      return "invalid setting declaration";
    }
  }
  return std::nullopt;
}

PluginHost::PluginHost(Plugins plugins, std::map<std::string, PluginState> states,
                       std::shared_ptr<tervane_runtime::WorkerPool> pool, bool core)
    : plugins_(std::move(plugins)),
      call_slots_(std::make_unique<tervane_runtime::Semaphore>(call_permits())),
      core_(core),
      pool_(std::move(pool)) {
  // Initial states do not count as changes: every revision starts at 0, and the first set_state
  // makes it 1.
  preferences_->value.states = std::move(states);
}

std::shared_ptr<PluginHost> PluginHost::make(Plugins plugins, std::map<std::string, PluginState> states,
                                             std::shared_ptr<tervane_runtime::WorkerPool> pool) {
  return std::make_shared<PluginHost>(std::move(plugins), std::move(states), std::move(pool), false);
}

std::shared_ptr<PluginHost> PluginHost::make_core(Plugins plugins, std::map<std::string, PluginState> states,
                                                  std::shared_ptr<tervane_runtime::WorkerPool> pool) {
  return std::make_shared<PluginHost>(std::move(plugins), std::move(states), std::move(pool), true);
}

PluginHost& PluginHost::with_network_config(std::shared_ptr<const tervane_transfer::Transport> transport,
                                            std::optional<tervane_transfer::SourceChain> sources) {
  tervane_runtime::MutexLock lock(network_lock_);
  network_ = std::make_shared<network::Network>(std::move(transport), std::move(sources));
  return *this;
}

// Refused plug-ins leave a line in `problems` and do not stop the rest. They are read one after
// another, each with a fresh deadline, so at 5 s three silent plug-ins can hold up the first
// caller for about 15 s.
Registry PluginHost::build_registry() const {
  Registry registry;
  for (const auto& plugin : plugins_) {
    // manifest() is plug-in code and may throw or hang, hence the isolation. The job copies the
    // shared pointer so that an abandoned worker still has a live plug-in. No expiry flag is
    // passed, so no grace period applies.
    auto manifest = isolated_reading<Manifest>(
        *pool_, [plugin]() -> PluginResult<Manifest> { return plugin->manifest(); }, Clock::now() + call_timeout_,
        nullptr);
    if (!manifest) {
      registry.problems.push_back(manifest.error().message);
      continue;
    }
    if (!core_ && asks_native(*manifest)) {
      registry.problems.push_back(manifest->id + ": native capabilities require a core plugin");
      continue;
    }
    if (auto problem = validate_manifest(*manifest)) {
      registry.problems.push_back(manifest->id + ": " + *problem);
      continue;
    }
    // The first plug-in registered under an id keeps it; later ones are refused.
    if (registry.entries.contains(manifest->id)) {
      registry.problems.push_back(manifest->id + ": duplicate plugin id");
      continue;
    }
    auto entry = std::make_shared<Entry>();
    // Manifest and plug-in are set before the entry is shared and are read without a lock
    // afterwards, so they must not change once registered.
    entry->manifest = std::move(*manifest);
    entry->plugin = plugin;
    entry->core = core_;
    registry.order.push_back(entry->manifest.id);
    registry.entries.emplace(entry->manifest.id, std::move(entry));
  }
  return registry;
}

const Registry& PluginHost::registry() const {
  // Concurrent first callers wait here until the build is done. Since the registry is not modified
  // later, the returned reference can be used without a lock.
  std::call_once(registry_once_, [this] { registry_.emplace(build_registry()); });
  return *registry_;  // NOLINT(bugprone-unchecked-optional-access): set by the call_once above
}

std::vector<PluginInfo> PluginHost::list() const {
  // Fetched before the preferences lock is taken: a first build runs plug-in code for possibly
  // seconds, and would otherwise block saves for that long.
  const auto& built = registry();
  std::shared_lock lock(preferences_->lock);
  const auto& preferences = preferences_->value;
  std::vector<PluginInfo> out;
  for (const auto& [id, entry] : built.entries) {
    PluginInfo info{entry->manifest, {}, std::nullopt};
    if (auto found = preferences.states.find(id); found != preferences.states.end()) info.state = found->second;
    // A failure outranks the switch, so a stopped plug-in shows as Failed even when it is also
    // disabled.
    if (auto failure = entry->failure()) {
      info.status = {PluginStatus::Kind::Failed, std::move(*failure)};
    } else {
      info.status.kind =
          preferences.enabled(entry->manifest) ? PluginStatus::Kind::Enabled : PluginStatus::Kind::Disabled;
    }
    out.push_back(std::move(info));
  }
  return out;
}

std::shared_ptr<Entry> PluginHost::entry(std::string_view id) const {
  const auto& built = registry();
  auto found = built.entries.find(std::string(id));
  return found == built.entries.end() ? nullptr : found->second;
}

std::optional<Manifest> PluginHost::granted(std::string_view id) const {
  auto found = entry(id);
  if (!found) return std::nullopt;
  std::shared_lock lock(preferences_->lock);
  if (found->failure() || !preferences_->value.enabled(found->manifest)) return std::nullopt;
  return found->manifest;
}

Result<void> PluginHost::validate_state(std::string_view id, const PluginState& state) const {
  auto found = entry(id);
  if (!found) return std::unexpected(ServiceError(HostError{"unknown plugin " + std::string(id)}));
  // Only keys present in the state are checked: a declared setting may be missing, but an
  // undeclared key is refused.
  for (const auto& [key, value] : state.values) {
    const auto& settings = found->manifest.settings;
    auto field = std::ranges::find(settings, key, &SettingField::key);
    if (field == settings.end() || !field->kind.accepts(value)) {
      return std::unexpected(ServiceError(HostError{"invalid plugin setting " + key}));
    }
  }
  return {};
}

void PluginHost::set_state(const std::string& id, PluginState state) {
  // The exclusive lock covers the counter, the state and the clearing, so prepare cannot pair new
  // settings with an old revision or start a call under them before the clearing. The counter
  // rises even if the new state equals the old one.
  std::unique_lock lock(preferences_->lock);
  auto& preferences = preferences_->value;
  ++preferences.revisions[id];
  preferences.states.insert_or_assign(id, std::move(state));
  // New settings or a switch: whatever the plug-in showed belongs to the old state.
  native_->clear(id);
}

void PluginHost::set_locale(std::string tag) {
  std::unique_lock lock(locale_lock_);
  // Replaces the pointer and leaves the old string untouched, so whoever still holds the earlier
  // tag can go on reading it.
  locale_ = std::make_shared<const std::string>(std::move(tag));
}

std::shared_ptr<const std::string> PluginHost::locale_tag() const {
  std::shared_lock lock(locale_lock_);
  return locale_;
}

void PluginHost::set_sources(std::optional<tervane_transfer::SourceChain> sources) {
  tervane_runtime::MutexLock lock(network_lock_);
  if (network_) network_->set_sources(std::move(sources));
}

std::vector<std::string> PluginHost::enabled_ids() const {
  std::vector<std::string> out;
  for (auto& info : list())
    if (info.status.kind == PluginStatus::Kind::Enabled) out.push_back(info.manifest.id);
  return out;
}

std::optional<PluginInfo> PluginHost::plugin_by_id(std::string_view id) const {
  for (auto& info : list())
    if (info.manifest.id == id) return std::move(info);
  return std::nullopt;
}

std::optional<PluginHost::Prepared> PluginHost::prepare(std::string_view id, std::optional<std::filesystem::path> root,
                                                        std::chrono::nanoseconds duration,
                                                        std::optional<std::uint64_t> launch_id) const {
  auto found = entry(id);
  if (!found) return std::nullopt;
  std::map<std::string, SettingValue> values;
  std::uint64_t revision = 0;
  bool enabled = false;
  {
    // Values, revision and switch are copied under one lock so that they belong to the same state;
    // the call then works on the copy.
    std::shared_lock lock(preferences_->lock);
    const auto& preferences = preferences_->value;
    if (auto state = preferences.states.find(found->manifest.id); state != preferences.states.end()) {
      values = state->second.values;
    }
    revision = preferences.revision(found->manifest.id);
    enabled = preferences.enabled(found->manifest);
  }
  if (!enabled || found->failure()) return std::nullopt;

  Prepared prepared;
  prepared.entry = found;
  prepared.revision = revision;
  // The clock starts here, so building the context and waiting for a worker use up the call's time
  // too. The network context gets the same deadline.
  prepared.deadline = Clock::now() + duration;
  std::optional<network::NetworkContext> network;
  {
    tervane_runtime::MutexLock lock(network_lock_);
    if (network_) network = network_->context(prepared.deadline);
  }
  // Without a network this stays null, and isolated_reading then gives no grace period.
  if (network) prepared.expired = network->expired();
  prepared.context =
      std::make_shared<Context>(found->manifest, values, std::move(root), std::move(network), locale_tag());
  prepared.context->launch_id_value = launch_id;
  prepared.context->revision = revision;
  prepared.context->access.emplace(revision, native_, preferences_, found, prepared.deadline);
  return prepared;
}

bool PluginHost::still_current(const Entry& entry, std::uint64_t revision) const {
  std::shared_lock lock(preferences_->lock);
  // The failure mutex is taken inside the preferences lock. Entry's methods take no other lock, so
  // this order cannot deadlock.
  return !entry.failure() && preferences_->value.revision(entry.manifest.id) == revision;
}

// Sorts a fault three ways: transient ones are noted, errors returned under outdated settings are
// ignored, and the rest stop the plug-in. If a call began at revision 2 and a save made it 3, a
// returned error is dropped, but a time-out still counts because from_plugin is false. The shared
// lock ends before fail and clear run.
void PluginHost::settle(Entry& entry, std::uint64_t revision, const Fault& fault) const {
  if (fault.transient) {
    entry.note_failure(fault.message);
    return;
  }
  if (fault.from_plugin) {
    // A settings save during the call makes the host refuse what the plug-in asks under the old
    // settings; that refusal, passed back, is not the plug-in's fault.
    std::shared_lock lock(preferences_->lock);
    if (preferences_->value.revision(entry.manifest.id) != revision) return;
  }
  entry.fail(fault.message);
  native_->clear(entry.manifest.id);
}

std::expected<std::vector<std::string>, std::string> PluginHost::list_granted(std::string_view id,
                                                                              std::filesystem::path root,
                                                                              std::string_view path) const {
  auto info = plugin_by_id(id);
  if (!info) return std::unexpected("unknown plugin " + std::string(id));
  // Checked up front to give a precise text. The plug-in can still be switched off or fail before
  // call_in finishes, which is why an empty answer has its own message below.
  if (info->status.kind != PluginStatus::Kind::Enabled) return std::unexpected(std::string("the plugin is off"));
  // The service's own refusal is its answer, not a fault of the plug-in.
  auto answer = call_in(id, std::move(root), [path = std::string(path)](const Plugin&, Context& context) {
    // The outer result is always a success, so a refused path stays in the inner one and never
    // reaches settle. The closure owns a copy of the path because an abandoned worker may outlive
    // the caller's string.
    return PluginResult<PluginResult<std::vector<std::string>>>(context.list_files(path));
  });
  if (!answer) return std::unexpected(std::string("the plugin is off or failed"));
  if (!*answer) return std::unexpected(answer->error().to_string());
  return std::move(**answer);
}

std::expected<Bytes, std::string> PluginHost::read_model(std::string_view id, std::filesystem::path root,
                                                         std::string_view path) const {
  auto info = plugin_by_id(id);
  if (!info) return std::unexpected("unknown plugin " + std::string(id));
  if (info->status.kind != PluginStatus::Kind::Enabled) return std::unexpected(std::string("the plugin is off"));
  auto answer = call_in(id, std::move(root), [path = std::string(path)](const Plugin&, Context& context) {
    // Wrapped twice as in list_granted, so a file that cannot be read does not stop the plug-in.
    return PluginResult<PluginResult<Bytes>>(context.read_file(path));
  });
  if (!answer) return std::unexpected(std::string("the plugin is off or failed"));
  if (!*answer) return std::unexpected(answer->error().to_string());
  return std::move(**answer);
}

}  // namespace tervane_core::plugins
