/*
 * Tests the switches file on a temporary directory: which folder's list a schematic gets, the
 * exact text that changes leave, damaged input, and changes from several threads. The file and its
 * parent folders do not exist at first, so the first write has to create them. Tests that need
 * special content write the text directly.
 */
#include "tervane_core/worlds/schematic_assets/switches.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

// The leading :: is needed, since plain testing names the project's own nested namespace here.
class SwitchesFile : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir{"switches"};
  fs::path file = dir.path() / "profiles" / "g" / "schematic-sources.json";
};

TEST_F(SwitchesFile, TheDeepestContainingFolderDecides) {
  testing::write_file(file, R"({"folders":{
    "schematics":["a"], "schematics/houses/":["b"], "schematics/house":["c"],
    "schematics/houses/a.litematic":["d"], "":["e"], "//":["f"], "other":["g"]}})");
  // With its trailing slash stripped, schematics/houses wins with 17 characters over schematics
  // with 10. The member equal to the whole path does not contain it.
  EXPECT_EQ(switched_on(file, "schematics/houses/a.litematic"), Paths{"b"});
  EXPECT_EQ(switched_on(file, "schematics/castle.litematic"), Paths{"a"});
  EXPECT_EQ(switched_on(file, "schematics"), Paths{});
  EXPECT_EQ(switched_on(file, "/x.litematic"), Paths{});
}

TEST_F(SwitchesFile, SwitchingAndForgetting) {
  ASSERT_TRUE(switches::switch_source(file, "s/a", "/p.zip", true));
  // The trailing slash makes no second entry: both spellings count as the same path, and the first
  // one stays in the file.
  ASSERT_TRUE(switches::switch_source(file, "s/a", "/p.zip/", true));
  ASSERT_TRUE(switches::switch_source(file, "s/b", "/p.zip", true));
  ASSERT_TRUE(switches::switch_source(file, "s/b", "/m.jar", true));
  EXPECT_EQ(tervane_testkit::file_contents(file),
            "{\n  \"folders\": {\n    \"s/a\": [\n      \"/p.zip\"\n    ],\n    \"s/b\": [\n      \"/p.zip\",\n"
            "      \"/m.jar\"\n    ]\n  }\n}");

  ASSERT_TRUE(switches::switch_source(file, "s/a", "/p.zip", false));
  EXPECT_FALSE(switches::read(file).folders.contains("s/a"));

  ASSERT_TRUE(switches::switch_source(file, "s/c", "/p.zip", true));
  // s/c held only this source and vanishes with it, while s/b keeps its other one.
  ASSERT_TRUE(switches::forget(file, "/p.zip"));
  EXPECT_EQ(switches::read(file).folders, (std::map<std::string, Paths>{{"s/b", {"/m.jar"}}}));
}

TEST_F(SwitchesFile, DamagedFilesReadEmpty) {
  for (std::string_view damaged : {"{}", R"({"folders":3})", R"({"folders":{}} x)", "nonsense"}) {
    testing::write_file(file, damaged);
    EXPECT_EQ(switches::read(file), Switches{}) << damaged;
  }
}

TEST_F(SwitchesFile, ChangesAtOnceAreAllKept) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // Rounds 0, 2 and 4 switch on, 1 and 3 off, so each thread ends with its source on; a lost
      // update could leave fewer than eight.
      for (int round = 0; round < 5; ++round) {
        const fs::path source = "/packs/" + std::to_string(i) + ".zip";
        (void)switches::switch_source(file, "schematics", source, round % 2 == 0);
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(switches::read(file).folders.at("schematics").size(), 8u);
  std::vector<std::string> leftovers;
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    if (entry.path() != file) leftovers.push_back(entry.path().filename().native());
  EXPECT_TRUE(leftovers.empty());
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
