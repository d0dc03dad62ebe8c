/*
 * Checks the cache against a real database file in a temporary folder: lifetimes, generations, the
 * row limit and an unusable path, then the key hash on its own. Times are plain numbers passed in,
 * so no test waits for a clock.
 */
#include "tervane_core/content/translation/cache.hpp"

#include <gtest/gtest.h>

#include "tervane_core/content/translation/translation_service.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::translation {
namespace {

class TranslationCache : public ::testing::Test {
 protected:
  // Declared before the cache, whose path is built from it.
  tervane_testkit::TempDir dir;
  Cache cache{dir.path() / "cache" / "translations.sqlite"};
};

TEST_F(TranslationCache, RowsLiveTheirLifetimeAndNeverBeforeTheyWereWritten) {
  cache.put_for("k", "v", 100, cache.generation(), 600);
  EXPECT_EQ(cache.get("k", 699), "v");
  // The expiry is 100 + 600 = 700, and a row is already dead in its expiry second.
  EXPECT_EQ(cache.get("k", 700), std::nullopt);
  EXPECT_EQ(cache.get("k", 99), std::nullopt);
  // 2^63 is one more than a signed 64-bit integer holds, so get returns before it opens the file.
  EXPECT_EQ(cache.get("k", std::uint64_t{1} << 63), std::nullopt);
  cache.put("k", "w", 100, cache.generation());
  EXPECT_EQ(cache.get("k", 100 + 604'799), "w");
}

TEST_F(TranslationCache, AWritePreparedBeforeAnInvalidationWritesNothing) {
  const auto generation = cache.generation();
  cache.invalidate();
  cache.put("k", "v", 100, generation);
  EXPECT_EQ(cache.get("k", 101), std::nullopt);
  cache.put("k", "v", 100, cache.generation());
  EXPECT_EQ(cache.get("k", 101), "v");
  Cache copy = cache;
  copy.invalidate();
  // One invalidation came through the cache and one through its copy; both raised the shared
  // counter.
  EXPECT_EQ(cache.generation(), generation + 2);
}

TEST_F(TranslationCache, KeepsTheNewestTenThousandRows) {
  {
    auto db = Cache::open(cache.path());
    ASSERT_TRUE(db);
    auto transaction = db->begin();
    ASSERT_TRUE(transaction);
    // Fills the table exactly to its limit with write times 10, 10, 12, 13 and so on, so the next
    // put must push out one row, and the tie at 10 decides which.
    for (int i = 0; i < 10'000; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "k%05d", i);
      // Two rows share the oldest second: the smaller key counts as older.
      ASSERT_TRUE(db->run("INSERT INTO translations VALUES (?1, 'v', 999999, ?2)", std::string(name),
                          std::int64_t{i < 2 ? 10 : 10 + i}));
    }
    ASSERT_TRUE(transaction->commit());
  }
  cache.put("new", "v", 20'000, cache.generation());
  EXPECT_EQ(cache.get("k00000", 20'000), std::nullopt);
  EXPECT_EQ(cache.get("k00001", 20'000), "v");
  EXPECT_EQ(cache.get("new", 20'000), "v");
}

TEST_F(TranslationCache, AnUnusableFileIsAQuietMiss) {
  std::filesystem::create_directories(cache.path());  // a folder where the database should be
  cache.put("k", "v", 100, cache.generation());
  EXPECT_EQ(cache.get("k", 101), std::nullopt);
}

TEST(TranslationKey, HashesTheCompactArray) {
  // SHA-256 of ["src","p1","summary","mcim","zh-Hans","format-v1","Hi"].
  EXPECT_EQ(key("src", "p1", "summary", "mcim", "Hi"),
            "fabe378002dda865b4db648e72e9d450268c0d8e418db15b44c117115b0462b0");
  EXPECT_NE(key("src", "p1", "summary", "mcim", "Hi "), key("src", "p1", "summary", "mcim", "Hi"));
  // The quote only moves from the end of one field to the start of the next; the keys must still
  // differ.
  EXPECT_NE(key("a\"", "b", "c", "d", "\x01"), key("a", "\"b", "c", "d", "\x01"));
}

}  // namespace
}  // namespace tervane_core::content::translation
