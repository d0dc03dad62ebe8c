/*
 * Checks the schemes file from both sides: the exact text that `write` leaves, and what `read`
 * makes of good, damaged and missing files. The later tests cover the order and limit of the
 * recent names, and `save` merging into what is stored, first alone and then from several threads
 * at once.
 */
#include "tervane_core/worlds/schematic_ops/schemes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_ops::schemes {
namespace {

TEST(ReplaceSchemesRead, MissingDamagedOrForeignFilesReadAsEmpty) {
  tervane_testkit::TempDir dir;
  EXPECT_EQ(read(dir.path() / "missing.json"), ReplaceSchemes{});
  EXPECT_EQ(read(dir.path()), ReplaceSchemes{});  // a folder in its place
  // Nothing, an array, text after the object, two valid but empty documents, and a row without its
  // target. The last shows that damage anywhere drops everything: the well-formed recent "x" is
  // not kept either.
  for (const char* text : {"", "[]", "{} x", "{}", R"({"recent":[]})",
                           R"({"schemes":{"a":[{"source":"minecraft:stone"}]},"recent":["x"]})"}) {
    auto file = dir.write("schematic-replace.json", text);
    EXPECT_EQ(read(file), ReplaceSchemes{}) << text;
  }
}

TEST(ReplaceSchemesRead, OptionalPropertiesAndTheLaterOfTwoNames) {
  tervane_testkit::TempDir dir;
  // The name "a" appears twice and the later rows replace the earlier ones, not add to them. The
  // unknown key "other" does not fail the read, nor does the white space after the document.
  auto file = dir.write("schematic-replace.json", R"({"schemes":{
      "a":[{"source":"minecraft:stone","target":"minecraft:dirt","other":1}],
      "a":[{"source":"minecraft:oak_log","properties":[["axis","y"]],"target":"minecraft:birch_log"}]},
    "recent":["minecraft:birch_log"]} )"
                                                  "\n");
  ReplaceSchemes expected;
  expected.schemes["a"] = {{"minecraft:oak_log", {{"axis", "y"}}, "minecraft:birch_log"}};
  expected.recent = {"minecraft:birch_log"};
  EXPECT_EQ(read(file), expected);
  auto without = dir.write("b.json", R"({"schemes":{"a":[{"source":"s","target":"t"}]}})");
  EXPECT_TRUE(read(without).schemes.at("a")[0].properties.empty());
}

TEST(ReplaceSchemesWrite, EmptySchemesAreFourLinesWithoutAFinalLineFeed) {
  tervane_testkit::TempDir dir;
  // The folder "sub" does not exist yet; `write` has to create it.
  auto file = dir.path() / "sub" / "schematic-replace.json";
  ASSERT_TRUE(write(file, {}));
  EXPECT_EQ(tervane_testkit::file_contents(file), "{\n  \"schemes\": {},\n  \"recent\": []\n}");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "sub" / "schematic-replace.partial"));
}

TEST(ReplaceSchemesWrite, RowsArePrettyPrintedAndAwkwardTextSurvives) {
  tervane_testkit::TempDir dir;
  auto file = dir.path() / "schematic-replace.json";
  ReplaceSchemes schemes;
  // The name holds a quote, a backslash followed by the letter t, a real tab, a two-byte character
  // and two control characters. Of the last two only 01 is escaped in the file; 7F is written as
  // it is.
  schemes.schemes["q\"b\\t\tä\x01\x7f"] = {{"minecraft:stone", {{"k", "v"}}, "minecraft:dirt"}};
  schemes.recent = {"minecraft:dirt"};
  ASSERT_TRUE(write(file, schemes));
  EXPECT_EQ(tervane_testkit::file_contents(file),
            "{\n  \"schemes\": {\n    \"q\\\"b\\\\t\\tä\\u0001\x7f\": [\n      {\n"
            "        \"source\": \"minecraft:stone\",\n        \"properties\": [\n          [\n"
            "            \"k\",\n            \"v\"\n          ]\n        ],\n"
            "        \"target\": \"minecraft:dirt\"\n      }\n    ]\n  },\n"
            "  \"recent\": [\n    \"minecraft:dirt\"\n  ]\n}");
  EXPECT_EQ(read(file), schemes);
}

TEST(ReplaceSchemesUsed, UsedNamesLeadInRowOrderAndTheListKeepsTwelve) {
  ReplaceSchemes schemes;
  schemes.recent = {"C", "A"};
  // A is given twice but listed once, at its first place; C was not used again and moves behind.
  schemes.used({"A", "B", "A"});
  EXPECT_EQ(schemes.recent, (std::vector<std::string>{"A", "B", "C"}));
  std::vector<std::string> many;
  many.reserve(13);
  for (int i = 0; i < 13; ++i) many.push_back("n" + std::to_string(i));
  schemes.used(many);
  // Thirteen new names fill all twelve places, so n12 is cut along with the earlier A, B and C.
  EXPECT_EQ(schemes.recent, std::vector<std::string>(many.begin(), many.begin() + 12));
  // Set directly, past the limit: `used` trims the list even when no target is given.
  schemes.recent = many;
  schemes.used({});
  EXPECT_EQ(schemes.recent.size(), 12u);
}

TEST(ReplaceSchemesSave, TheSendersSchemesWinAndStoredOnesItDidNotKnowStay) {
  tervane_testkit::TempDir dir;
  auto file = dir.path() / "schematic-replace.json";
  ReplaceSchemes stored;
  stored.schemes["old"] = {{"minecraft:stone", {}, "minecraft:dirt"}};
  stored.schemes["both"] = {{"minecraft:sand", {}, "minecraft:gravel"}};
  stored.recent = {"minecraft:dirt", "minecraft:gravel"};
  ASSERT_TRUE(write(file, stored));

  ReplaceSchemes sent;
  sent.schemes["both"] = {{"minecraft:sand", {}, "minecraft:glass"}};
  // A scheme without rows is still a scheme, so three are stored: old, both and new.
  sent.schemes["new"] = {};
  sent.recent = {"minecraft:glass", "minecraft:dirt"};
  auto saved = save(file, sent);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->schemes.size(), 3u);
  EXPECT_EQ(saved->schemes.at("old"), stored.schemes.at("old"));
  EXPECT_EQ(saved->schemes.at("both"), sent.schemes.at("both"));
  // The sender's two names lead in their order; of the stored ones only gravel is added, as dirt
  // is already there.
  EXPECT_EQ(saved->recent, (std::vector<std::string>{"minecraft:glass", "minecraft:dirt", "minecraft:gravel"}));
  EXPECT_EQ(read(file), *saved);
}

// Two studios saving at once, each with only its own scheme: both end up stored.
TEST(ReplaceSchemesSave, ConcurrentSaversKeepEachOthersSchemes) {
  tervane_testkit::TempDir dir;
  auto file = dir.path() / "schematic-replace.json";
  std::vector<std::thread> savers;
  savers.reserve(4);
  for (int who = 0; who < 4; ++who) {
    savers.emplace_back([&, who] {
      for (int round = 0; round < 25; ++round) {
        ReplaceSchemes mine;
        // Each save sends a single scheme under a name no other save uses, 4 * 25 = 100 in all. If
        // two saves read the same stored document, the later write would drop the other's scheme
        // and the count would fall short.
        mine.schemes["s" + std::to_string(who) + "-" + std::to_string(round)] = {};
        ASSERT_TRUE(save(file, mine));
      }
    });
  }
  for (auto& saver : savers) saver.join();
  EXPECT_EQ(read(file).schemes.size(), 100u);
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_ops::schemes
