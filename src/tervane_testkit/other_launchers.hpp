// Folders as other launchers leave them, for the import tests: a MultiMC/Prism instance folder
// and a plain game folder with three installed versions.
//
//   write_instance_folder(dir / "Pack", "Pack", "1.20.1");     // "instance.cfg", "mmc-pack.json"
//   write_plain_game(dir / ".minecraft");                      // versions vanilla, Fabric, Forge
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tervane_testkit {

// The player's files both layouts carry: "options.txt", a world, a mod, and what a launcher
// owns ("logs", "versions" is written by the callers, a hidden file).
void write_player_files(const std::filesystem::path& game_dir);

// An instance of the vanilla game `game_version` named `name`, its game folder ".minecraft".
void write_instance_folder(const std::filesystem::path& folder, std::string_view name, std::string_view game_version);

// "versions" with "1.20.1" (vanilla), "fabric-loader-0.15.7-1.20.1" (inherits from 1.20.1) and
// "forge-47.2.0" (a "patches" document), plus the player's files. `fabric_loader` is the Fabric
// loader's version as its library names it; empty leaves the loader's version untold.
void write_plain_game(const std::filesystem::path& root, std::string_view fabric_loader = "0.15.7");

}  // namespace tervane_testkit
