/*
 * Checks how metadata is taken from a mod jar, through both entry points. The table-driven tests
 * write small zips into a temporary folder and compare what read_mod_metadata gives with a full
 * expected value, so id, name, version and loader are all checked at once. The TOML parser's edge
 * cases pass text straight to metadata_of_manifest, which needs no jar. An expected value of
 * nothing means that no manifest in the jar could be used.
 */
#include "tervane_core/content/installed/mod_metadata.hpp"

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::installed {
namespace {

using tervane_archive::testing::ZipEntry;

// The version is pasted unescaped between TOML quotes, so it must hold no quote or backslash. Id
// and name stay fixed, which leaves the version as the one thing that differs between calls.
std::string forge_toml(std::string_view version) {
  return "modLoader=\"javafml\"\n[[mods]]\nmodId=\"forged\"\ndisplayName=\"Forged\"\nversion=\"" +
         std::string(version) + "\"\n";
}

// Several rows list the lower-ranked manifest first in the zip, so an implementation that followed
// the order of the zip's entries would fail them. The row with a number as version shows that one
// mistyped field discards the whole manifest, id "a" included, and that the Forge one is then
// asked.
TEST(ModMetadata, TakesTheFirstManifestThatNamesAnId) {
  struct Case {
    std::string label;
    std::vector<ZipEntry> entries;
    std::optional<ModMetadata> expected;
  };
  const std::string fabric = R"({"id":"sodium","name":"Sodium","version":"0.5.3"})";
  const std::string quilt = R"({"quilt_loader":{"id":"qsl","version":"7.0","metadata":{"name":"QSL"}}})";
  const std::vector<Case> cases = {
      {"fabric before forge",
       {{"META-INF/mods.toml", forge_toml("1.0")}, {"fabric.mod.json", fabric}},
       ModMetadata{"sodium", "Sodium", "0.5.3", "fabric"}},
      {"neoforge before forge",
       {{"META-INF/mods.toml", forge_toml("1.0")},
        {"META-INF/neoforge.mods.toml", "[[mods]]\nmodId=\"neo\"\nversion=\"2.0\"\n"}},
       ModMetadata{"neo", std::nullopt, "2.0", "neoforge"}},
      {"fabric without id falls to quilt",
       {{"fabric.mod.json", R"({"name":"x"})"}, {"quilt.mod.json", quilt}},
       ModMetadata{"qsl", "QSL", "7.0", "quilt"}},
      {"quilt without metadata",
       {{"quilt.mod.json", R"({"quilt_loader":{"id":"q"}})"}},
       ModMetadata{"q", std::nullopt, std::nullopt, "quilt"}},
      {"placeholder version",
       {{"META-INF/mods.toml", forge_toml("${file.jarVersion}")}},
       ModMetadata{"forged", "Forged", std::nullopt, "forge"}},
      {"blank version",
       {{"META-INF/mods.toml", forge_toml("   ")}},
       ModMetadata{"forged", "Forged", std::nullopt, "forge"}},
      {"padded version kept",
       {{"META-INF/mods.toml", forge_toml(" 1.2 ")}},
       ModMetadata{"forged", "Forged", " 1.2 ", "forge"}},
      {"first mods table decides",
       {{"META-INF/mods.toml", "[[mods]]\ndisplayName=\"A\"\n[[mods]]\nmodId=\"b\"\n"}},
       std::nullopt},
      {"number version is unreadable",
       {{"fabric.mod.json", R"({"id":"a","version":1})"}, {"META-INF/mods.toml", forge_toml("3")}},
       ModMetadata{"forged", "Forged", "3", "forge"}},
      {"duplicate key is unreadable", {{"fabric.mod.json", R"({"id":"a","id":"b"})"}}, std::nullopt},
      {"empty id", {{"fabric.mod.json", R"({"id":""})"}}, ModMetadata{"", std::nullopt, std::nullopt, "fabric"}},
      {"comments are not JSON", {{"fabric.mod.json", "{\"id\":\"a\"} // x"}}, std::nullopt},
      {"damaged toml", {{"META-INF/mods.toml", "[[mods]\nmodId="}}, std::nullopt},
      {"no manifest", {{"a/B.class", "cafebabe"}}, std::nullopt},
  };
  tervane_testkit::TempDir dir;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The index names the jar, so case 0 is written to 0.jar and no case reads another's file.
    const auto jar = dir.path() / (std::to_string(i) + ".jar");
    // A jar that could not be written would make the comparison below meaningless, above all for
    // rows that expect nothing, so the test stops here.
    ASSERT_TRUE(tervane_archive::testing::write_zip(jar, cases[i].entries)) << cases[i].label;
    EXPECT_EQ(items::read_mod_metadata(jar), cases[i].expected) << cases[i].label;
  }
}

TEST(ModMetadata, ManifestsThatBeginWithAByteOrderMarkAreRead) {
  // These three bytes are the UTF-8 byte order mark. All four manifest names get it, two of them
  // JSON and two TOML, so both formats must cope with the mark.
  const std::string mark = "\xEF\xBB\xBF";
  const std::vector<std::pair<ZipEntry, ModMetadata>> cases = {
      {{"fabric.mod.json", mark + R"({"id":"sodium","name":"Sodium","version":"0.5.3"})"},
       {"sodium", "Sodium", "0.5.3", "fabric"}},
      {{"quilt.mod.json", mark + R"({"quilt_loader":{"id":"q","version":"1"}})"}, {"q", std::nullopt, "1", "quilt"}},
      {{"META-INF/neoforge.mods.toml", mark + "[[mods]]\nmodId=\"neo\"\nversion=\"2.0\"\n"},
       {"neo", std::nullopt, "2.0", "neoforge"}},
      {{"META-INF/mods.toml", mark + forge_toml("1.0")}, {"forged", "Forged", "1.0", "forge"}},
  };
  tervane_testkit::TempDir dir;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto jar = dir.path() / (std::to_string(i) + ".jar");
    ASSERT_TRUE(tervane_archive::testing::write_zip(jar, {cases[i].first}));
    EXPECT_EQ(items::read_mod_metadata(jar), cases[i].second) << cases[i].first.name;
  }
}

TEST(ModMetadata, GivesNothingForAFileThatIsNoZip) {
  tervane_testkit::TempDir dir;
  // The first file exists but holds plain text, the second was never created; both must give an
  // empty result, not an exception.
  EXPECT_FALSE(items::read_mod_metadata(dir.write("plain.jar", "just text")));
  EXPECT_FALSE(items::read_mod_metadata(dir.path() / "missing.jar"));
}

// Letters the TOML parser asks "is this whitespace?" of: after a line-ending backslash in a
// multi-line string, and where a value or key is due.
TEST(ModMetadata, LettersOutsideAsciiWhereTheParserSkipsWhitespaceAreRead) {
  // In a multi-line TOML string, a backslash at the end of a line swallows the line break and the
  // whitespace after it, up to the next other character. That character is a two-byte or
  // three-byte UTF-8 letter here. The space before each backslash stays, so the pieces join with
  // exactly one space.
  const std::string manifest =
      "[[mods]]\nmodId = \"blocks\"\ndisplayName = \"\"\"Caf\u00e9 \\\n   \u00e9lan \\\n \u0416\u0443\u043a \\\n"
      "\u30b2\u30fc\u30e0\"\"\"\nversion = \"1.0\"\n";
  EXPECT_EQ(items::metadata_of_manifest("META-INF/mods.toml", manifest),
            (ModMetadata{"blocks", "Caf\u00e9 \u00e9lan \u0416\u0443\u043a \u30b2\u30fc\u30e0", "1.0", "forge"}));
  // Here the letter stands where a value must begin. Were it skipped as whitespace, the id would
  // read "blocks"; the document must be rejected instead.
  for (const std::string_view stray : {"\u00e9", "\u0416", "\u30b2"}) {
    const std::string misplaced = "[[mods]]\nmodId = " + std::string(stray) + "\"blocks\"\n";
    EXPECT_FALSE(items::metadata_of_manifest("META-INF/mods.toml", misplaced)) << stray;
  }
}

// A table-array header cut by a line break drove toml++'s parser into a state it checks for and
// aborted the program on; a jar carrying such a manifest is now passed over like any other that
// cannot be read, and the next manifest is still asked.
TEST(ModMetadata, AManifestThatTripsTheTomlParsersOwnCheckIsPassedOver) {
  const std::string tripping = "modLoader = \"javafml\"\n[[\n]ods ]m`modId = \"jei\"\n";
  EXPECT_FALSE(items::metadata_of_manifest("META-INF/mods.toml", tripping));
  EXPECT_FALSE(items::metadata_of_manifest("META-INF/neoforge.mods.toml", tripping));
  tervane_testkit::TempDir dir;
  const auto jar = dir.path() / "tripping.jar";
  // NeoForge's manifest is asked before Forge's, so a result with the loader "forge" proves that
  // the search went on past the one that trips the parser.
  ASSERT_TRUE(tervane_archive::testing::write_zip(
      jar, {{"META-INF/neoforge.mods.toml", tripping}, {"META-INF/mods.toml", "[[mods]]\nmodId=\"jei\"\n"}}));
  EXPECT_EQ(items::read_mod_metadata(jar), (ModMetadata{"jei", std::nullopt, std::nullopt, "forge"}));
}

}  // namespace
}  // namespace tervane_core::content::installed
