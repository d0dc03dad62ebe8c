/*
 * Stores translated texts in one SQLite table, with a fresh connection for every read, write and
 * clear. Writes meet in put_for: time range checks, then the generation check under its lock, then
 * one transaction that drops expired rows, inserts, and trims by row count and by bytes. Reads
 * skip that lock and filter by time in the query, so an expired row is a miss even before a write
 * deletes it.
 */
#include "tervane_core/content/translation/cache.hpp"

#include <limits>
#include <system_error>

namespace tervane_core::content::translation {

namespace {

// SQLite integers are signed 64-bit; a larger time would turn negative in the cast and sort before
// every real one.
constexpr auto fits_i64 = [](std::uint64_t n) {
  return n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
};

}  // namespace

Cache::Cache(std::filesystem::path path) : path_(std::move(path)) {}

storage::SqlResult<storage::Database> Cache::open(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return std::unexpected(storage::SqliteError(14 /* SQLITE_CANTOPEN */, error.message()));
  storage::Database::Options options;
  options.busy_timeout = std::chrono::seconds(2);
  auto db = storage::Database::open(path, options);
  if (!db) return db;
  if (auto made = db->execute(
          "CREATE TABLE IF NOT EXISTS translations (key TEXT PRIMARY KEY, value TEXT NOT NULL, expires INTEGER NOT "
          "NULL, written INTEGER NOT NULL);");
      !made)
    return std::unexpected(made.error());
  return db;
}

std::optional<std::string> Cache::get(const std::string& key, std::uint64_t now) const {
  if (!fits_i64(now)) return std::nullopt;
  auto db = open(path_);
  if (!db) return std::nullopt;
  // A row written at 100 for 600 seconds is found from 100 through 699. If the clock is set back
  // before 100, the row is hidden, not deleted.
  auto statement = db->prepare("SELECT value FROM translations WHERE key=?1 AND expires>?2 AND written<=?2");
  if (!statement || !statement->bind_all(key, static_cast<std::int64_t>(now))) return std::nullopt;
  auto row = statement->step();
  if (!row || !*row) return std::nullopt;
  return statement->column_text(0);
}

void Cache::put(const std::string& key, const std::string& value, std::uint64_t now, std::uint64_t generation) const {
  put_for(key, value, now, generation, translation_lifetime);
}

void Cache::put_for(const std::string& key, const std::string& value, std::uint64_t now, std::uint64_t generation,
                    std::uint64_t lifetime) const {
  // The subtraction comes before the sum is used, so now + lifetime cannot wrap round to a small,
  // valid-looking expiry.
  if (!fits_i64(now) || lifetime > std::numeric_limits<std::uint64_t>::max() - now || !fits_i64(now + lifetime)) return;
  const auto written = static_cast<std::int64_t>(now);
  const auto expires = static_cast<std::int64_t>(now + lifetime);
  std::lock_guard lock(generation_->lock);
  if (generation_->value != generation) return;
  auto db = open(path_);
  if (!db) return;
  auto transaction = db->begin();
  if (!transaction) return;
  // Any failure returns before the commit; the transaction rolls back as it goes.
  if (!db->run("DELETE FROM translations WHERE expires<=?1", written)) return;
  if (!db->run("INSERT OR REPLACE INTO translations VALUES (?1,?2,?3,?4)", key, value, expires, written)) return;
  // LIMIT -1 means no limit, so this selects every row after the max_rows newest; the key settles
  // ties within one second.
  if (!db->run("DELETE FROM translations WHERE key IN (SELECT key FROM translations ORDER BY written DESC, key DESC "
               "LIMIT -1 OFFSET ?1)",
               max_rows))
    return;
  // Sums value bytes from the newest row down; the cast makes length count bytes, not characters.
  // Newest values of 40, 30 and 1 MiB give totals of 40, 70 and 71, so only the first stays under
  // 64 MiB.
  if (!db->run("DELETE FROM translations WHERE key IN (SELECT key FROM (SELECT key, SUM(length(CAST(value AS BLOB))) "
               "OVER (ORDER BY written DESC, key DESC) AS bytes FROM translations) WHERE bytes > ?1)",
               max_value_bytes))
    return;
  (void)transaction->commit();
}

std::uint64_t Cache::generation() const {
  std::lock_guard lock(generation_->lock);
  return generation_->value;
}

void Cache::invalidate() const {
  std::lock_guard lock(generation_->lock);
  ++generation_->value;
}

storage::SqlResult<void> Cache::clear() const {
  // Held to the end: a write that raced the invalidation cannot land after the delete.
  std::lock_guard lock(generation_->lock);
  // Raised before the file is opened, so older writes are void even when the clear itself fails.
  ++generation_->value;
  auto db = open(path_);
  if (!db) return std::unexpected(std::move(db.error()));
  if (auto done = db->execute("DELETE FROM translations"); !done) return std::unexpected(std::move(done.error()));
  (void)db->execute("VACUUM");
  // The rows are already gone here, so a VACUUM that fails still counts as a successful clear.
  return {};
}

}  // namespace tervane_core::content::translation
