/*
 * Checks reading and writing of instance folders on real files in a temporary folder. The fixture
 * writes one folder per call from a config text and a pack text; the tests read it back and
 * compare the fields or the message. Some add or remove entries afterwards to reach states the
 * fixture does not build. The writing test needs no files and compares the produced text.
 */
#include "tervane_core/instances/import_game/instance_folder.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances::import_game {
namespace {

namespace fs = std::filesystem;

class InstanceFolderTest : public ::testing::Test {
 protected:
  // Each call raises `count` and makes a new folder, "Pack 1", "Pack 2" and so on, so cases within
  // a test do not share files. The folder name is also what the game is called when the config
  // names none.
  fs::path instance(const std::string& cfg, const std::string& pack, bool dot_minecraft = true) {
    auto folder = dir.path() / ("Pack " + std::to_string(++count));
    dir.write(fs::relative(folder / "instance.cfg", dir.path()).string(), cfg);
    dir.write(fs::relative(folder / "mmc-pack.json", dir.path()).string(), pack);
    fs::create_directories(folder / (dot_minecraft ? ".minecraft" : "minecraft"));
    return folder;
  }

  tervane_testkit::TempDir dir;
  int count = 0;
};

std::string components(std::string_view list) { return "{\"components\":[" + std::string(list) + "]}"; }

TEST_F(InstanceFolderTest, ReadsTheGameItsLoaderAndName) {
  // Forge is listed first in the second case, yet Fabric wins, and the later `net.minecraft` entry
  // is ignored. In the third, Fabric has no version, so the search goes on to Forge. In the
  // fourth, Quilt comes before NeoForge.
  const std::tuple<std::string, Loader, std::optional<std::string>> cases[] = {
      {R"({"uid":"net.minecraft","version":"1.20.1"})", Loader::Vanilla, std::nullopt},
      {R"({"uid":"net.minecraftforge","version":"47"},{"uid":"net.fabricmc.fabric-loader","version":"0.15"},
          {"uid":"net.minecraft","version":"1.20.1"},{"uid":"net.minecraft","version":"other"})",
       Loader::Fabric, "0.15"},
      {R"({"uid":"net.fabricmc.fabric-loader"},{"uid":"net.minecraftforge","version":"47"},
          {"uid":"net.minecraft","version":"1.20.1","important":true})",
       Loader::Forge, "47"},
      {R"({"uid":"net.neoforged","version":"21.1"},{"uid":"org.quiltmc.quilt-loader","version":"0.26"},
          {"uid":"net.minecraft","version":"1.20.1"})",
       Loader::Quilt, "0.26"},
  };
  for (const auto& [list, loader, version] : cases) {
    // The config has CRLF breaks, spaces around key and value, and a second `name`; the result
    // must still be "My Pack".
    const auto folder = instance("InstanceType=OneSix\r\n name = My Pack \r\nname=Later\r\n", components(list));
    auto game = read_instance_folder(folder);
    ASSERT_TRUE(game) << game.error().message();
    EXPECT_EQ(game->game_version, "1.20.1");
    EXPECT_EQ(game->loader, loader) << list;
    EXPECT_EQ(game->loader_version, version) << list;
    EXPECT_EQ(game->name, "My Pack");
    EXPECT_EQ(game->game_dir, folder / ".minecraft");
  }
}

TEST_F(InstanceFolderTest, NamesAndGameFolders) {
  EXPECT_EQ(instance_cfg_name("name=\nname=Later", "Folder"), "Folder");
  // Keys are case-sensitive, and a line without `=` is passed over.
  EXPECT_EQ(instance_cfg_name("Name=Other\nnoequals", "Folder"), "Folder");
  EXPECT_EQ(instance_cfg_name("notes=a=b\nname=a=b", "Folder"), "a=b");

  const auto plain = instance("", components(R"({"uid":"net.minecraft","version":"1"})"), false);
  EXPECT_EQ(read_instance_folder(plain)->game_dir, plain / "minecraft");
  EXPECT_EQ(read_instance_folder(plain)->name, "Pack 1");
  fs::create_directories(plain / ".minecraft");
  EXPECT_EQ(read_instance_folder(plain)->game_dir, plain / ".minecraft");
  EXPECT_TRUE(is_instance_folder(plain));
  fs::remove(plain / "mmc-pack.json");
  EXPECT_FALSE(is_instance_folder(plain));
}

TEST_F(InstanceFolderTest, Refusals) {
  // The last but one pack has a usable second `net.minecraft` entry, but only the first is looked
  // at.
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "could not tell which game this is: missing field `components`"},
      {components(R"({"version":"1"})"), "could not tell which game this is: missing field `uid`"},
      {components(R"({"uid":"net.minecraft"},{"uid":"net.minecraft","version":"1"})"),
       "could not tell which game this is: no Minecraft version"},
      {components(R"({"uid":"net.fabricmc.fabric-loader","version":"1"})"),
       "could not tell which game this is: no Minecraft version"},
  };
  for (const auto& [pack, text] : cases) {
    auto game = read_instance_folder(instance("", pack));
    ASSERT_FALSE(game) << pack;
    // Only the start is compared, so a message may carry more after the expected text.
    EXPECT_EQ(game.error().message().substr(0, text.size()), text);
  }
  const auto bare = instance("", components(R"({"uid":"net.minecraft","version":"1"})"));
  fs::remove(bare / ".minecraft");
  EXPECT_EQ(read_instance_folder(bare).error().message(),
            "could not tell which game this is: the instance has no game folder");
  EXPECT_EQ(read_instance_folder(dir.path() / "missing").error().kind(), ImportError::Kind::Io);

  // An instance unpacked from someone's zip may hold a file of any size.
  const std::string pack = components(R"({"uid":"net.minecraft","version":"1.20.1"})");
  // Exactly `file_limit` bytes are accepted; the text has no `=`, so it is one long line without a
  // name.
  EXPECT_TRUE(read_instance_folder(instance(std::string(file_limit, '#'), pack)));
  // The padding brings the pack to `file_limit` + 1 bytes; trailing spaces are valid JSON, so only
  // the size can cause the refusal.
  const auto huge = instance("", pack + std::string(file_limit - pack.size() + 1, ' '));
  EXPECT_EQ(read_instance_folder(huge).error().message(),
            "could not tell which game this is: " + (huge / "mmc-pack.json").string() + " is larger than 8 MiB");
}

TEST(InstanceFolderWriting, WritesThePackAndTheSettings) {
  EXPECT_EQ(prism_pack_json("1.20.1", Loader::NeoForge, "21.1.5").value(),
            R"({
  "components": [
    {
      "uid": "net.minecraft",
      "version": "1.20.1",
      "important": true
    },
    {
      "uid": "net.neoforged",
      "version": "21.1.5"
    }
  ],
  "formatVersion": 1
})");
  // An empty version counts as none for a loader, while vanilla needs no version at all.
  EXPECT_EQ(prism_pack_json("1.20.1", Loader::Fabric, "").error(), "the game has no loader version to put in the pack");
  EXPECT_TRUE(prism_pack_json("1.20.1", Loader::Vanilla, std::nullopt));
  EXPECT_EQ(prism_instance_cfg("Two\r\nlines"), "InstanceType=OneSix\nname=Two  lines\n");
}

}  // namespace
}  // namespace tervane_core::instances::import_game
