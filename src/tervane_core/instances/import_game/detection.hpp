// Games that another launcher keeps on disk: which kind of folder the user picked, the games it
// offers, and copying the chosen game's folder into a new game.
//
//   auto games = detection::detect(folder, profile_reader);   // instance folder or plain folder
//   auto copied = detection::copy_game_files(games->front(), staged.game_dir(), token);
//
// Blocking file work without locks of its own.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/instances/import_game/instance_folder.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::instances::import_game::detection {

// What a launcher profile says of one version folder: game version, loader and its version.
struct ProfileGame {
  std::string game_version{};
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version{};
};
// Reads the version folder `name` inside `versions`; nothing when it cannot be understood.
using ProfileReader =
    std::function<std::optional<ProfileGame>(const std::filesystem::path& versions, const std::string& name)>;

std::expected<std::vector<FoundGame>, ImportError> detect(const std::filesystem::path& folder,
                                                          const ProfileReader& profiles);

// The games of a plain game folder (the one that holds "versions"), sorted by version name.
std::expected<std::vector<FoundGame>, ImportError> read_plain(const std::filesystem::path& root,
                                                              const ProfileReader& profiles);

// Copies the game folder without what the launcher owns at its top ("logs", "versions", hidden
// entries, ...) and without links; gives the number of files copied. A cancel is `Io` with
// `std::errc::interrupted`. What was copied stays for the caller to discard.
std::expected<std::uint64_t, ImportError> copy_game_files(const FoundGame& game,
                                                          const std::filesystem::path& destination,
                                                          const tervane_transfer::CancellationToken& token);

}  // namespace tervane_core::instances::import_game::detection
