/*
 * Checks manifest parsing, archive reading, index building and the download host list, mostly
 * through tables of small inputs. The manifest tests feed JSON text to the parser directly, and
 * only the archive test writes real files, in a temporary folder. The index tests skip parsing:
 * they build a Manifest and resolved files by hand, so each outcome can be traced to one entry.
 * Expected messages are spelled out, which makes the wording and the order of the refusals part of
 * what is tested.
 */
#include "tervane_core/instances/modpack/curseforge.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/quoting.hpp"

namespace tervane_core::instances::modpack::curseforge {
namespace {

using tervane_archive::testing::ZipEntry;

// Puts loaders inside the "modLoaders" array and extra right after the "minecraft" object, so
// extra must begin with a comma when it is not empty. The doubled braces are fmt escapes for
// single ones. The spaces in " Pack " let callers see that the name is trimmed.
std::string manifest_with(std::string_view loaders, std::string_view extra = "") {
  return fmt::format(R"({{"manifestType":"minecraftModpack","name":" Pack ","version":"1","author":"me",
                          "minecraft":{{"version":"1.20.1","modLoaders":[{}]}}{}}})",
                     loaders, extra);
}

TEST(CurseForgeManifest, ChoosesAndReadsTheLoader) {
  // Each row holds the array content, the expected loader and the expected version. The two quilt
  // rows differ only in the primary flag: with it the second entry wins, without it the first. The
  // last row is chosen but has no id, which leaves Vanilla.
  const std::tuple<std::string, Loader, std::optional<std::string>> cases[] = {
      {"", Loader::Vanilla, std::nullopt},
      {R"({"id":"forge-47.2.0"})", Loader::Forge, "47.2.0"},
      {R"({"id":"Fabric-0.15.3","primary":true})", Loader::Fabric, "0.15.3"},
      {R"({"id":"neoforge-1.20.1-47.1.84"})", Loader::NeoForge, "47.1.84"},
      {R"({"id":"neoforge-47.1.84"})", Loader::NeoForge, "47.1.84"},
      {R"({"id":"quilt-0.20"},{"id":"forge-1","primary":true})", Loader::Forge, "1"},
      {R"({"id":"quilt-0.20"},{"id":"forge-1"})", Loader::Quilt, "0.20"},
      {R"({"primary":true})", Loader::Vanilla, std::nullopt},
  };
  for (const auto& [loaders, loader, version] : cases) {
    auto manifest = parse_manifest(manifest_with(loaders));
    // Must be an ASSERT, since the lines below dereference the result.
    ASSERT_TRUE(manifest) << loaders << ": " << manifest.error().message();
    EXPECT_EQ(manifest->loader, loader) << loaders;
    EXPECT_EQ(manifest->loader_version, version) << loaders;
    EXPECT_EQ(manifest->name, "Pack");
    EXPECT_EQ(manifest->game_version, "1.20.1");
    // The helper writes no "overrides" key, so this is the default folder name.
    EXPECT_EQ(manifest->overrides, "overrides");
  }
}

TEST(CurseForgeManifest, ReadsFilesAndOverrides) {
  // This manifest also leaves out the type and the loaders, neither of which is required.
  auto manifest = parse_manifest(
      R"({"name":"P","minecraft":{"version":"1.20.1"},"overrides":"/extra/files/",
          "files":[{"projectID":12,"fileID":3456},{"projectID":7,"fileID":8,"required":false}]})");
  ASSERT_TRUE(manifest) << manifest.error().message();
  EXPECT_EQ(manifest->overrides, "extra/files");
  // The first file has no "required" key and reads as true. The numeric IDs come back as text.
  EXPECT_EQ(manifest->files, (std::vector<ManifestFile>{{"12", "3456", true}, {"7", "8", false}}));
  // The values are JSON literals, quotes included. Both are empty once slashes are stripped, so
  // they give the same folder as a missing key.
  for (const std::string_view value : {R"("")", R"("/")"}) {
    auto plain = parse_manifest(fmt::format(R"({{"name":"P","minecraft":{{"version":"1"}},"overrides":{}}})", value));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->overrides, "overrides");
  }
}

TEST(CurseForgeManifest, RefusalsInTheirOrder) {
  // Pairs of manifest text and the expected start of the message; an empty message only asks for a
  // refusal. Some rows have two faults to pin the order: the blank game version also lacks a pack
  // name, and the blank pack name with an incomplete file reports the file first.
  const std::pair<std::string, std::string> cases[] = {
      {"[1", ""},
      {R"({"manifestType":"MinecraftModpack","name":"P","minecraft":{"version":"1"}})",
       "invalid modpack: not a Minecraft modpack"},
      {R"({"name":"P","minecraft":null})", "invalid modpack: no minecraft section"},
      {R"({"minecraft":{"version":" "}})", "invalid modpack: no minecraft version"},
      {manifest_with(R"({"id":"forge"})"), R"(invalid modpack: unknown mod loader "forge")"},
      {manifest_with(R"({"id":"forge-"})"), R"(invalid modpack: unknown mod loader "forge-")"},
      {manifest_with(R"({"id":"forge- "})"), R"(invalid modpack: unknown mod loader "forge- ")"},
      {manifest_with(R"({"id":"liteloader-1.0"})"), R"(invalid modpack: unknown mod loader "liteloader-1.0")"},
      {manifest_with("", R"(,"overrides":"../up")"), R"(modpack contains an unsafe path "../up")"},
      {manifest_with("", R"(,"files":[{"projectID":1}])"), "invalid modpack: a file has no project or file ID"},
      {R"({"name":" ","minecraft":{"version":"1"},"files":[{"fileID":1}]})",
       "invalid modpack: a file has no project or file ID"},
      {R"({"name":" ","minecraft":{"version":"1"}})", "invalid modpack: the pack has no name"},
      {R"({"name":"P","name":"Q","minecraft":{"version":"1"}})", "invalid modpack: duplicate field `name`"},
      {R"({"name":"P","version":2,"minecraft":{"version":"1"}})", ""},
  };
  for (const auto& [text, message] : cases) {
    auto manifest = parse_manifest(text);
    ASSERT_FALSE(manifest) << text;
    // Only the beginning is compared, so the JSON reader may add details after the expected words.
    if (!message.empty()) {
      EXPECT_EQ(manifest.error().message().substr(0, message.size()), message) << text;
    }
    // The kind is derived from the expected text: the "../up" row must be UnsafePath, and every
    // other row must not be.
    EXPECT_EQ(manifest.error().kind() == ModpackError::Kind::UnsafePath, message.starts_with("modpack contains"));
  }
}

// The same path is rewritten for each case, so every read opens the file afresh.
TEST(CurseForgeManifest, ReadsTheArchive) {
  tervane_testkit::TempDir dir;
  const auto pack = dir.path() / "pack.zip";
  ASSERT_TRUE(tervane_archive::testing::write_zip(pack, {{"manifest.json", manifest_with(R"({"id":"fabric-0.15"})")}}));
  auto manifest = read_manifest(pack);
  ASSERT_TRUE(manifest) << manifest.error().message();
  EXPECT_EQ(manifest->loader, Loader::Fabric);

  // The content is valid here; only its place in a subfolder makes the manifest count as missing.
  ASSERT_TRUE(tervane_archive::testing::write_zip(pack, {{"sub/manifest.json", manifest_with("")}}));
  EXPECT_EQ(read_manifest(pack).error().message(), "invalid modpack: no manifest.json");
  // The bytes 0xFF and 0xFE never occur in UTF-8, so the text is refused before it reaches the
  // JSON parser.
  ASSERT_TRUE(tervane_archive::testing::write_zip(pack, {{"manifest.json", "\xff\xfe"}}));
  EXPECT_EQ(read_manifest(pack).error().message(), "invalid modpack: manifest is unreadable");
  tervane_archive::testing::write_bytes(pack, "not a zip");
  // A file that exists but is no zip gives Archive, while the missing path below gives Io.
  EXPECT_EQ(read_manifest(pack).error().kind(), ModpackError::Kind::Archive);
  EXPECT_EQ(read_manifest(dir.path() / "missing.zip").error().kind(), ModpackError::Kind::Io);
}

// Leaves title and page unset and fixes the size at 10, so a test sees the fallbacks to the file
// name and the project page unless it sets those fields itself.
ResolvedFile resolved(std::string project, std::string file, std::string name, std::string url,
                      std::optional<std::string> sha1 = std::nullopt, FileKind kind = FileKind::Mod) {
  return {std::move(project),
          std::move(file),
          "",
          std::move(url),
          std::move(name),
          std::move(sha1),
          std::nullopt,
          10,
          kind};
}

TEST(CurseForgeIndex, BuildsDownloadsAndManualDownloads) {
  Manifest manifest{"Pack", "1.20.1", "overrides", {}, "0.15", Loader::Fabric};
  // Pair 1/10 is listed twice and must give one download. Pair 3/30 has no resolved entry below,
  // and 2/20 is the only optional file.
  manifest.files = {{"1", "10", true}, {"2", "20", false}, {"1", "10", true}, {"3", "30", true}, {"4", "40", true},
                    {"5", "50", true}, {"6", "60", true},  {"7", "70", true}, {"8", "80", true}};
  std::vector<ResolvedFile> files = {
      resolved("1", "10", "old.jar", "https://edge.forgecdn.net/old"),
      resolved("1", "10", "a.jar", "https://edge.forgecdn.net/a", "aa"),  // the later answer wins
      resolved("2", "20", "b.jar", "https://edge.forgecdn.net/b"),
      resolved("4", "40", "shared.jar", "", "dd"),
      resolved("5", "50", "hidden.jar", ""),
      resolved("6", "60", "thing.bin", "https://edge.forgecdn.net/t", "ff", FileKind::Other),
      resolved("7", "70", "a.jar", "https://edge.forgecdn.net/other"),
      resolved("8", "80", "look.zip", "https://edge.forgecdn.net/r", std::nullopt, FileKind::ResourcePack),
  };
  // Index 4 is the 5/50 entry. With its own title and page it shows that given values win over the
  // fallbacks, which 6/60 covers.
  files[4].title = "Hidden";
  files[4].page = "https://example.invalid/hidden";
  // Only 4/40 has the hash "dd" and no URL of its own, so it is the one file that takes its
  // address from this map.
  auto index = curseforge::index(manifest, files, {{"dd", "https://cdn.modrinth.com/shared.jar"}});
  ASSERT_TRUE(index) << index.error().message();
  EXPECT_EQ(index->name, "Pack");
  EXPECT_EQ(index->loader, Loader::Fabric);
  EXPECT_EQ(index->loader_version, "0.15");
  EXPECT_EQ(index->folders, std::vector<std::string>{"overrides/"});
  // Files keep the manifest's order. 7/70 is absent because it also resolves to "mods/a.jar",
  // which 1/10 claimed earlier.
  EXPECT_EQ(index->files,
            (std::vector<PackFile>{{"mods/a.jar", {"https://edge.forgecdn.net/a"}, "aa", 10, ClientSupport::Required},
                                   {"mods/b.jar.disabled", {"https://edge.forgecdn.net/b"}, std::nullopt, 10},
                                   {"mods/shared.jar", {"https://cdn.modrinth.com/shared.jar"}, "dd", 10},
                                   {"resourcepacks/look.zip", {"https://edge.forgecdn.net/r"}, std::nullopt, 10}}));
  const std::string page = std::string(project_site);
  // One entry for each way to become pending: 3/30 is unresolved, 5/50 has neither a URL nor a
  // hash to look up, and 6/60 has a URL but no folder for its kind. Only 5/50 has a target path.
  EXPECT_EQ(index->pending,
            (std::vector<PendingDownload>{
                {"", "3/30", "", std::nullopt, 0, page + "/projects/3"},
                {"Hidden", "hidden.jar", "mods/hidden.jar", std::nullopt, 10, "https://example.invalid/hidden"},
                {"thing.bin", "thing.bin", "", "ff", 10, page + "/projects/6"},
            }));
}

TEST(CurseForgeIndex, RefusesAnUnsafeFileName) {
  Manifest manifest{"Pack", "1", "overrides", {{"1", "2", true}}, std::nullopt, Loader::Vanilla};
  // The name would climb out of the "mods" folder once joined to it.
  auto index = curseforge::index(manifest, {resolved("1", "2", "../up.jar", "https://edge.forgecdn.net/x")}, {});
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error().message(), R"(modpack contains an unsafe path "../up.jar")");
  // Hidden, misleading and overlong names are refused alike: the game would never list a dot
  // name, so the player could not see or remove it.
  for (const std::string& name :
       {std::string(".sodium.jar"), std::string("x\u202Eraj.exe"), std::string(252, 'a') + ".jar"}) {
    // U+202E makes the text after it display right to left, so "raj.exe" would look like
    // "exe.jar". The last name is 252 + 4 = 256 characters long.
    auto refused = curseforge::index(manifest, {resolved("1", "2", name, "https://edge.forgecdn.net/x")}, {});
    ASSERT_FALSE(refused) << name;
    // The expected name goes through the same quoting helper, so the test does not depend on how
    // special characters are shown.
    EXPECT_EQ(refused.error().message(), "modpack contains an unsafe path " + tervane_text::quoted(name)) << name;
  }
}

TEST(CurseForgeIndex, TrustsOnlyTheFileHosts) {
  EXPECT_TRUE(is_trusted_source("https://edge.forgecdn.net/files/1/2/a.jar"));
  // Host case and port make no difference.
  EXPECT_TRUE(is_trusted_source("https://MEDIAFILEZ.forgecdn.net:8443/files/a.jar"));
  EXPECT_TRUE(is_trusted_source("https://cdn.modrinth.com/data/a.jar"));
  EXPECT_FALSE(is_trusted_source("http://edge.forgecdn.net/a.jar"));
  // This host and the next both end in a listed name, so a comparison of endings alone would let
  // them through.
  EXPECT_FALSE(is_trusted_source("https://evil.edge.forgecdn.net/a.jar"));
  EXPECT_FALSE(is_trusted_source("https://notedge.forgecdn.net/a.jar"));
  EXPECT_FALSE(is_trusted_source("https://github.com/a.jar"));
  EXPECT_FALSE(is_trusted_source("not a url"));
}

}  // namespace
}  // namespace tervane_core::instances::modpack::curseforge
