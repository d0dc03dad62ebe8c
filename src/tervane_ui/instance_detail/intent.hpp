// `InstanceIntent`: the one message a game's page sends to its host. Every action on the page
// that needs more than a redraw becomes one value: a section load, a settings save, a write to
// the game, a file panel, a log read, a plug-in tab request or a start. The shell takes a few
// kinds itself and hands the rest to the game controller, which picks the handler by the kind's
// index, so the kinds keep their order (checked below).
//
//   host(InstanceIntent(intent::LoadSection{.section = Section::History}), window);
//   intent.index() == intent_index<intent::Stop>      // 53
//
// Values: a key or menu entry keeps one intent and sends a copy on every click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/game_settings/records.hpp"
#include "tervane_core/game_settings/value.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/modpack/pack_export.hpp"
#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/world_explorer/handoff.hpp"

namespace tervane_ui::instance_detail {

// One lazily loaded part of the page; 0 to 3 are the content kinds (modpack, mod, resource
// pack, shader), numbered as the core numbers them.
enum class Section : std::uint8_t {
  Modpacks = 0,
  Mods = 1,
  ResourcePacks = 2,
  Shaders = 3,
  Worlds = 4,
  Servers = 5,
  Screenshots = 6,
  Snapshots = 7,
  History = 8,
  Problems = 9,
  Logs = 10,
  Files = 11,
  Size = 12,
  Options = 13,
  Java = 14,
};
inline constexpr std::size_t section_count = 15;

constexpr bool is_content(Section section) { return static_cast<std::uint8_t>(section) <= 3; }
// The content section of a kind byte; kinds above 3 count as shaders.
constexpr Section content_section(std::uint8_t kind) { return static_cast<Section>(kind > 3 ? 3 : kind); }

// One installed project chosen for update.
struct ContentUpdateItem {
  std::string file;     // the installed file's name on disk
  std::string source;   // the content source it was recognised through
  std::string project;
  std::string version;  // the version to update to
  bool operator==(const ContentUpdateItem&) const = default;
};

// What the map view hands a window of its own when it pops out.
using MapHandoff = world_explorer::MapHandoff;

using ProblemAction = live::ProblemAction;

namespace intent {

namespace core = tervane_core;
using ContentKind = std::uint8_t;  // ProjectKind number: modpack 0, mod 1, resource pack 2, shader 3
using ServerEntry = core::worlds::multiplayer::ServerEntry;
using GameLogSource = core::diagnostics::reports::GameLogSource;

struct Play {};
struct ChoosePreset {};
struct EditOption { std::string key; };
struct WriteOption {
  core::game_settings::GameSettingsView view;
  std::string key;
  std::optional<core::game_settings::GameSettingValue> value;
};
struct ResolveOptions {
  core::game_settings::GameSettingsView view;
  std::vector<std::string> keys;
  core::game_settings::SettingResolution resolution{};
};
struct RecoverOptions {};
struct Rename { std::string name; };
struct SaveMemory { core::instances::InstanceSettings settings; };
struct SaveSettings { core::instances::InstanceSettings settings; };
struct LoadInstance {};
struct LoadSection { Section section = Section::Mods; };
struct LoadContent { Section section = Section::Mods; };
struct SetContentEnabled {
  std::vector<std::string> files;
  bool enable = false;
  ContentKind kind = 1;
};
struct DeleteContent {
  std::vector<std::string> files;
  ContentKind kind = 1;
};
struct CopyWorld { std::string world; };
struct BackupWorld { std::string world; };
struct ExportWorld { std::string world; };
struct ExportWorldTo {
  std::string world;
  std::filesystem::path path;
};
struct ImportWorld {};
struct OpenExport {};
struct ExportPack { core::instances::modpack::pack_export::ExportSpec spec; };
struct ExportPackTo {
  core::instances::modpack::pack_export::ExportSpec spec;
  std::filesystem::path path;
};
struct ImportWorldFrom { std::filesystem::path path; };
struct PlayWorld { std::string world; };
struct DeleteWorld { std::string world; };
struct SaveServer {
  std::optional<std::uint64_t> at;
  ServerEntry entry;
  std::optional<ServerEntry> before;
};
struct DeleteServer {
  ServerEntry entry;
  std::uint64_t at = 0;
};
struct MoveServer {
  ServerEntry entry;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};
struct PingServer { std::string address; };
struct JoinServer { std::string address; };
struct MakeThumbnail { std::string file; };
struct CopyScreenshot { std::string file; };
struct DeleteScreenshot { std::string file; };
struct PluginTabs {};
struct PluginView { std::string tab; };
struct PluginAction {
  std::string tab;
  std::string action;
  bool operator==(const PluginAction&) const = default;
};
struct PluginModel {
  std::string tab;
  std::string model;
  std::uint64_t serial = 0;
  bool operator==(const PluginModel&) const = default;
};
struct PluginMap { std::uint64_t serial = 0; };
struct PluginStudio {
  std::string plugin;
  std::string folder;
  std::uint64_t serial = 0;
  bool operator==(const PluginStudio&) const = default;
};
struct PopOutMap { MapHandoff handoff; };
struct OpenStudioWindow {
  std::string plugin;
  std::string folder;
  std::optional<std::string> select;
};
struct OpenCrash { std::string file; };
struct ReadLog { GameLogSource source; };
struct AnalyzeLog {
  std::string text;
  std::uint64_t serial = 0;
  bool crash = false;
};
struct ExportLogs {
  GameLogSource source;
  std::string text;
};
struct OpenFolder { std::string folder; };
struct OpenAccounts {};
struct OpenCopy {};
struct AskDeleteGame {};
struct RunProblem { ProblemAction action; };
struct BackupGame {};
struct BackupGameTo { std::filesystem::path path; };
struct MakeCurrent {};
struct Stop {};
struct ExportLog { std::optional<std::string> name; };
struct Reveal { std::string path; };  // relative to the game folder; empty: the folder itself
struct CreateSnapshotNow {};
struct CreateSnapshot {
  std::string note;
  std::optional<std::string> world;
};
struct RestoreSnapshot { std::string snapshot; };
struct DeleteSnapshot { std::string snapshot; };
struct InstallFiles {};
struct InstallJava { std::optional<std::uint32_t> major; };
struct RepairFiles {};
struct MakeGameFolder {};
struct OpenRuntimeChange {};
struct ChangeRuntime {
  std::string game_version;
  std::optional<std::string> loader_version;
  core::instances::Loader loader = core::instances::Loader::Vanilla;
};
struct CopyGame {
  std::string name;
  bool include_worlds = false;
};
struct DeleteGame {};
struct SwitchVersion {
  std::string file;
  std::string source;
  std::string project;
  std::string version;
  ContentKind kind = 1;
};
struct UpdateContent {
  std::vector<ContentUpdateItem> items;
  ContentKind kind = 1;
};
struct ChooseContentFiles { ContentKind kind = 1; };
struct LoadVersions {
  std::string source;
  std::string project;
};
struct LoadChangelog {
  std::string source;
  std::string project;
  std::string version;
};
struct RevealContent {
  std::string file;
  ContentKind kind = 1;
};
struct OpenProject {
  std::string source;
  std::string project;
  ContentKind kind = 1;
};
struct PickPendingFiles {};
struct AddPendingFiles { std::vector<std::filesystem::path> paths; };
struct BrowseContent { ContentKind kind = 1; };
struct AddContentFiles {
  std::vector<std::filesystem::path> paths;
  ContentKind kind = 1;
};
// The screenshot viewer's picture, decoded off the UI thread within the thumbnails' limits.
struct LoadScreenshot { std::string file; };

using Variant = std::variant<
    Play, ChoosePreset, EditOption, WriteOption, ResolveOptions, RecoverOptions, Rename, SaveMemory, SaveSettings,
    LoadInstance, LoadSection, LoadContent, SetContentEnabled, DeleteContent, CopyWorld, BackupWorld, ExportWorld,
    ExportWorldTo, ImportWorld, OpenExport, ExportPack, ExportPackTo, ImportWorldFrom, PlayWorld, DeleteWorld,
    SaveServer, DeleteServer, MoveServer, PingServer, JoinServer, MakeThumbnail, CopyScreenshot, DeleteScreenshot,
    PluginTabs, PluginView, PluginAction, PluginModel, PluginMap, PluginStudio, PopOutMap, OpenStudioWindow,
    OpenCrash, ReadLog, AnalyzeLog, ExportLogs, OpenFolder, OpenAccounts, OpenCopy, AskDeleteGame, RunProblem,
    BackupGame, BackupGameTo, MakeCurrent, Stop, ExportLog, Reveal, CreateSnapshotNow, CreateSnapshot,
    RestoreSnapshot, DeleteSnapshot, InstallFiles, InstallJava, RepairFiles, MakeGameFolder, OpenRuntimeChange,
    ChangeRuntime, CopyGame, DeleteGame, SwitchVersion, UpdateContent, ChooseContentFiles, LoadVersions,
    LoadChangelog, RevealContent, OpenProject, PickPendingFiles, AddPendingFiles, BrowseContent, AddContentFiles,
    LoadScreenshot>;

}  // namespace intent

// A named type (not an alias) so that headers can declare it without including this one.
// Copying, moving and ending one are compiled once, in intent.cpp: over eighty kinds they would
// otherwise be a large part of the compile of every file that passes intents on.
struct InstanceIntent : intent::Variant {
  using intent::Variant::Variant;
  InstanceIntent() = default;
  InstanceIntent(const InstanceIntent& other);
  InstanceIntent(InstanceIntent&& other) noexcept;
  InstanceIntent& operator=(const InstanceIntent& other);
  InstanceIntent& operator=(InstanceIntent&& other) noexcept;
  ~InstanceIntent();
};

namespace detail {
template <class T, class V>
struct IndexIn;
template <class T, class... Ts>
struct IndexIn<T, std::variant<Ts...>> {
  static constexpr std::size_t value = [] {
    constexpr bool same[] = {std::is_same_v<T, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i) {
      if (same[i]) return i;
    }
    return sizeof...(Ts);
  }();
};
}  // namespace detail

// The kind number of a payload type.
template <class T>
inline constexpr std::size_t intent_index = detail::IndexIn<T, intent::Variant>::value;

// The shell and the dispatch pick handlers by these numbers and by runs of them.
static_assert(std::variant_size_v<intent::Variant> == 80);
static_assert(intent_index<intent::Play> == 0);
static_assert(intent_index<intent::Rename> == 6 && intent_index<intent::SaveSettings> == 8);
static_assert(intent_index<intent::LoadInstance> == 9 && intent_index<intent::LoadContent> == 11);
static_assert(intent_index<intent::SetContentEnabled> == 12);
static_assert(intent_index<intent::OpenExport> == 19);
static_assert(intent_index<intent::PluginTabs> == 33 && intent_index<intent::OpenStudioWindow> == 40);
static_assert(intent_index<intent::OpenAccounts> == 46 && intent_index<intent::RunProblem> == 49);
static_assert(intent_index<intent::MakeCurrent> == 52 && intent_index<intent::Stop> == 53);
static_assert(intent_index<intent::Reveal> == 55);
static_assert(intent_index<intent::ChangeRuntime> == 65 && intent_index<intent::DeleteGame> == 67);
static_assert(intent_index<intent::RevealContent> == 73);
static_assert(intent_index<intent::AddContentFiles> == 78);
static_assert(intent_index<intent::PlayWorld> == 23 && intent_index<intent::JoinServer> == 29);
static_assert(intent_index<intent::LoadScreenshot> == 79);

}  // namespace tervane_ui::instance_detail
