/*
 * Publishes natives folders from small zip archives written on the spot and checks what is on disk
 * afterwards. Each test builds a Natives fixture, writes archives into its temporary folder, calls
 * publish and compares the result or error with the folder's contents. Tests about replacing or
 * keeping a folder first put an old file in it. Two tests run the publication under seccomp
 * filters, one killing it at a rename and one without name exchanges, and both skip where such
 * filters cannot be set up.
 */
#include "tervane_core/minecraft/install/native.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/minecraft/install/kill_at_rename_test_support.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::minecraft::install {
namespace {

namespace fs = std::filesystem;
using tervane_archive::testing::declare_size;
using tervane_archive::testing::write_zip;
using tervane_archive::testing::ZipEntry;

struct Natives {
  tervane_testkit::TempDir dir;
  // Initialised from dir, so dir must stay declared above it. Archives go to the root of dir, not
  // beside this folder, which keeps them out of the count siblings takes.
  fs::path natives = dir.path() / "versions" / "1.0" / "natives";

  fs::path archive(const std::string& name, const std::vector<ZipEntry>& entries) {
    const fs::path path = dir.path() / name;
    EXPECT_TRUE(write_zip(path, entries));
    return path;
  }
  std::expected<NativePublication, NativeError> publish(std::vector<NativeBundle> bundles, ArchiveLimits limits = {}) {
    // The empty last argument stands for a token nobody cancels; the cancellation test calls the
    // publisher directly to pass its own.
    return NativePublisher(limits).publish(bundles, natives, {});
  }
  // Only the natives folder itself may remain beside it.
  std::size_t siblings() const { return std::distance(fs::directory_iterator(natives.parent_path()), {}); }
};

TEST(NativePublication, unpacks_bundles_in_order_without_excluded_entries_and_replaces_the_folder) {
  Natives n;
  fs::create_directories(n.natives);
  std::ofstream(n.natives / "stale.so") << "old";
  // Both archives hold lib/x.so, so the content left on disk shows which bundle was unpacked last.
  // The entry empty/ is a directory by its name and Unix mode, and must appear as a folder without
  // raising the file count.
  auto first = n.archive("a.jar", {{"META-INF/MANIFEST.MF", "m"},
                                   {"lib/x.so", "first"},
                                   {"a.so", "a"},
                                   {.name = "empty/",
                                    .content = "",
                                    .encrypted = false,
                                    .attributes = tervane_archive::testing::Attributes::Unix,
                                    .unix_mode = 040755}});
  auto second = n.archive("b.jar", {{"lib/x.so", "second"}});
  // excluding works on an rvalue, hence the temporary bundle. The prefix applies to this bundle
  // alone; the second one has no exclusions.
  auto published = n.publish({NativeBundle{first, {}}.excluding(std::vector<std::string>{"META-INF/"}), {second, {}}});
  ASSERT_TRUE(published.has_value()) << published.error().message();
  EXPECT_EQ(published->files, 2u);  // lib/x.so counts once
  EXPECT_EQ(tervane_testkit::file_contents(n.natives / "lib" / "x.so"), "second");
  EXPECT_FALSE(fs::exists(n.natives / "META-INF"));
  EXPECT_TRUE(fs::is_directory(n.natives / "empty"));
  EXPECT_FALSE(fs::exists(n.natives / "stale.so"));
  EXPECT_EQ(n.siblings(), 1u);

  // Nothing to unpack leaves the folder alone.
  ASSERT_EQ(n.publish({})->files, 0u);
  EXPECT_TRUE(fs::exists(n.natives / "a.so"));
}

// A kill while the new folder moves in leaves a natives folder, old or new: without one the
// game does not start until the next repair.
TEST(NativePublication, a_kill_at_any_step_leaves_the_old_folder_or_the_new_one) {
  // Each round kills the publication one rename later, until a round finishes without being
  // killed. The bound in the loop stops the test if the fourth round is still killed.
  for (int nth = 1;; ++nth) {
    ASSERT_LE(nth, 4) << "more renames than a publication makes";
    // A fresh fixture for each round, because a killed run may leave its unfinished work behind.
    Natives n;
    fs::create_directories(n.natives);
    std::ofstream(n.natives / "a.so") << "old";
    auto bundle = n.archive("a.jar", {{"a.so", "new"}});
    auto status = testing::run_killed_at_rename(n.natives, nth, [&] { return n.publish({{bundle, {}}}).has_value(); });
    if (!status) GTEST_SKIP() << "no seccomp filters here";
    // A missing file becomes the word nothing, so the check below fails with a readable message
    // instead of reading a file that is not there.
    const std::string held =
        fs::exists(n.natives / "a.so") ? tervane_testkit::file_contents(n.natives / "a.so") : "nothing";
    EXPECT_TRUE(held == "old" || held == "new") << "killed at rename " << nth << ": " << held;
    // No signal means the publication made fewer than nth renames and ran to its end. Leftovers
    // are counted here and not in killed rounds, which had no chance to clean up.
    if (!WIFSIGNALED(*status)) {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
      EXPECT_EQ(held, "new");
      EXPECT_EQ(n.siblings(), 1u);
      break;
    }
  }
}

TEST(NativePublication, replaces_the_folder_where_names_cannot_be_exchanged) {
  Natives n;
  fs::create_directories(n.natives);
  std::ofstream(n.natives / "stale.so") << "old";
  auto bundle = n.archive("a.jar", {{"a.so", "new"}});
  // The result has two layers: empty when the filter could not be set up, otherwise whether the
  // publication succeeded.
  auto published = testing::run_without_exchanges([&] { return n.publish({{bundle, {}}}).has_value(); });
  if (!published) GTEST_SKIP() << "no seccomp filters here";
  EXPECT_TRUE(*published);
  EXPECT_EQ(tervane_testkit::file_contents(n.natives / "a.so"), "new");
  EXPECT_FALSE(fs::exists(n.natives / "stale.so"));
  EXPECT_EQ(n.siblings(), 1u);
}

TEST(NativePublication, counts_a_file_named_several_ways_once) {
  Natives n;
  // The first three names spell the same file, x/y.so, so the count is two with x/z.so, and the
  // last spelling's content, 3, is what remains.
  auto archive = n.archive("a.jar", {{"x//y.so", "1"}, {"x/./y.so", "2"}, {"x/y.so", "3"}, {"x/z.so", "4"}});
  auto published = n.publish({{archive, {}}});
  ASSERT_TRUE(published.has_value()) << published.error().message();
  EXPECT_EQ(published->files, 2u);
  EXPECT_EQ(tervane_testkit::file_contents(n.natives / "x" / "y.so"), "3");
}

TEST(NativePublication, refuses_hostile_entries_and_keeps_the_previous_folder) {
  struct Case {
    std::string name;
    NativeError::Kind kind;
  };
  // The last name starts with the excluded prefix META-INF/ and still has to be refused: an
  // exclusion must not let an entry skip the path check.
  const Case cases[] = {{"../x", NativeError::Kind::UnsafePath},
                        {"/x", NativeError::Kind::UnsafePath},
                        {"x\\y", NativeError::Kind::UnsafePath},
                        {"C:x", NativeError::Kind::UnsafePath},
                        {"META-INF/../../x", NativeError::Kind::UnsafePath}};
  for (const auto& c : cases) {
    Natives n;
    fs::create_directories(n.natives);
    std::ofstream(n.natives / "keep.so") << "old";
    // The good entry comes first, so a refusal at the second one must also discard ok.so and leave
    // the old folder as it was.
    auto archive = n.archive("a.jar", {{"ok.so", "1"}, {c.name, "2"}});
    auto published = n.publish({NativeBundle{archive, {}}.excluding(std::vector<std::string>{"META-INF/"})});
    ASSERT_FALSE(published.has_value()) << c.name;
    EXPECT_EQ(published.error().kind, c.kind) << c.name;
    EXPECT_TRUE(fs::exists(n.natives / "keep.so"));
    EXPECT_EQ(n.siblings(), 1u);
  }

  // A symbolic link recorded in the entry's mode.
  Natives n;
  auto archive = n.archive("link.jar", {{.name = "link.so",
                                         .content = "target",
                                         .encrypted = false,
                                         .attributes = tervane_archive::testing::Attributes::Unix,
                                         .unix_mode = 0120777}});
  auto published = n.publish({{archive, {}}});
  ASSERT_FALSE(published.has_value());
  EXPECT_EQ(published.error().message(), "unsupported archive entry \"link.so\" in " + archive.string());
}

TEST(NativePublication, an_entry_that_lies_about_its_size_fails_without_filling_the_disk) {
  Natives n;
  fs::create_directories(n.natives);
  std::ofstream(n.natives / "keep.so") << "old";
  // The entry really expands to 1,048,576 bytes but is then declared as 3. The expected message
  // reports 4 bytes, so reading stops at the first byte past the declared size instead of writing
  // out the whole megabyte.
  auto archive = n.archive("lying.jar", {{"big.so", std::string(1 << 20, 'x')}});
  declare_size(archive, "big.so", 3);
  auto published = n.publish({{archive, {}}});
  ASSERT_FALSE(published.has_value());
  EXPECT_EQ(published.error().kind, NativeError::Kind::Read) << published.error().message();
  EXPECT_EQ(published.error().message(),
            "cannot read archive " + archive.string() + ": entry \"big.so\" produced 4 bytes, expected 3");
  EXPECT_TRUE(fs::exists(n.natives / "keep.so"));
  EXPECT_EQ(n.siblings(), 1u);
}

TEST(NativePublication, limits_and_cancellation) {
  Natives n;
  // Limits run across the bundles of one publication. a.jar brings 3 entries and b.jar 2, so a
  // limit of 4 passes a.jar and fails in b.jar at 5; the expanded bytes add up the same way, one
  // byte per entry.
  auto a = n.archive("a.jar", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  auto b = n.archive("b.jar", {{"d", "4"}, {"e", "5"}});
  auto entries = n.publish({{a, {}}, {b, {}}}, {.max_entries = 4});
  ASSERT_FALSE(entries.has_value());
  EXPECT_EQ(entries.error().message(), "archive limit exceeded in " + b.string() + ": more than 4 entries");
  // Zero is refused as a limit; it does not mean unlimited.
  auto big = n.publish({{a, {}}}, {.max_entry_bytes = 0});
  EXPECT_EQ(big.error().kind, NativeError::Kind::LimitsNotPositive);
  auto expanded = n.publish({{a, {}}, {b, {}}}, {.max_expanded_bytes = 4});
  EXPECT_EQ(expanded.error().message(),
            "archive limit exceeded in " + b.string() + ": expanded content exceeds 4 bytes");
  // This fixture never creates the folder, so its absence shows that none of the three failures
  // published anything.
  EXPECT_FALSE(fs::exists(n.natives));

  tervane_transfer::CancellationToken token;
  token.cancel();
  auto cancelled = NativePublisher().publish({{a, {}}}, n.natives, token);
  EXPECT_EQ(cancelled.error().message(), "native publication was cancelled");
}

}  // namespace
}  // namespace tervane_core::minecraft::install
