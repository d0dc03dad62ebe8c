/*
 * Checks `detect` and `copy_game_files` on small folder trees made in a temporary folder for each
 * test. The first test builds an instance folder, a plain game folder, a folder holding
 * `.minecraft` and trees that must be refused, then compares the games or messages that come back.
 * The `profiles` stub takes the place of the launcher profile reader, so no profile has to be
 * written. The second test copies a game folder, then tries again with a cancelled token.
 */
#include "tervane_core/instances/import_game/detection.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances::import_game::detection {
namespace {

namespace fs = std::filesystem;

// Understands versions named "<game>" or "fabric-<game>".
std::optional<ProfileGame> profiles(const fs::path& versions, const std::string& name) {
  // Names starting with "bad" play the versions that cannot be understood.
  if (!fs::is_directory(versions / name) || name.starts_with("bad")) return std::nullopt;
  // The prefix "fabric-" is 7 characters long, so "fabric-1.20.1" gives game version "1.20.1".
  if (name.starts_with("fabric-")) return ProfileGame{name.substr(7), Loader::Fabric, "0.15"};
  return ProfileGame{name, Loader::Vanilla, std::nullopt};
}

TEST(Detection, RecognisesTheThreeFolderShapes) {
  tervane_testkit::TempDir dir;
  dir.write("inst/instance.cfg", "name=Mine");
  dir.write("inst/mmc-pack.json", R"({"components":[{"uid":"net.minecraft","version":"1.20.1"}]})");
  fs::create_directories(dir.path() / "inst/.minecraft");
  auto instance = detect(dir.path() / "inst", profiles);
  ASSERT_TRUE(instance) << instance.error().message();
  ASSERT_EQ(instance->size(), 1u);
  EXPECT_EQ(instance->front().name, "Mine");
  EXPECT_FALSE(instance->front().plain_folder);

  for (const char* version : {"fabric-1.20.1", "1.19", "bad"})
    fs::create_directories(dir.path() / "plain/versions" / version);
  dir.write("plain/versions/1.19/mods/a.jar", "x");
  dir.write("plain/instance.cfg", "name=Not an instance");  // without mmc-pack.json
  auto plain = detect(dir.path() / "plain", profiles);
  ASSERT_TRUE(plain) << plain.error().message();
  ASSERT_EQ(plain->size(), 2u);
  // Sorted by name, "1.19" comes before "fabric-1.20.1" though it was created after it, and "bad"
  // is left out. Its expected game folder is its own version folder, the one with `mods` in it,
  // while the Fabric version expects the root.
  EXPECT_EQ((*plain)[0],
            (FoundGame{"1.19", "1.19", Loader::Vanilla, std::nullopt, dir.path() / "plain/versions/1.19", true}));
  EXPECT_EQ((*plain)[1], (FoundGame{"fabric-1.20.1", "1.20.1", Loader::Fabric, "0.15", dir.path() / "plain", true}));

  fs::create_directories(dir.path() / "home/.minecraft/versions/1.21");
  auto home = detect(dir.path() / "home", profiles);
  ASSERT_TRUE(home) << home.error().message();
  EXPECT_EQ(home->front().game_dir, dir.path() / "home/.minecraft");

  fs::create_directories(dir.path() / "only-bad/versions/bad-1");
  EXPECT_EQ(detect(dir.path() / "only-bad", profiles).error().message(),
            "could not tell which game this is: no version in it could be understood");
  // Both `.minecraft` and `other` are empty, yet the first must fail as `Io` and the second as a
  // folder that is no game.
  EXPECT_EQ(detect(dir.path() / "inst/.minecraft", profiles).error().kind(), ImportError::Kind::Io);
  fs::create_directories(dir.path() / "other");
  EXPECT_EQ(detect(dir.path() / "other", profiles).error().message(),
            "this folder is not a game from a known launcher");
}

TEST(Detection, CopiesTheGameWithoutWhatTheLauncherOwns) {
  tervane_testkit::TempDir dir;
  for (const char* file :
       {"logs/latest.log", "assets/x", "versions/v", ".hidden", "usercache.json", "launcher_profiles.json",
        "crash-reports/c", "options.txt", "config/logs/kept.log", "config/.kept", "saves/W/level.dat"}) {
    dir.write(fs::path("game") / file, "x");
  }
  fs::create_symlink(dir.path() / "game/options.txt", dir.path() / "game/linked.txt");
  const FoundGame game{"G", "1", Loader::Vanilla, std::nullopt, dir.path() / "game", false};
  auto copied = copy_game_files(game, dir.path() / "out", {});
  ASSERT_TRUE(copied) << copied.error().message();
  // Of the 11 files 4 count: names are left out only at the top, so `config/logs/kept.log` and
  // `config/.kept` are copied while `logs` and `.hidden` are not.
  EXPECT_EQ(*copied, 4u);
  for (const char* kept : {"options.txt", "config/logs/kept.log", "config/.kept", "saves/W/level.dat"})
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "out" / kept)) << kept;
  // `symlink_status` looks at the entry itself, so a copied link would be noticed even if its
  // target were gone.
  for (const char* left : {"logs", "assets", "versions", ".hidden", "usercache.json", "launcher_profiles.json",
                           "crash-reports", "linked.txt"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "out" / left))) << left;

  tervane_transfer::CancellationToken token;
  token.cancel();
  auto cancelled = copy_game_files(game, dir.path() / "out2", token);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().code(), std::errc::interrupted);
  EXPECT_EQ(cancelled.error().message(), "could not read the folder: cancelled");
  // With no entry to copy, a cancelled token still gives 0 files rather than an error.
  fs::create_directories(dir.path() / "empty");
  EXPECT_EQ(copy_game_files({"E", "1", Loader::Vanilla, std::nullopt, dir.path() / "empty", false}, dir.path() / "out3",
                            token)
                .value(),
            0u);
}

}  // namespace
}  // namespace tervane_core::instances::import_game::detection
