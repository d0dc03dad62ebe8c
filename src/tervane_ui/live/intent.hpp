// `LiveIntent`: the one request type of the live pages (home, library cards, activity, accounts
// and settings). A page builds one and hands it to the shell's live callback; the router sends
// each kind to the one place that owns it. The index of a kind is what the router, the settings
// controller and every sender agree on, so the kinds keep their order (checked below).
//
//   live(LiveIntent(intent::ToggleFavorite{.game = id}), window);
//   intent.index() == kind_of<intent::CopyText>      // 38
//
// Values: a key or menu entry keeps one intent and sends a copy on every click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <type_traits>
#include <utility>
#include <vector>

#include "tervane_core/activity/retry_action.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/settings/mirror_presets.hpp"
#include "tervane_core/settings/preferences.hpp"
#include "tervane_core/settings/tuning.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_ui/game_settings/preset_intent.hpp"

namespace tervane_ui::live {

// A request of the game-options presets view, and a game problem's fixing action.
using game_settings::preset_intent::PresetIntent;
struct ProblemAction {
  std::uint8_t kind = 0;
  std::optional<std::uint32_t> java_major{};
  std::uint8_t group{};  // the settings group an adjustment opens
  bool operator==(const ProblemAction&) const = default;
};

namespace intent {

struct Preset {
  PresetIntent request;
};
struct OpenNewGame {};
struct ImportPack {};
struct ToggleFavorite {
  std::string game;
};
struct OpenGame {
  std::string game;
};
struct Play {
  std::string game;
};
struct PlayAt {
  tervane_core::settings::QuickPlay target;
  std::string game;
};
struct ClearTranslations {};
struct CancelTask {
  std::uint64_t task = 0;
};
struct PauseTask {
  std::uint64_t task = 0;
};
struct ResumeTask {
  std::uint64_t task = 0;
};
struct ClearFinished {};
struct RetryTask {
  tervane_core::activity::RetryAction action;
};
struct NewCollection {};
struct RenameCollection {
  std::string collection;
};
struct DeleteCollection {
  std::string collection;
};
struct ChooseCollections {
  std::string game;
};
struct ExportGame {
  std::string game;
};
struct CopyGame {
  std::string game;
};
struct DeleteGame {
  std::string game;
};
struct RevealGame {
  std::string game;
};
struct CheckReclaimable {};
struct Reclaim {};
struct ImportGame {};
struct RestoreBackup {};
struct OpenGamesFolder {};
struct InstallJava {
  std::uint32_t major = 0;
  tervane_core::settings::JavaSource source = tervane_core::settings::JavaSource::Mojang;
};
struct OpenProblem {
  std::string game;
  ProblemAction action;
};
struct ImportFiles {
  std::vector<std::filesystem::path> paths;
};
struct MakeCurrent {
  std::string game;
};
struct AddOfflineAccount {};
struct SignInMicrosoft {};
struct SignInThirdParty {};
struct ManageServers {};
struct OpenSkinSite {
  std::string account;
};
struct RefreshAccount {
  std::string account;
};
struct ChooseAccount {
  std::string account;
};
struct RemoveAccount {
  std::string account;
};
struct CopyText {
  std::string text;
  std::string toast;
};
struct ReloadSettings {};
struct CheckForUpdates {};
struct SetAutoUpdate {
  bool on = false;
};
struct ApplyUpdate {};
struct SetPluginEnabled {
  std::string plugin;
  bool enabled = false;
};
struct SetPluginValue {
  std::string plugin;
  std::string key;
  tervane_plugin_api::plugin::SettingValue value;
};
struct ResetPlugin {
  std::string plugin;
};
struct EditPluginSetting {
  std::string plugin;
  std::string key;
};
struct SavePreferences {
  tervane_core::settings::Preferences preferences;
};
struct ReloadThemes {};
struct SetWallpaper {
  std::filesystem::path picture;
};
struct SetLaunchDefaults {
  tervane_core::settings::LaunchTuning tuning;
};
struct SetMemory {
  std::optional<std::uint32_t> minimum_mb;
  std::optional<std::uint32_t> maximum_mb;
};
struct SetDownloadConcurrency {
  std::optional<std::uint32_t> count;
};
struct AddMirrorPreset {
  tervane_core::settings::MirrorPreset preset = tervane_core::settings::MirrorPreset::Game;
};
struct SetMirrorRules {
  std::vector<tervane_core::settings::MirrorRule> rules;
};
struct SetDownloadSource {
  tervane_core::settings::DownloadSourcePreference source = tervane_core::settings::DownloadSourcePreference::OfficialFirst;
};
struct SetJavaRoots {
  std::vector<std::filesystem::path> roots;
};
struct SetJavaDisabled {
  std::filesystem::path java;
  bool disabled = false;
};
struct AddJava {};
struct RemoveJava {
  std::filesystem::path java;
};
struct SetJavaSource {
  tervane_core::settings::JavaSource source = tervane_core::settings::JavaSource::Mojang;
};
struct SetAutoInstallJava {
  bool on = false;
};
struct SetAutoDownloadBlockAssets {
  bool on = false;
};
struct RevealPath {
  std::filesystem::path path;
};
struct ClearCache {};
struct ClearMapCache {};
struct ExportDiagnostics {};
struct Refresh {};

}  // namespace intent

using LiveIntentValue = std::variant<
    intent::Preset,
    intent::OpenNewGame,
    intent::ImportPack,
    intent::ToggleFavorite,
    intent::OpenGame,
    intent::Play,
    intent::PlayAt,
    intent::ClearTranslations,
    intent::CancelTask,
    intent::PauseTask,
    intent::ResumeTask,
    intent::ClearFinished,
    intent::RetryTask,
    intent::NewCollection,
    intent::RenameCollection,
    intent::DeleteCollection,
    intent::ChooseCollections,
    intent::ExportGame,
    intent::CopyGame,
    intent::DeleteGame,
    intent::RevealGame,
    intent::CheckReclaimable,
    intent::Reclaim,
    intent::ImportGame,
    intent::RestoreBackup,
    intent::OpenGamesFolder,
    intent::InstallJava,
    intent::OpenProblem,
    intent::ImportFiles,
    intent::MakeCurrent,
    intent::AddOfflineAccount,
    intent::SignInMicrosoft,
    intent::SignInThirdParty,
    intent::ManageServers,
    intent::OpenSkinSite,
    intent::RefreshAccount,
    intent::ChooseAccount,
    intent::RemoveAccount,
    intent::CopyText,
    intent::ReloadSettings,
    intent::CheckForUpdates,
    intent::SetAutoUpdate,
    intent::ApplyUpdate,
    intent::SetPluginEnabled,
    intent::SetPluginValue,
    intent::ResetPlugin,
    intent::EditPluginSetting,
    intent::SavePreferences,
    intent::ReloadThemes,
    intent::SetWallpaper,
    intent::SetLaunchDefaults,
    intent::SetMemory,
    intent::SetDownloadConcurrency,
    intent::AddMirrorPreset,
    intent::SetMirrorRules,
    intent::SetDownloadSource,
    intent::SetJavaRoots,
    intent::SetJavaDisabled,
    intent::AddJava,
    intent::RemoveJava,
    intent::SetJavaSource,
    intent::SetAutoInstallJava,
    intent::SetAutoDownloadBlockAssets,
    intent::RevealPath,
    intent::ClearCache,
    intent::ClearMapCache,
    intent::ExportDiagnostics,
    intent::Refresh>;

// A struct rather than an alias so that headers can declare it without including this one.
// Copying, moving and ending one are compiled once, in intent.cpp: over many kinds they would
// otherwise be a large part of the compile of every file that passes intents on.
struct LiveIntent : LiveIntentValue {
  using LiveIntentValue::LiveIntentValue;
  LiveIntent() = default;
  LiveIntent(const LiveIntent& other);
  LiveIntent(LiveIntent&& other) noexcept;
  LiveIntent& operator=(const LiveIntent& other);
  LiveIntent& operator=(LiveIntent&& other) noexcept;
  ~LiveIntent();
};

inline constexpr std::size_t live_intent_kinds = std::variant_size_v<LiveIntentValue>;

// The index of a kind, as `LiveIntent::index()` gives it.
template <class Kind>
inline constexpr std::size_t kind_of = [] {
  std::size_t found = live_intent_kinds;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((std::is_same_v<Kind, std::variant_alternative_t<I, LiveIntentValue>> ? (found = I, true) : false) || ...);
  }(std::make_index_sequence<live_intent_kinds>{});
  return found;
}();

static_assert(live_intent_kinds == 68);
static_assert(kind_of<intent::Preset> == 0);
static_assert(kind_of<intent::OpenNewGame> == 1);
static_assert(kind_of<intent::ImportPack> == 2);
static_assert(kind_of<intent::ToggleFavorite> == 3);
static_assert(kind_of<intent::OpenGame> == 4);
static_assert(kind_of<intent::Play> == 5);
static_assert(kind_of<intent::PlayAt> == 6);
static_assert(kind_of<intent::ClearTranslations> == 7);
static_assert(kind_of<intent::CancelTask> == 8);
static_assert(kind_of<intent::PauseTask> == 9);
static_assert(kind_of<intent::ResumeTask> == 10);
static_assert(kind_of<intent::ClearFinished> == 11);
static_assert(kind_of<intent::RetryTask> == 12);
static_assert(kind_of<intent::NewCollection> == 13);
static_assert(kind_of<intent::RenameCollection> == 14);
static_assert(kind_of<intent::DeleteCollection> == 15);
static_assert(kind_of<intent::ChooseCollections> == 16);
static_assert(kind_of<intent::ExportGame> == 17);
static_assert(kind_of<intent::CopyGame> == 18);
static_assert(kind_of<intent::DeleteGame> == 19);
static_assert(kind_of<intent::RevealGame> == 20);
static_assert(kind_of<intent::CheckReclaimable> == 21);
static_assert(kind_of<intent::Reclaim> == 22);
static_assert(kind_of<intent::ImportGame> == 23);
static_assert(kind_of<intent::RestoreBackup> == 24);
static_assert(kind_of<intent::OpenGamesFolder> == 25);
static_assert(kind_of<intent::InstallJava> == 26);
static_assert(kind_of<intent::OpenProblem> == 27);
static_assert(kind_of<intent::ImportFiles> == 28);
static_assert(kind_of<intent::MakeCurrent> == 29);
static_assert(kind_of<intent::AddOfflineAccount> == 30);
static_assert(kind_of<intent::SignInMicrosoft> == 31);
static_assert(kind_of<intent::SignInThirdParty> == 32);
static_assert(kind_of<intent::ManageServers> == 33);
static_assert(kind_of<intent::OpenSkinSite> == 34);
static_assert(kind_of<intent::RefreshAccount> == 35);
static_assert(kind_of<intent::ChooseAccount> == 36);
static_assert(kind_of<intent::RemoveAccount> == 37);
static_assert(kind_of<intent::CopyText> == 38);
static_assert(kind_of<intent::ReloadSettings> == 39);
static_assert(kind_of<intent::CheckForUpdates> == 40);
static_assert(kind_of<intent::SetAutoUpdate> == 41);
static_assert(kind_of<intent::ApplyUpdate> == 42);
static_assert(kind_of<intent::SetPluginEnabled> == 43);
static_assert(kind_of<intent::SetPluginValue> == 44);
static_assert(kind_of<intent::ResetPlugin> == 45);
static_assert(kind_of<intent::EditPluginSetting> == 46);
static_assert(kind_of<intent::SavePreferences> == 47);
static_assert(kind_of<intent::ReloadThemes> == 48);
static_assert(kind_of<intent::SetWallpaper> == 49);
static_assert(kind_of<intent::SetLaunchDefaults> == 50);
static_assert(kind_of<intent::SetMemory> == 51);
static_assert(kind_of<intent::SetDownloadConcurrency> == 52);
static_assert(kind_of<intent::AddMirrorPreset> == 53);
static_assert(kind_of<intent::SetMirrorRules> == 54);
static_assert(kind_of<intent::SetDownloadSource> == 55);
static_assert(kind_of<intent::SetJavaRoots> == 56);
static_assert(kind_of<intent::SetJavaDisabled> == 57);
static_assert(kind_of<intent::AddJava> == 58);
static_assert(kind_of<intent::RemoveJava> == 59);
static_assert(kind_of<intent::SetJavaSource> == 60);
static_assert(kind_of<intent::SetAutoInstallJava> == 61);
static_assert(kind_of<intent::SetAutoDownloadBlockAssets> == 62);
static_assert(kind_of<intent::RevealPath> == 63);
static_assert(kind_of<intent::ClearCache> == 64);
static_assert(kind_of<intent::ClearMapCache> == 65);
static_assert(kind_of<intent::ExportDiagnostics> == 66);
static_assert(kind_of<intent::Refresh> == 67);

}  // namespace tervane_ui::live
