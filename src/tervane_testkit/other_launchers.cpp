/*
 * Builds small launcher folders on disk from fixed text: both layout writers put down their own
 * version files, then hand the folder that acts as the game folder to the same player-file writer,
 * so the player's files are identical in both.
 */
#include "tervane_testkit/other_launchers.hpp"

#include <fstream>

namespace tervane_testkit {
namespace {

// Creates missing parent folders first, since an ofstream does not; an existing file is replaced.
void put(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

void write_player_files(const std::filesystem::path& game_dir) {
  put(game_dir / "options.txt", "fov:70\n");
  put(game_dir / "saves" / "World" / "level.dat", "level");
  // Shares the folder name "logs" with the launcher's own below, so only the full path tells them
  // apart.
  put(game_dir / "saves" / "World" / "logs" / "kept.log", "a world's own log");
  put(game_dir / "mods" / "fancy.jar", "jar");
  put(game_dir / "logs" / "latest.log", "launcher log");
  put(game_dir / ".hidden", "hidden");
}

void write_instance_folder(const std::filesystem::path& folder, std::string_view name, std::string_view game_version) {
  put(folder / "instance.cfg", "InstanceType=OneSix\nname=" + std::string(name) + "\n");
  // The version is spliced in unescaped, so it must hold no quote or backslash.
  put(folder / "mmc-pack.json", R"({"formatVersion":1,"components":[{"uid":"net.minecraft","version":")" +
                                    std::string(game_version) + R"("}]})");
  write_player_files(folder / ".minecraft");
}

void write_plain_game(const std::filesystem::path& root, std::string_view fabric_loader) {
  const auto versions = root / "versions";
  put(versions / "1.20.1" / "1.20.1.json", R"({"id":"1.20.1","mainClass":"net.minecraft.client.main.Main"})");
  // Only the library name follows `fabric_loader`: "0.16.0" gives
  // "net.fabricmc:fabric-loader:0.16.0" while folder and id keep 0.15.7; empty leaves a trailing
  // colon.
  put(versions / "fabric-loader-0.15.7-1.20.1" / "fabric-loader-0.15.7-1.20.1.json",
      R"({"id":"fabric-loader-0.15.7-1.20.1","inheritsFrom":"1.20.1",)"
      R"("mainClass":"net.fabricmc.loader.impl.launch.knot.KnotClient",)"
      R"("libraries":[{"name":"net.fabricmc:fabric-loader:)" +
          std::string(fabric_loader) + R"("},{"name":"net.fabricmc:intermediary:1.20.1"}]})");
  // No "inheritsFrom" here: the game version stands only in the "game" patch.
  put(versions / "forge-47.2.0" / "forge-47.2.0.json",
      R"({"id":"forge-47.2.0","patches":[{"id":"game","version":"1.20.1"},{"id":"forge","version":"47.2.0"}]})");
  write_player_files(root);
}

}  // namespace tervane_testkit
