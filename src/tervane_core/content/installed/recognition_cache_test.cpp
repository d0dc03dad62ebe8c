/*
 * Exercises the cache against real files and a real database in a temporary folder. Digest calls
 * get their time as an argument, while answers take it from a manual clock, so expiry and purging
 * are tested without waiting. The tests look at returned values and, where rows should vanish or
 * be replaced, at row counts read over a separate connection.
 */
#include "tervane_core/content/installed/recognition_cache.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/content/installed/fingerprint.hpp"
#include "tervane_core/content/installed/items.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::installed {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr std::uint64_t day = 86'400;

// Member order matters: the cache is built from dir and clock, so both must be declared before it.
class Cache : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir;
  ManualClock clock{std::chrono::system_clock::time_point(seconds(1'700'000'000))};
  RecognitionCache cache{dir.path() / "cache" / "content.sqlite", clock};

  std::int64_t count(std::string_view table) {
    auto db = cache.open();
    auto statement = db->prepare("SELECT COUNT(*) FROM " + std::string(table));
    (void)statement->step();
    return statement->column_int64(0);
  }

  // Rewrites the file with other bytes of the same length and its old change time.
  static void swap_bytes_quietly(const fs::path& path, std::string_view bytes) {
    // Writing sets a new time, so the old one is read first and put back last. The stream is a
    // temporary that closes at the end of its statement, before the time is restored.
    const auto when = fs::last_write_time(path);
    std::ofstream(path, std::ios::trunc) << bytes;
    fs::last_write_time(path, when);
  }
};

TEST_F(Cache, HashesAFileAgainOnlyWhenItChanged) {
  const fs::path a = dir.write("mods/a.jar", "aaaa");
  const fs::path missing = dir.path() / "mods" / "gone.jar";
  const auto first = cache.sha1s({a, missing}, 100);
  ASSERT_EQ(first.size(), 2U);
  EXPECT_EQ(first[0], items::sha1_hex(a).value());
  EXPECT_FALSE(first[1]);
  EXPECT_EQ(count("hashes"), 1);

  // Same path, size and time: the stored digest is used and the bytes are not read.
  swap_bytes_quietly(a, "bbbb");
  EXPECT_EQ(cache.sha1s({a}, 200)[0], first[0]);

  // Five seconds more breaks the match on time, so the new bytes are hashed at last. The count
  // stays 1 because the row for this path is replaced, not joined by a second.
  fs::last_write_time(a, fs::last_write_time(a) + seconds(5));
  EXPECT_EQ(cache.sha1s({a}, 300)[0], items::sha1_hex(a).value());
  EXPECT_EQ(count("hashes"), 1);
}

TEST_F(Cache, ForgetsHashesAndFingerprintsUnusedForThirtyDays) {
  const fs::path a = dir.write("a.jar", "a");
  const fs::path b = dir.write("b.jar", "b");
  const std::uint64_t start = 10 * unused_row_lifetime;
  cache.sha1s({a, b}, start);
  cache.sha1s({a}, start + 29 * day);
  // The cutoff is now start + 1. The row for b, last seen at start, falls below it, while the use
  // on day 29 and this one keep a.
  cache.sha1s({a}, start + 30 * day + 1);
  EXPECT_EQ(count("hashes"), 1);

  const std::string sha1 = items::sha1_hex(a).value();
  EXPECT_EQ(cache.fingerprints({{sha1, a}, {"other", b}}, start)[0], fingerprint::of_file(a).value());
  // This is a hit, so nothing is computed for a; its row survives only because the call renews the
  // seen time before purging. The row "other" goes.
  cache.fingerprints({{sha1, a}}, start + 30 * day + 1);
  EXPECT_EQ(count("fingerprints"), 1);
}

TEST_F(Cache, TakesAStoredFingerprintBySha1) {
  const fs::path a = dir.write("a.jar", "a");
  EXPECT_EQ(cache.fingerprints({{"same", a}}, 1)[0], fingerprint::of_file(a).value());
  // Another file with the same SHA-1 (as the caller says) is not read.
  EXPECT_EQ(cache.fingerprints({{"same", dir.path() / "missing"}}, 2)[0], fingerprint::of_file(a).value());
  // With neither a row nor a readable file there is nothing to return.
  EXPECT_FALSE(cache.fingerprints({{"new", dir.path() / "missing"}}, 2)[0]);
}

TEST_F(Cache, AnswersAreFreshUntilTheirExpiryAndKeptAWeekAfter) {
  const std::uint64_t t = clock.now();
  Version version;
  version.id = "v1";
  version.project_id = "p";
  cache.keep_now<std::optional<Version>>({{"k", version, 1800}, {"unknown", std::nullopt, 1800}});
  clock.advance(seconds(1799));
  auto stored = cache.recall_now<std::optional<Version>>({"k", "unknown", "absent"});
  // The stored "no version" counts as an answer, so two entries come back; "absent" was never kept
  // and is missing from the map.
  ASSERT_EQ(stored.size(), 2U);
  EXPECT_TRUE(stored.at("k").fresh);
  EXPECT_EQ(stored.at("k").value, version);
  EXPECT_FALSE(stored.at("unknown").value);
  // The clock now equals the expiry exactly, which is no longer fresh, though the answer is still
  // returned.
  clock.advance(seconds(1));
  EXPECT_FALSE(cache.recall_now<std::optional<Version>>({"k"}).at("k").fresh);

  // One second past the grace period: the cutoff becomes t + 1801, just above the stored expiry of
  // t + 1800.
  clock.set(std::chrono::system_clock::time_point(seconds(t + 1800 + expired_answer_grace + 1)));
  // Keeping nothing still runs the purge, which recalling alone would not do.
  cache.keep_now<std::optional<Version>>({});
  EXPECT_TRUE(cache.recall_now<std::optional<Version>>({"k"}).empty());
}

TEST_F(Cache, CapsAnOverflowingExpiryAndSkipsUndecodableAnswers) {
  cache.keep_now<std::optional<Version>>({{"forever", std::nullopt, std::numeric_limits<std::uint64_t>::max()}});
  auto db = cache.open();
  auto statement = db->prepare("SELECT expires FROM answers WHERE key='forever'");
  ASSERT_TRUE(statement->step().value());
  EXPECT_EQ(statement->column_int64(0), std::numeric_limits<std::int64_t>::max());
  // Inserted directly, as keep_now would write valid text. The expiry of 9 is long past, but
  // recall does not filter by it, so the empty result comes from the failed decoding.
  ASSERT_TRUE(db->run("INSERT INTO answers (key, value, expires) VALUES ('old', '{\"shape\":1}', 9)"));
  EXPECT_TRUE(cache.recall_now<ProjectSummary>({"old"}).empty());
}

TEST_F(Cache, WorksWithoutADatabase) {
  fs::create_directories(cache.path());  // a folder where the database file belongs
  const fs::path a = dir.write("a.jar", "a");
  EXPECT_EQ(cache.sha1s({a}, 1)[0], items::sha1_hex(a).value());
  EXPECT_EQ(cache.fingerprints({{"s", a}}, 1)[0], fingerprint::of_file(a).value());
  // The write is dropped silently, so the recall below finds nothing.
  cache.keep_now<std::optional<Version>>({{"k", std::nullopt, 10}});
  EXPECT_TRUE(cache.recall_now<std::optional<Version>>({"k"}).empty());
}

TEST(CacheKeys, JoinTheirFieldsWithTabs) {
  EXPECT_EQ(identify_key("tervane.modrinth", "abc"), "identify\ttervane.modrinth\tabc");
  EXPECT_EQ(latest_key("s", "abc", instances::Loader::NeoForge, "1.20.1"), "latest\ts\tabc\tNeoForge\t1.20.1");
  EXPECT_EQ(project_key("s", "p"), "project\ts\tp");
}

}  // namespace
}  // namespace tervane_core::content::installed
