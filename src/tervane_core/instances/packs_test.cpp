/*
 * Checks the recognition of archives and the unpacking of instance zips against small archives
 * written to a temporary folder. Sniffing is driven by a table of entry names and expected kinds.
 * Unpacking is checked by the returned folder, by what lies on disk afterwards, and by whether the
 * destination exists after a refusal, which tells an early refusal from a late one.
 */
#include "tervane_core/instances/packs.hpp"

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances::packs {
namespace {

namespace fs = std::filesystem;
using tervane_archive::testing::ZipEntry;
using tervane_testkit::file_contents;

TEST(Packs, SniffsTheKindByTheMarkersInOrder) {
  tervane_testkit::TempDir dir;
  const auto pack = dir.path() / "pack.zip";
  // Several rows hold two markers, or a near miss. "sub/manifest.json" and "mmc-pack.json.bak"
  // match nothing and end in the Modrinth fallback, and a backup outranks the instance marker
  // found inside its game files.
  const std::pair<std::vector<ZipEntry>, PackKind> cases[] = {
      {{{"manifest.json", "{}"}, {"modrinth.index.json", "{}"}}, PackKind::Modrinth},
      {{{"manifest.json", "{}"}}, PackKind::CurseForge},
      {{{"sub/manifest.json", "{}"}}, PackKind::Modrinth},
      {{{"Some Instance/mmc-pack.json", "{}"}, {"manifest.json", "{}"}}, PackKind::Instance},
      {{{"Some Instance/mmc-pack.json.bak", "{}"}}, PackKind::Modrinth},
      {{{"game/x/mmc-pack.json", "{}"}, {"tervane-backup.json", "{}"}}, PackKind::Backup},
      {{{"mmc-pack.json", "{}"}}, PackKind::Instance},
  };
  for (const auto& [entries, kind] : cases) {
    ASSERT_TRUE(tervane_archive::testing::write_zip(pack, entries));
    EXPECT_EQ(sniff_pack(pack), kind) << entries.front().name;
  }
  // An unreadable and a missing archive must give an answer as well, not an error.
  tervane_archive::testing::write_bytes(pack, "plain text");
  EXPECT_EQ(sniff_pack(pack), PackKind::Modrinth);
  EXPECT_EQ(sniff_pack(dir.path() / "missing.zip"), PackKind::Modrinth);
}

TEST(Packs, UnpacksAndFindsTheInstanceFolder) {
  tervane_testkit::TempDir dir;
  const auto zip = dir.path() / "instance.zip";
  // Three names try to leave the destination by a root slash, by climbing and by a drive letter.
  // The folder entry is written with backslashes and must still become Pack/empty.
  ASSERT_TRUE(tervane_archive::testing::write_zip(zip, {{"/abs.txt", "x"},
                                                        {"Pack/../../../escape.txt", "x"},
                                                        {"C:/drive.txt", "x"},
                                                        {"Pack\\empty\\", ""},
                                                        {"Pack/instance.cfg", "name=Pack"},
                                                        {"Pack/.minecraft/options.txt", "fov:1"}}));
  // Two levels that do not exist yet, so the unpacking has to create the parents too.
  const auto out = dir.path() / "out" / "deep";
  auto folder = unpack_instance_zip(zip, out, {});
  ASSERT_TRUE(folder) << folder.error().message();
  EXPECT_EQ(*folder, out / "Pack");
  EXPECT_EQ(file_contents(out / "Pack/.minecraft/options.txt"), "fov:1");
  EXPECT_TRUE(fs::is_directory(out / "Pack/empty"));
  // An absolute name is skipped, not made relative by dropping its slash.
  EXPECT_FALSE(fs::exists(out / "abs.txt"));
  // From out/deep/Pack, three steps up would land in the temporary folder itself; the next check
  // covers a stop one level earlier.
  EXPECT_FALSE(fs::exists(dir.path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "escape.txt"));
  EXPECT_FALSE(fs::exists(out / "drive.txt"));

  // With a config at both levels the destination itself must win.
  ASSERT_TRUE(tervane_archive::testing::write_zip(zip, {{"instance.cfg", ""}, {"Other/instance.cfg", ""}}));
  EXPECT_EQ(unpack_instance_zip(zip, dir.path() / "top", {}).value(), dir.path() / "top");

  // The first config lies two levels down, the second is a folder that merely has the right name.
  const std::vector<std::vector<ZipEntry>> refused = {
      {{"A/B/instance.cfg", ""}},
      {{"A/instance.cfg/", ""}},
  };
  for (const auto& entries : refused) {
    ASSERT_TRUE(tervane_archive::testing::write_zip(zip, entries));
    // The name lengths, 16 and 15, give each case its own destination, so leftovers of one cannot
    // influence the other.
    auto none = unpack_instance_zip(zip, dir.path() / "none" / std::to_string(entries.front().name.size()), {});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), "the zip holds no instance");
  }
}

TEST(Packs, RefusesWhatCannotBeUnpacked) {
  tervane_testkit::TempDir dir;
  const auto zip = dir.path() / "instance.zip";
  const auto out = dir.path() / "out";
  ASSERT_TRUE(
      tervane_archive::testing::write_zip(zip, {{"a", "1"}, {"b", "1"}, {"c", "1"}, {"d", "1"}, {"e", "12345678"}}));
  for (const char* name : {"a", "b", "c", "d"}) tervane_archive::testing::declare_size(zip, name, 0xFFFF'FFFEu);
  // 4 × (2^32 − 2) + 8 is exactly 16 GiB: allowed (the lying entries then fail to unpack).
  auto exact = unpack_instance_zip(zip, out, {});
  ASSERT_FALSE(exact);
  EXPECT_NE(exact.error().message(), "the zip is too large");
  // Removes whatever the first attempt left, so that the check after the next one proves the limit
  // is applied before the destination is created.
  fs::remove_all(out);
  // One byte more than the 8 that "e" really holds takes the sum just past the limit.
  tervane_archive::testing::declare_size(zip, "e", 9);
  auto over = unpack_instance_zip(zip, out, {});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "the zip is too large");
  EXPECT_FALSE(fs::exists(out));

  // The same file name without the third field is used further down, so it is the flag that causes
  // this refusal.
  ASSERT_TRUE(tervane_archive::testing::write_zip(zip, {{"instance.cfg", "x", true}}));
  auto locked = unpack_instance_zip(zip, out, {});
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().kind(), UnpackError::Kind::Failed);
  // The refusal falls in the first pass, before the destination is created.
  EXPECT_FALSE(fs::exists(out));

  tervane_archive::testing::write_bytes(zip, "not a zip");
  EXPECT_EQ(unpack_instance_zip(zip, out, {}).error().kind(), UnpackError::Kind::Failed);

  ASSERT_TRUE(tervane_archive::testing::write_zip(zip, {{"instance.cfg", "x"}}));
  tervane_transfer::CancellationToken token;
  // Cancelled before the call: the first pass does not look at the token, so the destination is
  // created and the write loop then stops at its first entry.
  token.cancel();
  auto cancelled = unpack_instance_zip(zip, out, token);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().kind(), UnpackError::Kind::Cancelled);
  EXPECT_TRUE(fs::is_directory(out));  // left for the caller
}

}  // namespace
}  // namespace tervane_core::instances::packs
