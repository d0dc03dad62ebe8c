// Layout: the one place that knows where each file and folder of the data folder lies.
//
// Every core service asks the layout for paths instead of joining names itself. Accessors only
// compute paths: they never touch the file system and never fail.
//
//   Layout layout(root);
//   layout.game("my-pack")         // <root>/profiles/my-pack/game
//   layout.natives("1.20.1")       // <root>/meta/natives/1.20.1
//
// Game ids, game versions and loader versions come from imported packs and other launchers,
// so an argument that names a game or a version must be one plain path component
// (`is_plain_component`); the layout stops the program on anything else, because a caller
// that reaches it with such a text has skipped the check it owes where records are made or
// read back (the instance store refuses such texts on creation and holds back stored
// records that carry them).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tervane_core::storage {

// True for a text that names exactly one entry inside a folder: not empty, not "." or "..",
// and without '/', '\\', NUL or any other control character.
bool is_plain_component(std::string_view text) noexcept;

// The folders a launch reads, in the order the launch context names them.
struct LaunchFolders {
  std::filesystem::path libraries;
  std::filesystem::path versions;
  std::filesystem::path assets;
  std::filesystem::path natives;
  std::filesystem::path game;
};

class Layout {
 public:
  explicit Layout(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const noexcept { return root_; }

  // Top-level files.
  std::filesystem::path database() const;         // launcher.db
  std::filesystem::path settings() const;         // settings.json
  std::filesystem::path activity_log() const;     // activity.jsonl
  std::filesystem::path library_index() const;    // library.json (older index, imported once)
  std::filesystem::path replace_schemes() const;  // schematic-replace.json
  std::filesystem::path skin_server_key() const;  // skin-server.pem

  // Logs and locks.
  std::filesystem::path logs() const;                  // logs
  std::filesystem::path launcher_log() const;          // logs/launcher.log
  std::filesystem::path earlier_launcher_log() const;  // logs/launcher.1.log
  std::filesystem::path locks() const;                 // locks
  std::filesystem::path writer_lock() const;           // locks/writer.lock

  // Shared downloads and installed files.
  std::filesystem::path partial_downloads() const;                     // partial-downloads
  std::filesystem::path downloads() const;                             // downloads
  std::filesystem::path updates() const;                               // updates
  std::filesystem::path runtimes() const;                              // runtimes
  std::filesystem::path injector() const;                              // injector
  std::filesystem::path themes() const;                                // themes
  std::filesystem::path meta() const;                                  // meta
  std::filesystem::path versions() const;                              // meta/versions
  std::filesystem::path libraries() const;                             // meta/libraries
  std::filesystem::path assets() const;                                // meta/assets
  std::filesystem::path natives(std::string_view version_name) const;  // meta/natives/<name>

  // Caches.
  std::filesystem::path cache() const;              // cache
  std::filesystem::path content_cache() const;      // cache/content.sqlite
  std::filesystem::path translation_cache() const;  // cache/translations.sqlite
  std::filesystem::path skin_textures() const;      // cache/skin-textures
  std::filesystem::path model_cache() const;        // cache/block-assets
  std::filesystem::path map_cache() const;          // cache/world-map/seed

  // Skins.
  std::filesystem::path skins() const;               // skins
  std::filesystem::path skin_library_index() const;  // skins/library.json

  // Games.
  std::filesystem::path profiles() const;                              // profiles
  std::filesystem::path profile(std::string_view id) const;            // profiles/<id>
  std::filesystem::path game(std::string_view id) const;               // profiles/<id>/game
  std::filesystem::path history(std::string_view id) const;            // .../history.jsonl
  std::filesystem::path pending_downloads(std::string_view id) const;  // .../pending-downloads.json
  std::filesystem::path snapshots(std::string_view id) const;          // .../snapshots
  std::filesystem::path thumbnails(std::string_view id) const;         // .../thumbnails
  std::filesystem::path map_tiles(std::string_view id) const;          // .../map-cache
  std::filesystem::path schematic_ops(std::string_view id) const;      // .../schematic-ops
  std::filesystem::path schematic_order(std::string_view id) const;    // .../schematic-order.json
  std::filesystem::path schematic_packs(std::string_view id) const;    // .../schematic-packs.json
  std::filesystem::path schematic_sources(std::string_view id) const;  // .../schematic-sources.json

  // Interrupted-work state.
  std::filesystem::path state() const;       // state
  std::filesystem::path operations() const;  // state/operations
  std::filesystem::path sessions() const;    // state/sessions
  // state/operations/<kind>-<id>: where a new game is built before it is published
  // (kinds "copy" and "import").
  std::filesystem::path staging(std::string_view kind, std::string_view id) const;
  // state/operations/delete-<id>-<created>: a deletion's journal and held copy.
  std::filesystem::path deletion(std::string_view id, std::uint64_t created) const;
  // In the names of `profile`, `staging` and `deletion` an id too long for the file-name
  // limit stands shortened, followed by '~' and a hash of the whole id; the records and
  // journals keep the whole id.

  // The natives folder name of a launch: the game version for a game without a loader
  // (`loader_word` empty) or without a loader version, else "<loader>-loader-<loader
  // version>-<game version>" with the loader's word ("fabric", "forge", "neoforge", "quilt").
  static std::string natives_name(std::string_view game_version, std::string_view loader_word,
                                  std::optional<std::string_view> loader_version);

  // The five folders of a game's launch.
  LaunchFolders launch_folders(std::string_view id, std::string_view game_version, std::string_view loader_word,
                               std::optional<std::string_view> loader_version) const;

 private:
  std::filesystem::path root_;
};

}  // namespace tervane_core::storage
