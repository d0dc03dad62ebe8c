// SettingsStore: the single owner of `settings.json`.
//
// Every change follows one discipline: check the input, change a copy of the document, write
// the copy durably, and only when the write succeeded make it current and tell the context
// hub. A refused check or a failed write leaves the file and the document in memory exactly as
// they were. Changes with a no-op rule skip the write when nothing would change.
//
// The store has no lock of its own: the composition root wraps it in `SharedSettings`, and
// every reader and writer holds that lock for the whole operation (file write and hub
// notification included), so changes apply one after another.
//
//   auto store = SettingsStore::open(root, endpoints);
//   store->publish_to(hub);
//   auto shared = std::make_shared<SharedSettings>(std::move(*store));
//   { auto settings = shared->lock(); settings->select_account("Steve"); }
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/settings/settings_error.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_runtime/announcer.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::settings {

// What the context hub follows of a save from `before` to `now`.
context::SettingsChange context_change(const LauncherSettings& now, const LauncherSettings& before);

template <class T = void>
using SettingsResult = std::expected<T, SettingsError>;

inline constexpr std::uint32_t max_download_concurrency = 32;

class SettingsStore {
 public:
  // Reads `settings.json` under `root`: its defaults when missing; its defaults with the file
  // set aside when unreadable; `Storage` for a newer schema or a file that cannot be read or
  // moved aside. `endpoints` gives the addresses the mirror presets and the built-in
  // authentication server are recognised by.
  [[nodiscard]] static SettingsResult<SettingsStore> open(const storage::Layout& layout, Endpoints endpoints = {});
  [[nodiscard]] static SettingsResult<SettingsStore> open(const std::filesystem::path& root, Endpoints endpoints = {}) {
    return open(storage::Layout(root), std::move(endpoints));
  }

  // Every later successful save notifies `hub`; replaces any hub attached before.
  void publish_to(context::ContextHub hub);

  const LauncherSettings& settings() const noexcept { return current_; }
  const std::filesystem::path& path() const noexcept { return path_; }
  // Where an unreadable document was moved at opening, if it was.
  const std::optional<std::filesystem::path>& set_aside_path() const noexcept { return recovery_.moved_to; }
  bool set_aside() const noexcept { return recovery_.set_aside; }
  const Endpoints& endpoints() const noexcept { return endpoints_; }

  // The download source chain of the current settings: the official source alone for
  // official-only; otherwise the user's rules before or after the official source as the
  // order says, the fallback rules always last. A rule with an empty prefix fails the build.
  [[nodiscard]] SettingsResult<tervane_transfer::SourceChain> source_chain() const;

  // --- Changes; each saves unless its check fails or its no-op rule holds ---
  [[nodiscard]] SettingsResult<> set_memory(std::optional<std::uint32_t> minimum_mb,
                                            std::optional<std::uint32_t> maximum_mb);
  [[nodiscard]] SettingsResult<> set_plugin(std::string_view id, PluginState state);
  [[nodiscard]] SettingsResult<> accept_terms();
  [[nodiscard]] SettingsResult<> remove_account(std::string_view key);
  [[nodiscard]] SettingsResult<> select_account(std::string_view key);
  [[nodiscard]] SettingsResult<> set_java_roots(std::vector<std::filesystem::path> roots);
  [[nodiscard]] SettingsResult<> add_auth_server(AuthServerEntry server);
  [[nodiscard]] SettingsResult<> set_auto_update(bool on);
  [[nodiscard]] SettingsResult<> set_java_source(JavaSource source);
  [[nodiscard]] SettingsResult<> set_preferences(Preferences preferences);
  // Offline accounts only.
  [[nodiscard]] SettingsResult<> set_account_skin(std::string_view key, std::optional<SkinChoice> skin);
  [[nodiscard]] SettingsResult<> set_mirror_rules(std::vector<MirrorRule> rules);
  [[nodiscard]] SettingsResult<> set_disabled_java(std::vector<std::filesystem::path> paths);
  [[nodiscard]] SettingsResult<> set_needs_sign_in(std::string_view key, bool needs);
  // After a Microsoft sign-in; gives the account key.
  [[nodiscard]] SettingsResult<std::string> sign_in_microsoft(const accounts::ProfileId& id, std::string_view name);
  // Gives the keys of the third-party accounts removed with the server, in list order.
  [[nodiscard]] SettingsResult<std::vector<std::string>> remove_auth_server(std::string_view url);
  [[nodiscard]] SettingsResult<> add_offline_account(std::string_view name, std::optional<std::string_view> profile_id);
  [[nodiscard]] SettingsResult<> set_download_source(DownloadSourcePreference source);
  [[nodiscard]] SettingsResult<> set_launch_defaults(const LaunchTuning& tuning);
  // After a sign-in at an authentication server; gives the account key.
  [[nodiscard]] SettingsResult<std::string> sign_in_third_party(std::string_view server_url,
                                                                const accounts::ProfileId& id, std::string_view name,
                                                                std::string_view login);
  [[nodiscard]] SettingsResult<> set_current_instance(std::optional<std::string> id);
  [[nodiscard]] SettingsResult<> set_auto_install_java(bool on);
  [[nodiscard]] SettingsResult<> set_release_notes_seen(std::string_view version);
  [[nodiscard]] SettingsResult<> set_download_concurrency(std::optional<std::uint32_t> count);
  [[nodiscard]] SettingsResult<> set_auto_download_block_assets(bool on);

 private:
  SettingsStore(std::filesystem::path path, LauncherSettings current, storage::persist::Recovery recovery,
                Endpoints endpoints)
      : path_(std::move(path)),
        current_(std::move(current)),
        recovery_(std::move(recovery)),
        endpoints_(std::move(endpoints)) {}

  // Writes `next` and makes it current; on failure nothing changes.
  [[nodiscard]] SettingsResult<> save(LauncherSettings next);
  // Copies the document, lets `change` edit the copy and saves it.
  template <class Change>
  [[nodiscard]] SettingsResult<> change(Change&& edit) {
    LauncherSettings next = current_;
    edit(next);
    return save(std::move(next));
  }

  std::filesystem::path path_;
  LauncherSettings current_;
  storage::persist::Recovery recovery_;
  Endpoints endpoints_;
  std::optional<context::ContextHub> hub_;
  // Set by `SharedSettings`: saves are announced after the settings lock is released.
  tervane_runtime::Announcer* announcer_ = nullptr;

  friend class SharedSettings;
};

// The store behind its one lock, shared by every service that reads or changes settings.
class SharedSettings {
 public:
  class Guard {
   public:
    SettingsStore& operator*() const noexcept { return *store_; }
    SettingsStore* operator->() const noexcept { return store_; }

   private:
    friend class SharedSettings;
    Guard(std::mutex& mutex, SettingsStore& store, tervane_runtime::Announcer& announcer)
        : lock_(mutex), store_(&store), announcer_(&announcer) {}

   public:
    Guard(Guard&&) noexcept = default;
    Guard& operator=(Guard&&) = delete;
    // Releases the lock, then tells the context hub about the saves made under it.
    ~Guard() {
      if (lock_.owns_lock()) lock_.unlock();
      if (announcer_) announcer_->drain();
    }

   private:
    std::unique_lock<std::mutex> lock_;
    SettingsStore* store_;
    tervane_runtime::Announcer* announcer_;
  };

  explicit SharedSettings(SettingsStore store) : store_(std::move(store)) { store_.announcer_ = &announcer_; }
  SharedSettings(const SharedSettings&) = delete;
  SharedSettings& operator=(const SharedSettings&) = delete;

  // Waits for the lock; held until the guard goes.
  Guard lock() { return Guard(mutex_, store_, announcer_); }
  // A copy of the current document, taken under the lock.
  LauncherSettings snapshot() { return lock()->settings(); }

 private:
  tervane_runtime::Announcer announcer_;
  std::mutex mutex_;
  SettingsStore store_;
};

}  // namespace tervane_core::settings
