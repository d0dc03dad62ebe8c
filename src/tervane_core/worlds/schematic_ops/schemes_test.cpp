#include "tervane_core/worlds/schematic_ops/schemes.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_ops::schemes {
namespace {

TEST(ReplaceSchemesRead, MissingDamagedOrForeignFilesReadAsEmpty) {
  tervane_testkit::TempDir dir;
  EXPECT_EQ(read(dir.path() / "missing.json"), ReplaceSchemes{});
  EXPECT_EQ(read(dir.path()), ReplaceSchemes{});  // a folder in its place
  for (const char* text : {"", "[]", "{} x", "{}", R"({"recent":[]})",
                           R"({"schemes":{"a":[{"source":"minecraft:stone"}]},"recent":["x"]})"}) {
    auto file = dir.write("schematic-replace.json", text);
    EXPECT_EQ(read(file), ReplaceSchemes{}) << text;
  }
}

TEST(ReplaceSchemesRead, OptionalPropertiesAndTheLaterOfTwoNames) {
  tervane_testkit::TempDir dir;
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
  auto file = dir.path() / "sub" / "schematic-replace.json";
  ASSERT_TRUE(write(file, {}));
  EXPECT_EQ(tervane_testkit::file_contents(file), "{\n  \"schemes\": {},\n  \"recent\": []\n}");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "sub" / "schematic-replace.partial"));
}

TEST(ReplaceSchemesWrite, RowsArePrettyPrintedAndAwkwardTextSurvives) {
  tervane_testkit::TempDir dir;
  auto file = dir.path() / "schematic-replace.json";
  ReplaceSchemes schemes;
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
  schemes.used({"A", "B", "A"});
  EXPECT_EQ(schemes.recent, (std::vector<std::string>{"A", "B", "C"}));
  std::vector<std::string> many;
  for (int i = 0; i < 13; ++i) many.push_back("n" + std::to_string(i));
  schemes.used(many);
  EXPECT_EQ(schemes.recent, std::vector<std::string>(many.begin(), many.begin() + 12));
  schemes.recent = many;
  schemes.used({});
  EXPECT_EQ(schemes.recent.size(), 12u);
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_ops::schemes
