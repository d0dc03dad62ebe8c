// A game's single-player worlds: the folders of its "saves" folder, each with a "level.dat".
//
// Names that come from the page or from an archive become paths only through `world_dir` or
// after the safe-file-name check; a "saves" folder or world folder that is a symbolic link is
// refused, so no operation reaches outside the game. New worlds (copies, imports) are built
// under a hidden temporary ".<name>.copying" and moved into place by one rename, so the scan,
// which hides dot names, never lists a half-built world.
//
//   auto worlds = saves::scan(game);                     // newest played first
//   auto copy = saves::duplicate(game, "Survival", saves::copy_name(game, "Survival"));
//   auto name = saves::import_zip(game, "/home/me/Castle.zip");
//
// Every function is blocking file work; nothing is logged.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_core/error.hpp"

namespace tervane_archive::zip {
struct ZipError;
}

namespace tervane_core::worlds {

class WorldError {
 public:
  enum class Kind : std::uint8_t { Io, UnsafeName, NotFound, AlreadyExists, Linked, NotAWorld, BadArchive };

  static WorldError io(std::error_code code) { return WorldError(Kind::Io, code.message(), code); }
  // A file-system failure whose text is not the code's own (the zip layer's, say).
  static WorldError io(std::string text, std::error_code code) { return WorldError(Kind::Io, std::move(text), code); }
  static WorldError unsafe_name(std::string name) { return WorldError(Kind::UnsafeName, std::move(name)); }
  static WorldError not_found(std::string name) { return WorldError(Kind::NotFound, std::move(name)); }
  static WorldError already_exists(std::string name) { return WorldError(Kind::AlreadyExists, std::move(name)); }
  static WorldError linked(std::string name) { return WorldError(Kind::Linked, std::move(name)); }
  static WorldError not_a_world() { return WorldError(Kind::NotAWorld, {}); }
  static WorldError bad_archive(std::string text) { return WorldError(Kind::BadArchive, std::move(text)); }

  Kind kind() const noexcept { return kind_; }
  // The name or text the error carries.
  const std::string& detail() const noexcept { return detail_; }
  std::error_code code() const noexcept { return code_; }
  std::string message() const;

 private:
  WorldError(Kind kind, std::string detail, std::error_code code = {})
      : kind_(kind), detail_(std::move(detail)), code_(code) {}
  Kind kind_;
  std::string detail_;
  std::error_code code_;
};

// One world as the scan found it.
struct WorldInfo {
  std::string folder;
  // "LevelName" when it has a non-blank character, kept as stored; else the folder name.
  std::string name;
  std::optional<std::int64_t> last_played;
  std::optional<std::string> version;
  bool hardcore = false;
  // 0 survival, 1 creative, 2 adventure, 3 spectator.
  std::optional<std::uint8_t> game_type;
  bool allow_commands = false;
  std::optional<std::filesystem::path> icon;
  std::optional<std::int64_t> lock_touched_ms;
  // "level.dat" gave no tag (unreadable, damaged or over 8 MiB).
  bool unreadable = false;

  bool operator==(const WorldInfo&) const = default;
};

namespace saves {

inline constexpr std::uintmax_t level_dat_limit = 8'388'608;
// Declared uncompressed size of an imported archive: 16 GiB.
inline constexpr std::uint64_t import_limit = 17'179'869'184ull;

// "<game>/saves"; fails only when it is a symbolic link. A missing folder is no error here.
std::expected<std::filesystem::path, WorldError> saves_dir(const std::filesystem::path& game);
// The path of an existing world folder, after the name passed the safe-file-name rule.
std::expected<std::filesystem::path, WorldError> world_dir(const std::filesystem::path& game, std::string_view folder);
// Every world, the most recently played first, then by lower-cased display name.
std::expected<std::vector<WorldInfo>, WorldError> scan(const std::filesystem::path& game);
// Removes the world folder with everything in it.
std::expected<void, WorldError> remove(const std::filesystem::path& game, std::string_view folder);

// "<folder> copy", or "<folder> copy N" with the first free N from 2.
std::string copy_name(const std::filesystem::path& game, std::string_view folder);
// Copies the world under `new_name` (files and folders only; links are skipped; "session.lock"
// keeps its time) and gives it.
std::expected<std::string, WorldError> duplicate(const std::filesystem::path& game, std::string_view folder,
                                                 std::string_view new_name);
// Removes the ".<name>.copying" leftovers of interrupted copies and imports; gives how many.
std::size_t sweep_temporary(const std::filesystem::path& game);
// Imports the world of a zip archive (its "level.dat" at the root or one folder deep) under a
// free name and gives that name. Entry names are confined to the new world's folder; the
// world's "session.lock" is left out.
std::expected<std::string, WorldError> import_zip(const std::filesystem::path& game,
                                                  const std::filesystem::path& archive);
// Writes the world as a zip archive to `destination` (through "<destination>.zip.part", on disk
// before it replaces the destination) and gives the archive's size. "session.lock" and links
// are left out.
std::expected<std::uint64_t, WorldError> export_zip(const std::filesystem::path& game, std::string_view folder,
                                                    const std::filesystem::path& destination);
WorldError archive_error(const tervane_archive::zip::ZipError& error);

}  // namespace saves
}  // namespace tervane_core::worlds

template <>
struct tervane_core::WrappedErrorKind<tervane_core::worlds::WorldError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::World;
};
