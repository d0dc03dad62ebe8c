/*
 * Checks the clue order of profile::read with a table of small version folders, then the chain,
 * argument and name helpers on their own, and last the whole path through detection. Each table
 * case is written to a fresh temporary folder, read once and compared as text. Many cases plant a
 * second, differing version in a source that must lose or must not be reached, so a wrong order or
 * a followed path shows up as a wrong result and not as a lucky match.
 */
#include "tervane_core/instances/import_game/profile.hpp"

#include <utility>

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances::import_game::profile {
namespace {

namespace fs = std::filesystem;
using detection::ProfileGame;

// Paths are relative to the "versions" folder, which sits at "<temp>/a/b/versions" so that
// documents and jars can be planted outside it.
struct File {
  std::string path;
  std::string text;
};

// `requested` is the folder name asked for, which may differ from the id inside its document. An
// empty `expected` means that read must give nothing.
struct Case {
  std::string name;
  std::vector<File> documents;
  std::vector<File> jars;  // the jar at `path`, holding `text` as its "version.json"
  std::string requested;
  std::optional<ProfileGame> expected;
};

std::string library(std::string_view name) { return "{\"name\":\"" + std::string(name) + "\"}"; }

// `head` is an object still lacking its closing brace, and the result is exactly `total` bytes
// long. For {"id":"1.20.3" the text is 14 + 8 = 22 bytes before the filling; with a total of
// 65,536 it gets 65,512 "x" and the 2 closing bytes. A total below that start plus 2 would wrap
// the subtraction.
std::string padded(std::string_view head, std::size_t total) {
  std::string text = std::string(head) + ",\"pad\":\"";
  text.append(total - text.size() - 2, 'x');
  return text + "\"}";
}

ProfileGame game(std::string_view version, Loader loader, std::optional<std::string> loader_version = std::nullopt) {
  return {std::string(version), loader, std::move(loader_version)};
}

// Turns a result into one line such as "1.20.4 fabric 0.15.7", so a failed comparison prints
// something readable.
std::string shown(const std::optional<ProfileGame>& found) {
  if (!found) return "nothing";
  return found->game_version + " " + std::string(json_tag(found->loader)) + " " +
         found->loader_version.value_or("(none)");
}

const std::string vanilla_main = R"("mainClass":"net.minecraft.client.main.Main")";
// Left without its closing brace, so that a case can add members or just close it.
const std::string forge_child = R"({"id":"1.20.1-forge-47.2.0","inheritsFrom":"1.20.1","libraries":[)" +
                                library("net.minecraftforge:forge:1.20.1-47.2.0") + "]";

std::vector<Case> cases() {
  std::vector<Case> all;
  // No launch arguments are present, so the library version "1.20.1-47.2.0" is cut to its build.
  all.push_back({"forge build from its library, game from inheritsFrom",
                 {{"1.20.1-forge-47.2.0/1.20.1-forge-47.2.0.json", forge_child + "}"},
                  {"1.20.1/1.20.1.json", R"({"id":"1.20.1",)" + vanilla_main + "}"}},
                 {},
                 "1.20.1-forge-47.2.0",
                 game("1.20.1", Loader::Forge, "47.2.0")});
  // The rules object is no text and drops out of the tokens. The arguments then beat both the
  // library's 47.2.0 and the inherited 1.20.1.
  all.push_back(
      {"forge and game versions from the launch arguments",
       {{"1.20.1-forge-47.2.0/1.20.1-forge-47.2.0.json",
         forge_child +
             R"(,"arguments":{"game":[{"rules":[]},"--fml.forgeVersion","47.2.3","--fml.mcVersion","1.20.2"]}})"}},
       {},
       "1.20.1-forge-47.2.0",
       game("1.20.2", Loader::Forge, "47.2.3")});
  // The Forge library rule returns before the tweak class is looked at. With no parent, argument
  // or jar to name the game, it is the part of the library version before the first dash.
  all.push_back(
      {"old forge: game from the forge library, a launchwrapper tweak is no sign",
       {{"1.7.10-Forge/1.7.10-Forge.json",
         R"({"id":"1.7.10-Forge","minecraftArguments":"--username x --tweakClass cpw.mods.fml.common.launcher.FMLTweaker","libraries":[)" +
             library("net.minecraftforge:forge:1.7.10-10.13.4.1614-1.7.10") + "]}"}},
       {},
       "1.7.10-Forge",
       game("1.7.10", Loader::Forge, "10.13.4.1614")});
  // The "forge" patch has no version and is dropped; otherwise it would come before the Fabric one
  // and decide.
  all.push_back({"patches win over libraries; patches without both texts are ignored",
                 {{"pack/pack.json", R"({"patches":[{"id":"forge"},{"id":"game","version":"1.19.2"},)"
                                     R"({"id":"fabric","version":"0.14.21"}],"libraries":[)" +
                                         library("net.minecraftforge:forge:1.20.1-47.2.0") + "]}"}},
                 {},
                 "pack",
                 game("1.19.2", Loader::Fabric, "0.14.21")});
  // The library is in the child and the arguments are in the parent, so the clues have to be
  // gathered over the whole chain.
  all.push_back(
      {"neoforge by its loader library and its arguments, found in the parent",
       {{"neo/neo.json",
         R"({"inheritsFrom":"neo-base","libraries":[)" + library("net.neoforged.fancymodloader:loader:2.0.17") + "]}"},
        {"neo-base/neo-base.json",
         R"({"inheritsFrom":"1.20.4","minecraftArguments":"--fml.mcVersion 1.20.4 --fml.neoForgeVersion 20.4.190"})"}},
       {},
       "neo",
       game("1.20.4", Loader::NeoForge, "20.4.190")});
  // 2.0.17 belongs to the loader library and must not be reported. The fourth part, "universal",
  // is not part of the version.
  all.push_back({"neoforge by its loader library and the neoforge library",
                 {{"neo/neo.json", R"({"inheritsFrom":"1.20.4","libraries":[)" +
                                       library("net.neoforged.fancymodloader:core:2.0.17") + "," +
                                       library("net.neoforged:neoforge:20.4.80:universal") + "]}"}},
                 {},
                 "neo",
                 game("1.20.4", Loader::NeoForge, "20.4.80")});
  all.push_back({"neoforge of 1.20.1 by the forge build of its forge library",
                 {{"neo/neo.json", R"({"inheritsFrom":"1.20.1","libraries":[)" +
                                       library("net.neoforged.fancymodloader:loader:1.0.0") + "," +
                                       library("net.neoforged:forge:1.20.1-47.1.106") + "]}"}},
                 {},
                 "neo",
                 game("1.20.1", Loader::NeoForge, "47.1.106")});
  // The loader is recognised but its version is not, and that must not turn into a vanilla answer.
  all.push_back({"the neoforge loader library without any version gives nothing",
                 {{"neo/neo.json", R"({"inheritsFrom":"1.20.4","libraries":[)" +
                                       library("net.neoforged.fancymodloader:loader:2.0.17") + "]}"}},
                 {},
                 "neo",
                 std::nullopt});
  all.push_back({"fabric, with names of fewer than three parts ignored",
                 {{"fabric/fabric.json", R"({"inheritsFrom":"1.20.4","libraries":[{"name":7},)" +
                                             library("net.fabricmc:fabric-loader") + "," +
                                             library("net.fabricmc:fabric-loader:0.15.7") + "]}"}},
                 {},
                 "fabric",
                 game("1.20.4", Loader::Fabric, "0.15.7")});
  // The Fabric loader library is present and would give Fabric 0.14.24 if the net.legacyfabric
  // group did not rule it out.
  all.push_back({"legacy fabric is not taken as fabric",
                 {{"legacy/legacy.json", R"({"inheritsFrom":"1.8.9","libraries":[)" +
                                             library("net.fabricmc:fabric-loader:0.14.24") + "," +
                                             library("net.legacyfabric:intermediary:1.8.9") + "]}"}},
                 {},
                 "legacy",
                 std::nullopt});
  // Fabric's library is listed first, so the result depends on the order of the rules and not on
  // that of the list.
  all.push_back({"quilt before fabric, game from the intermediary",
                 {{"quilt/quilt.json", R"({"libraries":[)" + library("net.fabricmc:fabric-loader:0.15.7") + "," +
                                           library("org.quiltmc:quilt-loader:0.23.1") + "," +
                                           library("net.fabricmc:intermediary:1.20.1") + "]}"}},
                 {},
                 "quilt",
                 game("1.20.1", Loader::Quilt, "0.23.1")});
  // Each library stands alone in a document that would otherwise read as vanilla 1.20.1.
  for (const char* marker : {"com.cleanroommc:cleanroom:0.2.4", "com.mumfrey:liteloader:1.12.2",
                             "optifine:OptiFine:1.20.1_HD_U_I6", "net.optifine:optifine:1.20.1"})
    all.push_back({std::string("marker library ") + marker,
                   {{"1.20.1/1.20.1.json", R"({"id":"1.20.1","libraries":[)" + library(marker) + "]}"}},
                   {},
                   "1.20.1",
                   std::nullopt});
  // The main class has none of the loader prefixes and the tweak class is in the game's own
  // launchwrapper package, so nothing speaks against vanilla. The game is then found inside the id
  // "1.20.1-OptiFine".
  all.push_back({"an optifine launchwrapper is no marker",
                 {{"1.20.1-OptiFine/1.20.1-OptiFine.json",
                   R"({"id":"1.20.1-OptiFine","mainClass":"net.minecraft.launchwrapper.Launch",)"
                   R"("minecraftArguments":"--tweakClass net.minecraft.launchwrapper.VanillaTweaker","libraries":[)" +
                       library("optifine:launchwrapper-of:2.3") + "]}"}},
                 {},
                 "1.20.1-OptiFine",
                 game("1.20.1", Loader::Vanilla)});
  // The id alone would give vanilla 1.20.1; the "cpw.mods" prefix is what stops it.
  all.push_back({"a loader's main class gives nothing",
                 {{"x/x.json", R"({"id":"1.20.1","mainClass":"cpw.mods.bootstraplauncher.BootstrapLauncher"})"}},
                 {},
                 "x",
                 std::nullopt});
  all.push_back({"a foreign tweak class gives nothing",
                 {{"x/x.json", R"({"id":"1.12.2","minecraftArguments":"--tweakClass optifine.OptiFineTweaker"})"}},
                 {},
                 "x",
                 std::nullopt});
  all.push_back({"inheriting without a known loader gives nothing",
                 {{"x/x.json", R"({"id":"x","inheritsFrom":"1.20.1",)" + vanilla_main + "}"}},
                 {},
                 "x",
                 std::nullopt});
  // The id would give 1.19, so the result shows that the jar is asked first. Its id is trimmed to
  // "24w14a / 6a3b" and then cut.
  all.push_back({"vanilla from the jar's version.json, cut at \" / \"",
                 {{"latest/latest.json", R"({"id":"latest-1.19",)" + vanilla_main + "}"}},
                 {{"latest/latest.jar", R"({"id":" 24w14a / 6a3b "})"}},
                 "latest",
                 game("24w14a", Loader::Vanilla)});
  all.push_back({"vanilla from the jar its document names",
                 {{"renamed/renamed.json", R"({"id":"renamed","jar":" 1.19.4 "})"}},
                 {{"1.19.4/1.19.4.jar", R"({"id":"1.19.4"})"}},
                 "renamed",
                 game("1.19.4", Loader::Vanilla)});
  all.push_back({"vanilla from its id when the jar is missing",
                 {{"1.20.4/1.20.4.json", R"({"id":"1.20.4",)" + vanilla_main + "}"}},
                 {},
                 "1.20.4",
                 game("1.20.4", Loader::Vanilla)});
  // "release" holds no game version, so the last clue, the requested folder name, decides.
  all.push_back({"vanilla from the requested name when the id names no game",
                 {{"1.16.5/1.16.5.json", R"({"id":"release"})"}},
                 {},
                 "1.16.5",
                 game("1.16.5", Loader::Vanilla)});
  // The jar says 1.20.3 and the document 1.20.4, so the result tells which of them was used.
  all.push_back({"a version.json of exactly 65,536 bytes is read",
                 {{"1.20.4/1.20.4.json", R"({"id":"1.20.4"})"}},
                 {{"1.20.4/1.20.4.jar", padded(R"({"id":"1.20.3")", version_json_limit)}},
                 "1.20.4",
                 game("1.20.3", Loader::Vanilla)});
  // One byte more than the limit loses the closing brace, the text no longer parses, and the id
  // decides instead.
  all.push_back({"a version.json cut off at 65,536 bytes is passed over",
                 {{"1.20.4/1.20.4.json", R"({"id":"1.20.4"})"}},
                 {{"1.20.4/1.20.4.jar", padded(R"({"id":"1.20.3")", version_json_limit + 1)}},
                 "1.20.4",
                 game("1.20.4", Loader::Vanilla)});
  // The chain is a, then b. The search for a parent starts at b, which names "a", so that name
  // comes out as the game although it is no real version.
  all.push_back(
      {"two documents inheriting from each other load once each",
       {{"a/a.json", R"({"inheritsFrom":"b","libraries":[)" + library("net.fabricmc:fabric-loader:0.15.7") + "]}"},
        {"b/b.json", R"({"inheritsFrom":"a"})"}},
       {},
       "a",
       game("a", Loader::Fabric, "0.15.7")});
  {
    // c1 inherits c2 ... c9; a ninth document would name 1.20.9.
    Case nine{"a chain of nine documents keeps eight", {}, {}, "c1", game("c9", Loader::Fabric, "0.15.7")};
    // Only c1 has the loader library. The eighth document, c8, is the last one kept and names c9
    // as its parent, so "c9" is the game.
    for (int i = 1; i <= 9; ++i) {
      const std::string id = "c" + std::to_string(i);
      const std::string parent = i == 9 ? "1.20.9" : "c" + std::to_string(i + 1);
      const std::string libraries =
          i == 1 ? ",\"libraries\":[" + library("net.fabricmc:fabric-loader:0.15.7") + "]" : "";
      nine.documents.push_back({id + "/" + id + ".json", R"({"inheritsFrom":")" + parent + "\"" + libraries + "}"});
    }
    all.push_back(std::move(nine));
  }
  // The id would give 1.20.1, but the clientVersion decides first and is then refused for its
  // space.
  all.push_back({"a clientVersion holding a space is not replaced by a later source",
                 {{"x/x.json", R"({"id":"1.20.1","clientVersion":"1.20 .1",)" + vanilla_main + "}"}},
                 {},
                 "x",
                 std::nullopt});
  // The raw string leaves the escape for the JSON parser to decode. The space takes three bytes in
  // UTF-8, so a test of single ASCII bytes would miss it.
  all.push_back({"a clientVersion holding an ideographic space",
                 {{"x/x.json", R"({"id":"1.20.1","clientVersion":"1.20\u30001",)" + vanilla_main + "}"}},
                 {},
                 "x",
                 std::nullopt});
  all.push_back({"a clientVersion is trimmed, Unicode white space included",
                 {{"x/x.json", R"({"id":"1.20.1","clientVersion":"\u00a0 1.20.2\t",)" + vanilla_main + "}"}},
                 {},
                 "x",
                 game("1.20.2", Loader::Vanilla)});
  all.push_back({"an empty game patch decides and fails",
                 {{"x/x.json", R"({"id":"1.20.1","patches":[{"id":"game","version":""}]})"}},
                 {},
                 "x",
                 std::nullopt});
  // In turn: an object that is never closed, a list in place of an object, no folder at all, and a
  // folder where the document should be, made by the "keep" file inside it.
  for (const char* requested : {"damaged", "list", "missing", "1.20.1"})
    all.push_back({std::string("no document: ") + requested,
                   {{"damaged/damaged.json", R"({"id":"1.20.1")"},
                    {"list/list.json", R"(["1.20.1"])"},
                    {"1.20.1/1.20.1.json/keep", ""}},
                   {},
                   requested,
                   std::nullopt});
  // From "<temp>/a/b/versions" the unchecked path would lead to "<temp>/outside.json"; the "keep"
  // file creates the folder that path passes through. Were it followed, the planted clientVersion
  // would beat the game patch.
  all.push_back({"an inheritsFrom that climbs out of versions stops the chain",
                 {{"mod/mod.json", R"({"inheritsFrom":"../../outside","patches":[{"id":"game","version":"1.20.1"}],)"
                                   R"("libraries":[)" +
                                       library("net.fabricmc:fabric-loader:0.15.7") + "]}"},
                  {"../../outside/keep", ""},
                  {"../../../outside.json", R"({"clientVersion":"1.0-planted"})"}},
                 {},
                 "mod",
                 game("1.20.1", Loader::Fabric, "0.15.7")});
  // The "keep" file creates the folder x, so the unchecked path "../x/../x.jar" would really reach
  // the planted jar beside "versions".
  all.push_back({"a jar name that climbs out of versions is skipped",
                 {{"1.20.4/1.20.4.json", R"({"id":"1.20.4","jar":"../x",)" + vanilla_main + "}"}, {"../x/keep", ""}},
                 {{"../x.jar", R"({"id":"1.0-planted"})"}},
                 "1.20.4",
                 game("1.20.4", Loader::Vanilla)});
  // 9 MiB is over the limit, so "1.0-big" is never seen, while the child's inheritsFrom still
  // names the game.
  all.push_back({"a document over 8 MiB stops the chain",
                 {{"mod/mod.json",
                   R"({"inheritsFrom":"1.20.1","libraries":[)" + library("net.fabricmc:fabric-loader:0.15.7") + "]}"},
                  {"1.20.1/1.20.1.json", padded(R"({"clientVersion":"1.0-big")", 9 * 1024 * 1024)}},
                 {},
                 "mod",
                 game("1.20.1", Loader::Fabric, "0.15.7")});
  return all;
}

TEST(Profile, ReadsTheVersionsOfAPlainFolder) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    tervane_testkit::TempDir dir;
    const fs::path versions = dir.path() / "a/b/versions";
    fs::create_directories(versions);
    for (const auto& document : c.documents) dir.write(fs::path("a/b/versions") / document.path, document.text);
    for (const auto& jar : c.jars) {
      fs::create_directories((versions / jar.path).parent_path());
      ASSERT_TRUE(tervane_archive::testing::write_zip(versions / jar.path, {{"version.json", jar.text}}));
    }
    EXPECT_EQ(shown(read(versions, c.requested)), shown(c.expected));
  }
}

TEST(Profile, ChainsStopAtCyclesAndMissingParents) {
  tervane_testkit::TempDir dir;
  // The spaces around "b" are trimmed before the name becomes a path part.
  dir.write("a/a.json", R"({"inheritsFrom":" b "})");
  dir.write("b/b.json", R"({"inheritsFrom":"a"})");
  dir.write("c/c.json", R"({"inheritsFrom":"gone"})");
  EXPECT_EQ(Chain::load(dir.path(), "a").ids, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Chain::load(dir.path(), "c").ids, (std::vector<std::string>{"c"}));
  EXPECT_TRUE(Chain::load(dir.path(), "gone").ids.empty());
}

TEST(Profile, ArgumentsAreTheFirstNonEmptyValueInChainOrder) {
  tervane_testkit::TempDir dir;
  // The first document's "--a" is its last token and its "--b" is followed by an empty one.
  dir.write("x/x.json", R"({"inheritsFrom":"y","arguments":{"game":["--b","","--b","first","--a"]}})");
  // The tokens are --a, from-y, --b, from-y, --c: the list comes first, then the text split at the
  // em space as well.
  dir.write("y/y.json", R"({"arguments":{"game":["--a","from-y"]},"minecraftArguments":"--b\u2003from-y --c"})");
  const auto chain = Chain::load(dir.path(), "x");
  // In x the "--a" has nothing after it, and the "first" behind the second "--b" is ignored
  // because the first one has an empty value. Both answers therefore come from y.
  EXPECT_EQ(chain.argument("--a"), "from-y");
  EXPECT_EQ(chain.argument("--b"), "from-y");
  EXPECT_EQ(chain.argument("--c"), std::nullopt);
}

TEST(Profile, GameInName) {
  // "11.2" fails since "1.2" follows a digit there and a two-digit major has to start with 2 to 9,
  // as in "25.1".
  const std::vector<std::pair<std::string_view, std::optional<std::string>>> names = {
      {"fabric-loader-0.15.7-1.20.4", "1.20.4"},
      {"24w14a", "24w14a"},
      {"1.21-pre2", "1.21-pre2"},
      {"OptiFine 1.8.9", "1.8.9"},
      {"11.2", std::nullopt},
      {"1.20.1-rc1-extra", "1.20.1-rc1"},
      {"25.1", "25.1"},
  };
  for (const auto& [name, expected] : names) EXPECT_EQ(game_in_name(name), expected) << name;
}

TEST(Profile, ForgeBuild) {
  EXPECT_EQ(forge_build("1.20.1-47.2.0"), "47.2.0");
  EXPECT_EQ(forge_build("1.7.10-10.13.4.1614-1.7.10"), "10.13.4.1614");
  EXPECT_EQ(forge_build("47.2.0"), "47.2.0");
  EXPECT_EQ(forge_build("1.20.1-"), "1.20.1-");
}

TEST(Profile, DetectionOffersTheVersionsItUnderstands) {
  tervane_testkit::TempDir dir;
  dir.write("game/versions/1.20.4/1.20.4.json", R"({"id":"1.20.4",)" + vanilla_main + "}");
  dir.write("game/versions/fabric-loader-0.15.7-1.20.4/fabric-loader-0.15.7-1.20.4.json",
            R"({"inheritsFrom":"1.20.4","libraries":[)" + library("net.fabricmc:fabric-loader:0.15.7") + "]}");
  // The parent 1.20.1 has no folder here; its name in inheritsFrom is enough for the game.
  dir.write("game/versions/1.20.1-forge-47.2.0/1.20.1-forge-47.2.0.json", forge_child + "}");
  // Its main class points to a loader that cannot be named, so this folder must be missing from
  // the list below.
  dir.write("game/versions/odd/odd.json", R"({"id":"odd","mainClass":"cpw.mods.bootstraplauncher.BootstrapLauncher"})");
  const auto games = detection::detect(dir.path() / "game", read);
  ASSERT_TRUE(games) << games.error().message();
  std::vector<std::string> found;
  for (const auto& g : *games) found.push_back(g.name + ": " + shown(game(g.game_version, g.loader, g.loader_version)));
  EXPECT_EQ(found,
            (std::vector<std::string>{"1.20.1-forge-47.2.0: 1.20.1 forge 47.2.0", "1.20.4: 1.20.4 vanilla (none)",
                                      "fabric-loader-0.15.7-1.20.4: 1.20.4 fabric 0.15.7"}));

  // One version is damaged and the other has no document. With nothing readable, detection gives
  // an error, not an empty list, and its wording is fixed here.
  dir.write("unreadable/versions/odd/odd.json", "{");
  fs::create_directories(dir.path() / "unreadable/versions/empty");
  EXPECT_EQ(detection::detect(dir.path() / "unreadable", read).error().message(),
            "could not tell which game this is: no version in it could be understood");
}

}  // namespace
}  // namespace tervane_core::instances::import_game::profile
