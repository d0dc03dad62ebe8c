/*
 * Finds the games in a folder the user picked and copies a found game's files elsewhere. detect
 * first tries the folder as an instance folder, then as a plain game folder with versions in it,
 * then looks for one inside .minecraft. For plain folders the caller's ProfileReader decides which
 * versions count, and the game_dir chosen for each is where copy_game_files later starts its walk.
 */
#include "tervane_core/instances/import_game/detection.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "tervane_core/display.hpp"

namespace tervane_core::instances::import_game::detection {

namespace fs = std::filesystem;

namespace {

ImportError io_at(const fs::path& path, const std::error_code& ec) {
  return ImportError::io(fmt::format("{}: {}", display(path), ec.message()), ec);
}

// A status error gives a file type that is no directory, so a missing or unreadable path is simply
// false. Symbolic links to folders count as folders.
bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::status(path, ec));
}

// Some launchers keep a game folder per version: then the version folder is the game.
bool holds_game_files(const fs::path& version) {
  for (const char* name : {"mods", "saves", "config", "options.txt"}) {
    std::error_code ec;
    if (fs::exists(fs::status(version / name, ec))) return true;
  }
  return false;
}

// Names are compared whole and only at the top of the copied folder: logs is left out there, but
// config/logs is copied.
constexpr std::array<std::string_view, 10> launcher_owned = {"logs",
                                                             "assets",
                                                             "runtime",
                                                             "natives",
                                                             "versions",
                                                             "libraries",
                                                             "crash-reports",
                                                             "usercache.json",
                                                             "launcher_profiles.json",
                                                             "launcher_accounts.json"};

// Copies one folder level and calls itself for subfolders, with count shared by all levels. The
// first error or a cancel ends the whole walk; files copied until then stay in the destination.
std::expected<void, ImportError> walk(const fs::path& source, const fs::path& destination, bool top,
                                      const tervane_transfer::CancellationToken& token, std::uint64_t& count) {
  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) return std::unexpected(io_at(destination, ec));
  fs::directory_iterator it(source, ec);
  if (ec) return std::unexpected(io_at(source, ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = display(it->path().filename());
    if (top && (name.starts_with('.') ||
                std::find(launcher_owned.begin(), launcher_owned.end(), name) != launcher_owned.end()))
      continue;
    // Checked once per entry, so a cancel takes effect between files, not in the middle of one.
    if (token.is_cancelled())
      return std::unexpected(ImportError::io("cancelled", std::make_error_code(std::errc::interrupted)));
    // symlink_status does not follow links, so a link is neither a regular file nor a directory
    // below and is passed over. This keeps the walk inside the source and free of cycles.
    const auto status = it->symlink_status(ec);
    if (ec) return std::unexpected(io_at(it->path(), ec));
    const fs::path target = destination / it->path().filename();
    if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
      if (ec) return std::unexpected(io_at(target, ec));
      ++count;
    } else if (fs::is_directory(status)) {
      if (auto inner = walk(it->path(), target, false, token, count); !inner) return inner;
    }
  }
  // A failed increment ends the loop just as the last entry does; without this check a partial
  // copy would pass for a complete one.
  if (ec) return std::unexpected(io_at(source, ec));
  return {};
}

}  // namespace

std::expected<std::vector<FoundGame>, ImportError> detect(const fs::path& folder, const ProfileReader& profiles) {
  if (is_instance_folder(folder)) {
    auto game = read_instance_folder(folder);
    if (!game) return std::unexpected(std::move(game.error()));
    return std::vector<FoundGame>{std::move(*game)};
  }
  if (is_folder(folder / "versions")) return read_plain(folder, profiles);
  // A folder named .minecraft gets past this check even without versions in it; read_plain then
  // reports an I/O error that names the versions path.
  if (folder.filename() != ".minecraft" && !is_folder(folder / ".minecraft" / "versions"))
    return std::unexpected(ImportError::not_a_game());
  return read_plain(folder.filename() == ".minecraft" ? folder : folder / ".minecraft", profiles);
}

std::expected<std::vector<FoundGame>, ImportError> read_plain(const fs::path& root, const ProfileReader& profiles) {
  const fs::path versions = root / "versions";
  std::error_code ec;
  fs::directory_iterator it(versions, ec);
  if (ec) return std::unexpected(io_at(versions, ec));
  std::vector<fs::path> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(it->path());
  }
  // Directory order is unspecified, so sorting makes the result repeatable. Names compare as text,
  // not as version numbers: 1.10 comes before 1.9.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
  std::vector<FoundGame> games;
  for (const auto& entry : entries) {
    if (entry.filename().empty()) continue;
    const std::string name = display(entry.filename());
    // Without a reader no entry gets a profile, and the call ends in the unrecognized error below.
    const auto profile = profiles ? profiles(versions, name) : std::nullopt;
    if (!profile) continue;
    // If versions/1.20 holds a mods folder, say, that version folder becomes game_dir; otherwise
    // the game uses the shared root.
    games.push_back({name, profile->game_version, profile->loader, profile->loader_version,
                     holds_game_files(versions / name) ? versions / name : root, true});
  }
  // A successful result therefore holds at least one game.
  if (games.empty()) return std::unexpected(ImportError::unrecognized("no version in it could be understood"));
  return games;
}

// Returns the number of regular files copied, including those that replaced a file already in the
// destination. Folders are not counted.
std::expected<std::uint64_t, ImportError> copy_game_files(const FoundGame& game, const fs::path& destination,
                                                          const tervane_transfer::CancellationToken& token) {
  std::uint64_t count = 0;
  if (auto walked = walk(game.game_dir, destination, true, token, count); !walked)
    return std::unexpected(std::move(walked.error()));
  return count;
}

}  // namespace tervane_core::instances::import_game::detection
