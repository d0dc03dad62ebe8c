// Backups: a whole game in one zip file that the user keeps where they like, and its restore
// into the folder of a new game.
//
// The file holds "tervane-backup.json" (the manifest, pretty JSON), the folder entry "game/"
// and the game folder under "game/" (folders as entries of their own, "logs" and
// "crash-reports" left out), every entry Deflate level 6 or stored, in ZIP64 form, dated
// 1980-01-01 00:00:00.
//
//   BackupMeta meta{.name = record.name, .game_version = record.game_version, ...};
//   auto size = backup::write(layout.game(id), meta, "/home/me/pack.zip", token);
//   auto read = backup::read_meta(file);                       // before a restore
//   auto files = backup::restore(file, staged.game_dir(), token);
//   auto settings = backup::imported_settings(read->settings); // what the new game may keep
//
// Every function blocks; the token is read between entries, never inside one file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_json/record.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::instances {
class Instances;
}

namespace tervane_core::instances::backup {

class BackupError {
 public:
  enum class Kind : std::uint8_t {
    Io,          // "backup failed: {}"
    Archive,     // "backup archive error: {}"
    NotABackup,  // "this is not a backup this launcher can read"
    TooLarge,    // "the backup is too large"
    Cancelled,   // "the backup was cancelled"
  };

  static BackupError io(std::string text, std::error_code code = {});
  static BackupError archive(std::string text);
  static BackupError not_a_backup() { return BackupError(Kind::NotABackup, {}); }
  static BackupError too_large() { return BackupError(Kind::TooLarge, {}); }
  static BackupError cancelled() { return BackupError(Kind::Cancelled, {}); }

  Kind kind() const noexcept { return kind_; }
  std::error_code code() const noexcept { return code_; }
  std::string message() const;

 private:
  BackupError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
  std::error_code code_{};
};

// "tervane-backup.json".
struct BackupMeta {
  std::uint32_t format = 1;
  std::string name{};
  std::string game_version{};
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version{};
  std::uint64_t created = 0;
  InstanceSettings settings{};

  bool operator==(const BackupMeta&) const = default;
};
tervane_json::Record<BackupMeta> json_record(tervane_json::Tag<BackupMeta>);

inline constexpr std::string_view manifest_name = "tervane-backup.json";
inline constexpr std::size_t manifest_limit = 1'048'576;
// Declared uncompressed content a restore accepts: 64 GiB.
inline constexpr std::uint64_t restore_limit = 68'719'476'736ull;

// Writes the backup through a uniquely named temporary beside `destination` and renames it over
// `destination`; returns the finished file's size. A game folder that does not exist
// gives a backup without game files; one that cannot be read is an error.
std::expected<std::uint64_t, BackupError> write(const std::filesystem::path& game, const BackupMeta& meta,
                                                const std::filesystem::path& destination,
                                                const tervane_transfer::CancellationToken& token);

// The manifest of a backup file: format 1 with a name that is not blank.
std::expected<BackupMeta, BackupError> read_meta(const std::filesystem::path& file);

// Writes the entries under "game/" into `destination` (created when missing); returns the
// number of files written. Unsafe entry names are skipped; on failure what was written stays
// for the caller to discard.
std::expected<std::uint64_t, BackupError> restore(const std::filesystem::path& file,
                                                  const std::filesystem::path& destination,
                                                  const tervane_transfer::CancellationToken& token);

// The settings a game restored from a backup keeps. A backup may come from someone else, so
// nothing that runs a program at the next launch comes along: the Java path, JVM arguments,
// environment and the pre-launch, wrapper and post-exit commands are dropped; memory, window
// and game settings stay. `dropped` names what was set and left out, for the user to see.
struct ImportedSettings {
  InstanceSettings settings{};
  std::vector<std::string> dropped{};
};
ImportedSettings imported_settings(const InstanceSettings& settings);

struct RestoredGame {
  InstanceRecord record{};
  std::uint64_t files = 0;
  // Settings of the backup left out of the new game (see `imported_settings`), for the page
  // to tell the user.
  std::vector<std::string> dropped_settings{};
};

// Makes a new game of a backup: a name no other game has (" (2)", " (3)", ... added), a staged
// folder filled by `restore`, the record from the manifest with `imported_settings`, then the
// folder published. The store lock is held only around the store steps. On failure nothing is
// left: the staged folder is discarded and a record already made is removed.
std::expected<RestoredGame, BackupError> restore_as_new_game(Instances& instances, const std::filesystem::path& file,
                                                             const tervane_transfer::CancellationToken& token,
                                                             std::uint64_t now);

}  // namespace tervane_core::instances::backup
