// Settings: the settings operations the pages call. Every change of the launcher settings on
// behalf of the user goes through here, and so does a change that reaches beyond the settings
// document: resizing the shared connection budget, handing a new download source chain to the
// plug-in host, dropping translations, checking a game before it becomes the current one.
//
// Each operation takes the settings lock, calls the store's setter (which checks, saves and
// tells the context hub) and releases the lock; a store failure comes back as
// `ServiceError::Settings` and nothing else happens. Where the settings lock and the instance
// store's lock meet, the settings lock comes first (`update_instance_settings`); elsewhere one
// is released before the other is taken.
//
//   Settings settings(shared_settings, instances, network,
//                     {.invalidate_translations = [&] { translations.invalidate(); },
//                      .sources_changed = [&](auto chain) { plugins.set_sources(std::move(chain)); }});
//   settings.set_download_concurrency(4);   // the shared budget shrinks at once
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/mirror_presets.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::instances {
class Instances;
}

namespace tervane_core::launcher_service {

using settings::AfterLaunch;
using settings::DownloadSourcePreference;
using settings::LauncherSettings;
using settings::LaunchTuning;
using settings::MirrorPreset;
using settings::MirrorRule;
using settings::Preferences;
using settings::SharedSettings;

class Settings {
 public:
  // The services a settings change reaches besides the network; each is called with the
  // settings lock held, so they see the changes in the order they were saved.
  struct Reach {
    // Cancels running translations and empties the translation cache.
    std::function<void()> invalidate_translations;
    // Hands the plug-in host the download source chain of the settings just saved.
    std::function<void(tervane_transfer::SourceChain)> sources_changed;
  };

  Settings(std::shared_ptr<SharedSettings> settings, instances::Instances& instances, network::Network network,
           Reach reach = {});

  // A copy of the whole document.
  LauncherSettings settings() const;

  // Drops the translations when the translation switch changed.
  [[nodiscard]] Result<void> set_preferences(Preferences preferences);
  // Applies `edit` to the stored preferences and saves the result, all under the settings lock,
  // so a change to one part never writes back a stale copy of the others.
  [[nodiscard]] Result<void> edit_preferences(const std::function<void(Preferences&)>& edit);
  [[nodiscard]] Result<void> set_launch_defaults(const LaunchTuning& tuning);
  [[nodiscard]] Result<void> set_default_memory(std::optional<std::uint32_t> minimum_mb,
                                                std::optional<std::uint32_t> maximum_mb);
  // After a successful save the shared connection budget takes the new size at once.
  [[nodiscard]] Result<void> set_download_concurrency(std::optional<std::uint32_t> count);
  [[nodiscard]] Result<void> set_auto_update(bool on);
  [[nodiscard]] Result<void> set_auto_download_block_assets(bool on);
  [[nodiscard]] Result<void> set_auto_install_java(bool on);
  [[nodiscard]] Result<void> set_release_notes_seen(std::string_view version);
  [[nodiscard]] Result<void> accept_terms();

  // Each saves, then builds the source chain again and hands it to the plug-in host. A chain
  // that cannot be built is reported; the saved change stays saved.
  [[nodiscard]] Result<void> set_mirror_rules(std::vector<MirrorRule> rules);
  [[nodiscard]] Result<void> add_mirror_preset(MirrorPreset preset);
  [[nodiscard]] Result<void> set_download_source(DownloadSourcePreference source);

  // The stored current game when it still exists; the stored value is left for the
  // settlement to repair.
  std::optional<std::string> current_instance() const;
  // Makes an existing game the current one; `NoInstance` otherwise, settings untouched.
  [[nodiscard]] Result<void> set_current_instance(std::string_view id);

  // Checks the Java path and the memory values (the game's own pair, and the pair with the
  // launcher defaults where the game sets none), then writes the game's settings.
  [[nodiscard]] Result<void> update_instance_settings(std::string_view id, instances::InstanceSettings settings);

  // The game's after-launch override, else the after-launch preference.
  AfterLaunch after_launch_for(std::string_view id) const;

 private:
  // Runs `change` on the store under the lock; a store failure becomes `ServiceError::Settings`.
  template <class Change>
  [[nodiscard]] Result<void> change(Change&& change);
  // Saves through `save`, then rebuilds the chain and hands it on, all under one lock.
  template <class Save>
  [[nodiscard]] Result<void> change_sources(Save&& save);

  std::shared_ptr<SharedSettings> settings_;
  instances::Instances* instances_;
  network::Network network_;
  Reach reach_;
};

}  // namespace tervane_core::launcher_service
