// The launcher database `launcher.db`: games, collections, game-options presets and bindings,
// and world-map data. `database::open` opens the file and brings its schema up to the current
// version before anyone reads it.
//
// The schema version is SQLite's `user_version`. Version 0 is a database no instance-store
// save has written yet; `open` leaves it at 0 and the instance store raises it on its first
// save. A database above `current_version` is refused before anything is written.
//
//   auto opened = database::open_or_replace(layout.database());
//   if (!opened) ...                      // newer, busy, I/O, full disk: the file stays put
//   opened->set_aside                     // where a damaged file was moved, if it was
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/storage/sqlite.hpp"

namespace tervane_core::storage::database {

inline constexpr std::uint32_t current_version = 6;

class DatabaseError {
 public:
  enum class Kind : std::uint8_t { Sqlite, Newer, SetAside };

  static DatabaseError sqlite(SqliteError error) { return DatabaseError(std::move(error)); }
  static DatabaseError newer(std::uint32_t version) { return DatabaseError(version); }
  // A damaged database could not be moved out of the way.
  static DatabaseError set_aside(std::error_code error);

  Kind kind() const noexcept { return static_cast<Kind>(payload_.index()); }
  // Present for `Sqlite`.
  const SqliteError* sqlite_error() const noexcept { return std::get_if<SqliteError>(&payload_); }
  // The version found, for `Newer`.
  std::uint32_t newer_version() const noexcept;

  std::string message() const;

 private:
  struct SetAsideFailure {
    std::error_code error;
  };
  explicit DatabaseError(SqliteError error) : payload_(std::move(error)) {}
  explicit DatabaseError(std::uint32_t version) : payload_(version) {}
  explicit DatabaseError(SetAsideFailure failure) : payload_(failure) {}

  std::variant<SqliteError, std::uint32_t, SetAsideFailure> payload_;
};

// Where the migration to version 6 keeps preset rows whose settings are not JSON, text
// unchanged, so that one damaged row does not stop every start.
inline constexpr std::string_view broken_presets_table = "game_settings_presets_broken";

struct SetAsidePreset {
  std::int64_t id = 0;
  std::string name;
  bool operator==(const SetAsidePreset&) const = default;
};

// Opens the file (created when missing) and migrates it to `current_version`. Any failure
// closes the connection; steps already done stay done and the next open resumes the rest.
// `busy_timeout` is how long the open waits for another connection's lock.
[[nodiscard]] std::expected<Database, DatabaseError> open(
    const std::filesystem::path& file, std::chrono::milliseconds busy_timeout = Database::Options{}.busy_timeout);

struct Opened {
  Database database;
  // Where the damaged file was moved, when it was.
  std::optional<std::filesystem::path> set_aside;
  // The preset rows this migration moved to `broken_presets_table`.
  std::vector<SetAsidePreset> presets_set_aside;
};

// `open`, also telling which preset rows the migration set aside.
std::expected<Opened, DatabaseError> open_migrated(
    const std::filesystem::path& file, std::chrono::milliseconds busy_timeout = Database::Options{}.busy_timeout);

// `open`, and when SQLite says the existing file is not a database or is corrupt (and only
// then), moves it to the first free ".broken" name and opens a new, empty database in its
// place. Every other failure is returned with the file left where it is.
[[nodiscard]] std::expected<Opened, DatabaseError> open_or_replace(
    const std::filesystem::path& file, std::chrono::milliseconds busy_timeout = Database::Options{}.busy_timeout);

}  // namespace tervane_core::storage::database
