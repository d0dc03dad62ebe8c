/*
 * Exercises pack export from the choice of paths to the finished archive. The fixture lays out a
 * small game folder in a temporary directory; collecting, linking and index building are tested on
 * their own, then packs are written and read back with the zip reader. A cancelled or failed
 * export must leave an existing destination, and the files beside it, as they were. Lists are
 * compared in order, so the expected values also fix the sorting and the sequence of entries.
 */
#include "tervane_core/instances/modpack/pack_export.hpp"

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances::modpack::pack_export {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::string>;

class PackExportTest : public ::testing::Test {
 protected:
  PackExportTest() {
    // The names cover cases the tests tell apart: a disabled mod, a jar in a subfolder, an
    // upper-case extension, a lock file, and a zip in a folder that linkable does not accept.
    for (const char* file : {"mods/a.jar", "mods/b.jar.disabled", "mods/sub/c.jar", "mods/d.JAR", "config/x.toml",
                             "saves/W/level.dat", "saves/W/session.lock", "resourcepacks/r.zip", "datapacks/d.zip"}) {
      dir.write((fs::path("game") / file).string(), std::string("bytes of ") + file);
    }
    fs::create_symlink(game / "config/x.toml", game / "config/link.toml");
  }

  // Names keep the archive's own order, so a comparison also checks the order of writing. Call it
  // on an archive whose writing has succeeded.
  Files entries(const fs::path& archive) {
    auto zip = tervane_archive::zip::Reader::open(archive);
    Files out;
    for (std::uint64_t i = 0; i < zip->count(); ++i) out.push_back(zip->entry(i)->name);
    return out;
  }

  tervane_testkit::TempDir dir;
  // Declared after dir because its initialiser calls dir.path(), and members are initialised in
  // order of declaration.
  fs::path game = dir.path() / "game";
};

TEST_F(PackExportTest, CollectsTheChosenFiles) {
  // mods/a.jar is chosen twice, by itself and through its folder, yet is listed once. The link,
  // the lock file and the missing path drop out without an error because other files remain.
  EXPECT_EQ(collect_files(game, {"mods", "mods/a.jar", "saves/", "config", "missing"}).value(),
            (Files{"config/x.toml", "mods/a.jar", "mods/b.jar.disabled", "mods/d.JAR", "mods/sub/c.jar",
                   "saves/W/level.dat"}));
  // With the lock file or the link as the sole choice, nothing is left after filtering, and that
  // is an error rather than an empty list.
  EXPECT_EQ(collect_files(game, {"saves/W/session.lock"}).error().message(), "nothing is chosen for the pack");
  EXPECT_EQ(collect_files(game, {"config/link.toml"}).error().kind(), ExportError::Kind::NothingChosen);
  EXPECT_EQ(collect_files(game, {"/etc"}).error().message(), R"("/etc" is not inside the game directory)");
  // The first .. cancels mods and the second climbs out of the game folder. The message shows the
  // path without its trailing slash.
  EXPECT_EQ(collect_files(game, {"mods/../../x/"}).error().message(),
            R"("mods/../../x" is not inside the game directory)");
  EXPECT_EQ(linkable(*collect_files(game, {"mods", "resourcepacks", "datapacks"})),
            (Files{"mods/a.jar", "resourcepacks/r.zip"}));
}

TEST_F(PackExportTest, PacksNothingReachedThroughALinkedFolder) {
  dir.write("elsewhere/inner/secret.txt", "not the game's");
  fs::create_symlink(dir.path() / "elsewhere", game / "shared");
  fs::create_symlink(dir.path() / "elsewhere", game / "mods/linked");
  // The link is tried as the chosen path itself and as a parent of it, since a test of the last
  // component alone would miss shared/inner. config/x.toml is added so that the result is a list
  // and not the nothing-chosen error.
  for (const char* chosen :
       {"shared", "shared/inner", "shared/inner/", "shared/inner/secret.txt", "mods/linked/inner"}) {
    EXPECT_EQ(collect_files(game, {chosen, "config/x.toml"}).value(), Files{"config/x.toml"}) << chosen;
  }
}

TEST(PackExportLinks, LinksOnlyTrustedMatches) {
  const std::vector<export_hashing::LinkCandidate> candidates = {{"mods/a.jar", "aa", "A", 1},
                                                                 {"mods/b.jar", "bb", "B", 2},
                                                                 {"mods/c.jar", "cc", "C", 3},
                                                                 {"mods/d.jar", "dd", "D", 4}};
  // For aa, the entry zz is passed over and the first equal hash wins. For bb, the first equal
  // hash has an untrusted address and the trusted one after it is not tried, so b.jar is not
  // linked. cc has an answer without a hash and dd has no answer, so neither is linked.
  const Identified answers = {
      {"aa", {{"zz", "https://cdn.modrinth.com/z"}, {"aa", "https://cdn.modrinth.com/a"}, {"aa", "https://x.test/"}}},
      {"bb", {{"bb", "https://evil.test/b"}, {"bb", "https://cdn.modrinth.com/b"}}},
      {"cc", {{std::nullopt, "https://cdn.modrinth.com/c"}}},
  };
  const auto linked = link_identified(candidates, answers);
  ASSERT_EQ(linked.size(), 1u);
  EXPECT_EQ(linked[0].path, "mods/a.jar");
  EXPECT_EQ(linked[0].url, "https://cdn.modrinth.com/a");
  EXPECT_EQ(linked[0].sha512, "A");
  EXPECT_EQ(linked[0].size, 1u);
}

TEST_F(PackExportTest, BuildsTheIndex) {
  // The padded name and version must come out trimmed, and a summary of blanks must leave no
  // summary key at all.
  ExportSpec spec{" Pack ", " 1.0 ", {}, "  ", ExportFormat::Modrinth};
  auto index = index_json(spec, "1.20.1", Loader::Fabric, "0.15",
                          {{"mods/a.jar", "11", "22", "https://cdn.modrinth.com/a.jar", 5}});
  ASSERT_TRUE(index) << index.error().message();
  EXPECT_EQ(*index, R"({
  "formatVersion": 1,
  "game": "minecraft",
  "versionId": "1.0",
  "name": "Pack",
  "files": [
    {
      "path": "mods/a.jar",
      "hashes": {
        "sha1": "11",
        "sha512": "22"
      },
      "env": {
        "client": "required",
        "server": "required"
      },
      "downloads": [
        "https://cdn.modrinth.com/a.jar"
      ],
      "fileSize": 5
    }
  ],
  "dependencies": {
    "fabric-loader": "0.15",
    "minecraft": "1.20.1"
  }
})");
  // What this writes, the pack reader reads back.
  auto read = parse_index(*index);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->loader_version, "0.15");

  spec.summary = " short ";
  EXPECT_NE(index_json(spec, "1", Loader::Vanilla, std::nullopt, {})->find(R"("summary": "short")"), std::string::npos);
  EXPECT_EQ(index_json(spec, "1", Loader::Forge, "", {}).error().message(),
            "the game has no loader version to put in the pack");
  EXPECT_EQ(prism_pack_json("1", Loader::Quilt, std::nullopt).error().kind(), ExportError::Kind::NoLoaderVersion);
  spec.version = " ";
  EXPECT_EQ(index_json(spec, "1", Loader::Vanilla, std::nullopt, {}).error().message(),
            "the pack needs a name and a version");
}

TEST_F(PackExportTest, WritesBothArchivesWhole) {
  const auto pack = dir.path() / "out.mrpack";
  tervane_archive::testing::write_bytes(pack, "old");
  // The last argument is an empty CancelTest. Calling an empty std::function throws, so the
  // writers have to test it before use.
  auto size = write_pack(pack, game, "{}", {"config/x.toml", "mods/a.jar"}, {});
  ASSERT_TRUE(size) << size.error().message();
  EXPECT_EQ(*size, fs::file_size(pack));
  EXPECT_EQ(entries(pack), (Files{"modrinth.index.json", "overrides/config/x.toml", "overrides/mods/a.jar"}));

  const auto zip = dir.path() / "out.zip";
  // instance.cfg holds one key per line, so a line break in the name would start a new line there;
  // it has to become a space.
  ASSERT_TRUE(write_prism(zip, game, "Two\nlines", "{}", {"mods/a.jar"}, {}));
  EXPECT_EQ(entries(zip), (Files{"instance.cfg", "mmc-pack.json", ".minecraft/mods/a.jar"}));
  auto reader = tervane_archive::zip::Reader::open(zip);
  EXPECT_EQ(reader->read_prefix(0, 100).value(), "InstanceType=OneSix\nname=Two lines\n");

  const std::string before = tervane_archive::testing::read_bytes(pack);
  int checks = 0;
  // Answers true at the second question alone, so the export has passed one check when it is
  // stopped and must act on that single answer.
  auto cancelled = write_pack(pack, game, "{}", {"config/x.toml", "mods/a.jar"}, [&] { return ++checks == 2; });
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().kind(), ExportError::Kind::Cancelled);
  EXPECT_EQ(tervane_archive::testing::read_bytes(pack), before);
  EXPECT_FALSE(fs::exists(dir.path() / "out.mrpack.part"));

  auto missing = write_pack(pack, game, "{}", {"gone.txt"}, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(tervane_archive::testing::read_bytes(pack), before);
  EXPECT_FALSE(fs::exists(dir.path() / "out.mrpack.part"));
}

// Two exports bound for one folder run at once: whether one finishes or is cancelled, it must
// not take, publish or remove what the other is writing. Files at the names a temporary could be
// given stand for the other export's.
TEST_F(PackExportTest, AnExportTouchesNothingBesideItsDestination) {
  const fs::path out = dir.path() / "out";
  struct Case {
    const char* name;
    bool prism;
    bool cancel;
  };
  for (const Case& c : {Case{"pack", false, false}, Case{"cancelled pack", false, true}, Case{"prism", true, false},
                        Case{"cancelled prism", true, true}}) {
    fs::remove_all(out);
    tervane_testkit::lay_out(out, {{"pack.mrpack.part", "another export"},
                                   {"pack.zip.part", "another export"},
                                   {".pack.mrpack.part", "another export"},
                                   {".pack.zip.part", "another export"}});
    const auto others = tervane_testkit::tree_snapshot(out);
    const fs::path destination = out / (c.prism ? "pack.zip" : "pack.mrpack");
    const CancelTest stop = [&] { return c.cancel; };
    auto written = c.prism ? write_prism(destination, game, "Pack", "{}", {"mods/a.jar"}, stop)
                           : write_pack(destination, game, "{}", {"mods/a.jar"}, stop);
    EXPECT_EQ(written.has_value(), !c.cancel) << c.name;
    auto after = tervane_testkit::tree_snapshot(out);
    // Erasing gives the number of keys removed: 1 when the archive was finished, 0 when the export
    // was cancelled. What remains has to equal the snapshot taken before the export.
    EXPECT_EQ(after.erase(destination.filename().string()), c.cancel ? 0u : 1u) << c.name;
    EXPECT_EQ(after, others) << c.name;
  }
}

TEST_F(PackExportTest, LargeFilesTakeZip64AndEntriesAreNotWritableByOthers) {
  // A limit of a few bytes stands in for 4 GiB: without ZIP64 such a file refused the export.
  const std::string big(5000, 'b');
  tervane_archive::testing::write_bytes(game / "mods" / "big.jar", big);
  for (const bool prism : {false, true}) {
    const auto out = dir.path() / (prism ? "big.zip" : "big.mrpack");
    auto size = prism ? write_prism(out, game, "Big", "{}", {"mods/a.jar", "mods/big.jar"}, {}, 1000)
                      : write_pack(out, game, "{}", {"mods/a.jar", "mods/big.jar"}, {}, 1000);
    ASSERT_TRUE(size) << size.error().message();
    const auto versions = tervane_archive::testing::versions_needed(tervane_archive::testing::read_bytes(out));
    const std::string prefix = prism ? ".minecraft/" : "overrides/";
    // The ZIP format asks for version 45 (4.5) to read ZIP64 entries and 20 (2.0) for plain
    // deflated ones. With the limit at 1000, the 5000 bytes of big.jar lie above it and the 19 of
    // a.jar below.
    EXPECT_EQ(versions.at(prefix + "mods/big.jar"), 45u);
    EXPECT_EQ(versions.at(prefix + "mods/a.jar"), 20u);
    auto reader = tervane_archive::zip::Reader::open(out);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->read_prefix(*reader->find(prefix + "mods/big.jar"), 10'000).value(), big);
    // 0100644 is a regular file that its owner may write and others may just read. The loop also
    // covers the index and configuration entries, not just the game's files.
    for (std::uint64_t i = 0; i < reader->count(); ++i)
      EXPECT_EQ(tervane_archive::zip::unix_mode(*reader->entry(i)), 0100644u) << reader->entry(i)->name;
  }
}

}  // namespace
}  // namespace tervane_core::instances::modpack::pack_export
