/*
 * Reads and changes the launcher's settings, and passes on changes that other services must hear
 * about. Simple setters go through change, which locks the store, saves and lifts the error;
 * setters of download sources go through change_sources, which also hands out the rebuilt source
 * chain. Several methods need the instance store too. Where both locks are held at once, the
 * settings lock is taken first and the instances lock second; elsewhere one is released before the
 * other is taken. New code must keep that order, or two threads could each wait for the other's
 * lock.
 */
#include "tervane_core/launcher_service/settings_operations.hpp"

#include <filesystem>
#include <system_error>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/lifted.hpp"

namespace tervane_core::launcher_service {

using tervane_core::settings::AfterLaunch;
using tervane_core::settings::DownloadSourcePreference;
using tervane_core::settings::LaunchTuning;
using tervane_core::settings::LauncherSettings;
using tervane_core::settings::MirrorPreset;
using tervane_core::settings::MirrorRule;
using tervane_core::settings::Preferences;
using tervane_core::settings::SettingsResult;
using tervane_core::settings::SettingsStore;
using tervane_core::settings::SharedSettings;
using tervane_core::settings::merge;
using tervane_core::settings::rules;
using tervane_core::settings::validate_memory;
// The instances are kept as a plain pointer and not owned, so they must outlive this object. The
// hooks in `reach` may be left empty, as each is tested before it is called.
Settings::Settings(std::shared_ptr<SharedSettings> settings, instances::Instances& instances, network::Network network,
                   Reach reach)
    : settings_(std::move(settings)), instances_(&instances), network_(std::move(network)), reach_(std::move(reach)) {}

// Inside the body the parameter hides the method's own name, so change(*store) runs the callable
// and is no recursion. The lock lasts until the return, and is free again when the caller
// continues.
template <class Change>
Result<void> Settings::change(Change&& change) {
  auto store = settings_->lock();
  return lifted(change(*store));
}

// A failed save returns before the chain is built, so listeners hear nothing of a change that was
// not stored. The chain is read from the store after the save and so reflects the new setting. The
// hook runs with the settings lock still held.
template <class Save>
Result<void> Settings::change_sources(Save&& save) {
  auto store = settings_->lock();
  if (auto saved = save(*store); !saved) return lifted(std::move(saved));
  auto chain = store->source_chain();
  if (!chain) return std::unexpected(ServiceError(std::move(chain.error())));
  if (reach_.sources_changed) reach_.sources_changed(std::move(*chain));
  return {};
}

LauncherSettings Settings::settings() const { return settings_->snapshot(); }

Result<void> Settings::set_preferences(Preferences preferences) {
  auto store = settings_->lock();
  // Both flags are read before the save: afterwards the store holds the new value and
  // `preferences` has been moved from.
  const bool translating = store->settings().preferences.translation.enabled;
  const bool will_translate = preferences.translation.enabled;
  if (auto saved = store->set_preferences(std::move(preferences)); !saved) return lifted(std::move(saved));
  // Cached translations were made under the other choice; the provider alone keeps them.
  if (translating != will_translate && reach_.invalidate_translations) reach_.invalidate_translations();
  return {};
}

// Reads, edits and saves under one lock, so a change made by another thread in between cannot be
// lost, as it could be with settings() followed by set_preferences. `edit` runs under that lock
// and should work only on the copy it is given; nothing is stored if the save fails.
Result<void> Settings::edit_preferences(const std::function<void(Preferences&)>& edit) {
  auto store = settings_->lock();
  Preferences preferences = store->settings().preferences;
  const bool translating = preferences.translation.enabled;
  edit(preferences);
  const bool will_translate = preferences.translation.enabled;
  if (auto saved = store->set_preferences(std::move(preferences)); !saved) return lifted(std::move(saved));
  if (translating != will_translate && reach_.invalidate_translations) reach_.invalidate_translations();
  return {};
}

Result<void> Settings::set_launch_defaults(const LaunchTuning& tuning) {
  return change([&](SettingsStore& store) { return store.set_launch_defaults(tuning); });
}

Result<void> Settings::set_default_memory(std::optional<std::uint32_t> minimum_mb,
                                          std::optional<std::uint32_t> maximum_mb) {
  return change([&](SettingsStore& store) { return store.set_memory(minimum_mb, maximum_mb); });
}

// A failed save returns early, so the connections are not touched for a count that was not stored.
Result<void> Settings::set_download_concurrency(std::optional<std::uint32_t> count) {
  auto saved = change([&](SettingsStore& store) { return store.set_download_concurrency(count); });
  if (!saved) return saved;
  // After the settings lock is released: the resize reads the settings itself.
  (void)network_.connections();
  return {};
}

Result<void> Settings::set_auto_update(bool on) {
  return change([&](SettingsStore& store) { return store.set_auto_update(on); });
}

Result<void> Settings::set_auto_download_block_assets(bool on) {
  return change([&](SettingsStore& store) { return store.set_auto_download_block_assets(on); });
}

Result<void> Settings::set_auto_install_java(bool on) {
  return change([&](SettingsStore& store) { return store.set_auto_install_java(on); });
}

Result<void> Settings::set_release_notes_seen(std::string_view version) {
  return change([&](SettingsStore& store) { return store.set_release_notes_seen(version); });
}

Result<void> Settings::accept_terms() {
  return change([](SettingsStore& store) { return store.accept_terms(); });
}

Result<void> Settings::set_mirror_rules(std::vector<MirrorRule> rules) {
  // The lambda moves the rules out, so it may run only once; change_sources calls it exactly once.
  return change_sources([&](SettingsStore& store) { return store.set_mirror_rules(std::move(rules)); });
}

Result<void> Settings::add_mirror_preset(MirrorPreset preset) {
  return change_sources([&](SettingsStore& store) {
    // The existing rules are read and the merged ones written under the same lock, so a rule added
    // meanwhile by another thread is not overwritten.
    return store.set_mirror_rules(merge(preset, store.settings().mirrors, store.endpoints()));
  });
}

Result<void> Settings::set_download_source(DownloadSourcePreference source) {
  return change_sources([&](SettingsStore& store) { return store.set_download_source(source); });
}

// Gives an id only while its game still exists; a stored id whose game is gone reads as none, and
// the setting itself is left as it is.
std::optional<std::string> Settings::current_instance() const {
  // The id is copied out, and the temporary lock ends with this statement, before the instances
  // are locked.
  std::optional<std::string> id = settings_->lock()->settings().current_instance;
  if (!id) return std::nullopt;
  auto store = instances_->lock();
  if (store->get(*id) == nullptr) return std::nullopt;
  return id;
}

Result<void> Settings::set_current_instance(std::string_view id) {
  {
    // The inner block frees the instances lock before change takes the settings lock. Holding both
    // here would reverse the order used in update_instance_settings.
    auto store = instances_->lock();
    if (store->get(id) == nullptr) return std::unexpected(ServiceError::no_instance(std::string(id)));
  }
  return change([&](SettingsStore& store) { return store.set_current_instance(std::string(id)); });
}

Result<void> Settings::update_instance_settings(std::string_view id, instances::InstanceSettings settings) {
  // Held to the end, so the launcher's memory defaults cannot change between check and write.
  auto store = settings_->lock();
  // Without a Java path of its own the game skips this check. The error_code form reports a failed
  // lookup without throwing, and a failed lookup and a missing path both give no_java.
  if (settings.java_path) {
    std::error_code error;
    const auto found = std::filesystem::status(*settings.java_path, error);
    if (error || !std::filesystem::exists(found)) return std::unexpected(ServiceError::no_java(*settings.java_path));
  }
  // Memory is checked twice: first the game's own pair, then the pair that would really apply once
  // the launcher's defaults fill the gaps. With an own minimum of 4096, no own maximum and a
  // default maximum of 2048, only the second check sees 4096 against 2048.
  if (auto own = validate_memory(settings.min_memory_mb, settings.max_memory_mb); !own) {
    return std::unexpected(ServiceError(std::move(own.error())));
  }
  const LauncherSettings& current = store->settings();
  const auto minimum = settings.min_memory_mb ? settings.min_memory_mb : current.default_min_memory_mb;
  const auto maximum = settings.max_memory_mb ? settings.max_memory_mb : current.default_max_memory_mb;
  if (auto effective = validate_memory(minimum, maximum); !effective) {
    return std::unexpected(ServiceError(std::move(effective.error())));
  }
  // Taken while the settings lock is still held, and only after all checks have passed, so a
  // refused change never reaches the library.
  auto library = instances_->lock();
  if (auto written = library->update_settings(id, std::move(settings)); !written) {
    return std::unexpected(ServiceError(std::move(written.error())));
  }
  return {};
}

// The game's own choice wins over the launcher's preference. An unknown id is no error: `own`
// stays empty and the preference is returned. The inner block ends the instances lock before the
// settings are locked.
AfterLaunch Settings::after_launch_for(std::string_view id) const {
  std::optional<AfterLaunch> own;
  {
    auto store = instances_->lock();
    if (const auto* record = store->get(id)) own = record->settings.launch.after_launch;
  }
  if (own) return *own;
  return settings_->lock()->settings().preferences.after_launch;
}

}  // namespace tervane_core::launcher_service
