/*
 * Writes small zips into the fixture's data folder, imports them through the library and compares
 * the returned record, the game's files and the error text. Packs go through `import_pack_from`;
 * `import_file` is given packs, backups and another launcher's instance zips and has to tell them
 * apart by content. After failures the tests also look at `ids()`, the profiles folder or the
 * cache folder, because a refused import must leave nothing behind. The last test runs two imports
 * at once and shows that their unpacked files do not mix.
 */
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/std.h>
#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/library/library_test_support.hpp"
#include "tervane_testkit/file_contents.hpp"

namespace tervane_core::library {
namespace {

namespace fs = std::filesystem;
using tervane_archive::testing::write_zip;

class PackImportTest : public testing::LibraryTest {};

// The name has spaces around it, so a record named "Tiny" shows that the import trims it. The one
// listed file is marked unsupported on the client, so the pack imports although its address is on
// a host that the next test sees refused.
constexpr std::string_view kIndex =
    R"({"formatVersion":1,"game":"minecraft","name":" Tiny ","dependencies":{"minecraft":"1.21.1","fabric-loader":"0.16"},
        "files":[{"path":"mods/server.jar","hashes":{"sha1":"00"},"env":{"client":"unsupported"},
                  "downloads":["https://evil.test/s"]}]})";

TEST_F(PackImportTest, ImportsAModrinthPackAsANewGame) {
  const auto pack = data.path() / "tiny.mrpack";
  ASSERT_TRUE(write_zip(pack, {{"modrinth.index.json", std::string(kIndex)}, {"overrides/options.txt", "fov:1"}}));
  auto record = library->import_pack_from(pack);
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_EQ(record->name, "Tiny");
  EXPECT_EQ(record->game_version, "1.21.1");
  EXPECT_EQ(record->loader, Loader::Fabric);
  // Importing records the game and puts the override files in place, but the game does not count
  // as installed yet.
  EXPECT_FALSE(record->installed);
  EXPECT_EQ(tervane_testkit::file_contents(layout.game(record->id) / "options.txt"), "fov:1");
  EXPECT_EQ(ids(), std::vector<std::string>{record->id});
  EXPECT_EQ(settled, 1);
  ASSERT_EQ(logged().size(), 1u);
}

TEST_F(PackImportTest, ReportsFailuresInTheLibrarysWords) {
  const auto pack = data.path() / "pack.zip";
  // Pairs of zip entries and the whole message expected for them. The last case has no "install
  // failed: " prefix, unlike the other three.
  const std::pair<std::vector<tervane_archive::testing::ZipEntry>, std::string> cases[] = {
      {{{"modrinth.index.json",
         R"({"formatVersion":1,"game":"minecraft","name":"P","dependencies":{"minecraft":"1"},
             "files":[{"path":"mods/a.jar","hashes":{"sha1":"00"},"downloads":["https://evil.test/a"]}]})"}},
       R"(install failed: no trusted download source for "mods/a.jar")"},
      {{{"other.txt", ""}}, "install failed: invalid modpack: no modrinth.index.json"},
      {{{"modrinth.index.json",
         R"({"formatVersion":1,"game":"minecraft","name":"P\u0000x","dependencies":{"minecraft":"1"},"files":[]})"}},
       "install failed: name contains a control character"},
      {{{"manifest.json", "{}"}}, "no enabled content source reads CurseForge IDs"},
  };
  for (const auto& [entries, text] : cases) {
    // The same path is written again in each round, so the case under test is the content and not
    // the file name.
    ASSERT_TRUE(write_zip(pack, entries));
    auto record = library->import_pack_from(pack);
    ASSERT_FALSE(record) << text;
    EXPECT_EQ(record.error().message(), text);
    EXPECT_TRUE(ids().empty());
    // Accepts a profiles folder that was never made as well as an empty one; what must not exist
    // is a folder left by the failed import.
    EXPECT_FALSE(fs::exists(data.path() / "profiles") && !fs::is_empty(data.path() / "profiles"));
  }
  tervane_transfer::CancellationToken token;
  // Cancelled before the call, and with an index that imports in the first test, so the token
  // alone explains the failure.
  token.cancel();
  ASSERT_TRUE(write_zip(pack, {{"modrinth.index.json", std::string(kIndex)}}));
  EXPECT_EQ(library->import_pack_from(pack, token).error().kind(), ServiceError::Kind::Cancelled);
}

TEST_F(PackImportTest, ImportsAChosenFileByWhatItHolds) {
  // A folder and a missing path fail differently: the folder gets a message that quotes it, the
  // missing path an error of kind Io.
  EXPECT_EQ(library->import_file(data.path()).error().message(),
            fmt::format("install failed: {:?} is not a file", data.path().string()));
  EXPECT_EQ(library->import_file(data.path() / "missing.zip").error().kind(), ServiceError::Kind::Io);

  const auto pack = data.path() / "tiny.mrpack";
  ASSERT_TRUE(write_zip(pack, {{"modrinth.index.json", std::string(kIndex)}}));
  auto imported = library->import_file(pack);
  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_EQ(imported->name, "Tiny");

  // A backup of an existing game comes back as a second game: the id has to differ from the source
  // while the files are the same.
  const auto source = game("Saved");
  const auto backup = data.path() / "saved.zip";
  ASSERT_TRUE(library->backup_instance(source.id, backup));
  auto restored = library->import_file(backup);
  ASSERT_TRUE(restored) << restored.error().message();
  EXPECT_NE(restored->id, source.id);
  EXPECT_EQ(tervane_testkit::file_contents(layout.game(restored->id) / "options.txt"), "content of options.txt");

  tervane_transfer::CancellationToken token;
  token.cancel();
  // This backup was restored a few lines above, so the failure can come only from the cancelled
  // token.
  EXPECT_EQ(library->import_file(backup, token).error().message(), "operation was cancelled");
}

TEST_F(PackImportTest, ImportsAnotherLaunchersInstanceZip) {
  const auto zip = data.path() / "instance.zip";
  // Both marker files lie in the same folder, "My Pack", below the top of the zip. The log file is
  // there to show that it is left out of the imported game.
  ASSERT_TRUE(write_zip(zip, {{"My Pack/instance.cfg", "name=Their game\n"},
                              {"My Pack/mmc-pack.json",
                               R"({"components":[{"uid":"net.minecraft","version":"1.20.1"},
                                                 {"uid":"net.neoforged","version":"47.1"}]})"},
                              {"My Pack/.minecraft/options.txt", "fov:1"},
                              {"My Pack/.minecraft/logs/latest.log", "x"}}));
  auto record = library->import_file(zip);
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_EQ(record->name, "Their game");
  EXPECT_EQ(record->loader, Loader::NeoForge);
  EXPECT_EQ(record->loader_version, "47.1");
  EXPECT_EQ(tervane_testkit::file_contents(layout.game(record->id) / "options.txt"), "fov:1");
  EXPECT_FALSE(fs::exists(layout.game(record->id) / "logs"));
  // The cache folder may be absent or empty; an import must not leave its unpacked files there.
  EXPECT_TRUE(!fs::exists(layout.cache()) || fs::is_empty(layout.cache()));

  // The two marker files lie in different folders, "A" and "A/B", so no folder counts as an
  // instance. In the next zip both lie at the top level, which is accepted, and the failure moves
  // on to reading `{}`.
  ASSERT_TRUE(write_zip(zip, {{"A/mmc-pack.json", "{}"}, {"A/B/instance.cfg", ""}}));
  EXPECT_EQ(library->import_file(zip).error().message(), "install failed: the zip holds no instance");
  ASSERT_TRUE(write_zip(zip, {{"mmc-pack.json", "{}"}, {"instance.cfg", ""}}));
  EXPECT_EQ(library->import_file(zip).error().message(),
            "install failed: could not tell which game this is: missing field `components` at line 1 column 2");
  EXPECT_EQ(ids(), std::vector<std::string>{record->id});
  // `fs::is_empty` throws for a missing path, so here the cache folder has to exist and be empty.
  EXPECT_TRUE(fs::is_empty(layout.cache()));
}

TEST_F(PackImportTest, InstanceZipImportsStartedTogetherEachUseAFolderOfTheirOwn) {
  // The name an import of the same process and second would take is already in use.
  auto first = claim_import_folder(layout.cache(), 7, 100);
  auto second = claim_import_folder(layout.cache(), 7, 100);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->filename(), "prism-import-7-100");
  EXPECT_EQ(second->filename(), "prism-import-7-100-2");
  // Both claimed folders are removed by hand, since the last check of this test wants an empty
  // cache.
  fs::remove_all(*first);
  fs::remove_all(*second);

  std::vector<fs::path> zips;
  // Name and options text are the same word in each zip, so a game that got the other import's
  // files would show a text that differs from its name.
  for (std::string name : {"One", "Two"}) {
    zips.push_back(data.path() / (name + ".zip"));
    ASSERT_TRUE(write_zip(zips.back(),
                          {{name + "/instance.cfg", "name=" + name + "\n"},
                           {name + "/mmc-pack.json", R"({"components":[{"uid":"net.minecraft","version":"1.20.1"}]})"},
                           {name + "/.minecraft/options.txt", name}}));
  }
  Result<InstanceRecord> results[2];
  // Each thread writes its own element of `results`, so no lock is needed; the join has to come
  // before the results are read.
  std::thread other([&] { results[1] = library->import_file(zips[1]); });
  results[0] = library->import_file(zips[0]);
  other.join();
  for (const auto& result : results) {
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(tervane_testkit::file_contents(layout.game(result->id) / "options.txt"), result->name);
  }
  EXPECT_TRUE(fs::is_empty(layout.cache()));
}

}  // namespace
}  // namespace tervane_core::library
