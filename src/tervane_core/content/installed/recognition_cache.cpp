/*
 * Keeps digests of local files and answers from content sources in one SQLite file, so that
 * repeated lookups can skip hashing and asking again. The digest calls share one path: look up
 * each input, compute what is missing from the file itself, then store the results and purge old
 * rows in a single transaction. Answers travel as JSON text: the templates convert between types
 * and text, while the raw row functions do the SQL. Times are whole seconds held as signed 64-bit
 * integers, because that is what an SQLite INTEGER column holds, so unsigned inputs are capped on
 * the way in.
 */
#include "tervane_core/content/installed/recognition_cache.hpp"

#include <limits>

#include <sys/stat.h>

#include "tervane_core/content/installed/fingerprint.hpp"
#include "tervane_core/content/installed/items.hpp"
#include "tervane_core/display.hpp"

namespace tervane_core::content::installed {
namespace {

namespace fs = std::filesystem;

// Runs on every open, which is why each statement has IF NOT EXISTS. Two paths with equal bytes
// have two rows in hashes but share one in fingerprints, whose key is the digest.
constexpr std::string_view schema =
    "CREATE TABLE IF NOT EXISTS hashes (path TEXT PRIMARY KEY, size INTEGER NOT NULL, changed INTEGER NOT NULL, "
    "sha1 TEXT NOT NULL, seen INTEGER NOT NULL);\n"
    "             CREATE TABLE IF NOT EXISTS fingerprints (sha1 TEXT PRIMARY KEY, murmur2 INTEGER NOT NULL, "
    "seen INTEGER NOT NULL);\n"
    "             CREATE TABLE IF NOT EXISTS answers (key TEXT PRIMARY KEY, value TEXT NOT NULL, expires INTEGER "
    "NOT NULL);";

constexpr auto max_signed = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// Without the cap, a value above the signed maximum would turn negative in the cast and look long
// expired.
std::int64_t capped(std::uint64_t value) { return static_cast<std::int64_t>(std::min(value, max_signed)); }

// Cutoff for purges, held at 0 instead of wrapping below it. With now 100 and a span of 2,592,000
// the cutoff is 0, and "seen<0" matches no stored time.
std::int64_t before(std::uint64_t now, std::uint64_t span) { return capped(now < span ? 0 : now - span); }

// Size and change time (ns) of a file that can be cached; none when either cannot be told.
std::optional<std::pair<std::int64_t, std::int64_t>> identity(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || status.st_mtim.tv_sec < 0 || status.st_size < 0) return std::nullopt;
  constexpr std::int64_t billion = 1'000'000'000;
  const std::int64_t seconds = status.st_mtim.tv_sec;
  // Checks that the multiplication and addition below fit before doing them. The limit is about
  // 9,223,372,036 seconds; a later time gives no identity, so the file is hashed on each call and
  // not stored.
  if (seconds > (std::numeric_limits<std::int64_t>::max() - status.st_mtim.tv_nsec) / billion) return std::nullopt;
  return std::pair{static_cast<std::int64_t>(status.st_size), seconds * billion + status.st_mtim.tv_nsec};
}

// Runs the batch in one transaction; any failure drops the whole batch.
template <class F>
void in_transaction(storage::Database& db, F&& batch) {
  auto tx = db.begin();
  if (!tx) return;
  // Leaving here skips the commit, so a batch must return false as soon as one of its statements
  // fails.
  if (!batch()) return;
  (void)tx->commit();
}

// Two layers of optional: the outer one is empty when the text cannot be decoded, the inner one
// when the stored answer is "no version". Merging them would make a remembered negative answer
// look like a missing one.
std::optional<std::optional<Version>> decode(tervane_json::Tag<std::optional<Version>>, std::string_view text) {
  auto value = optional_version_from_json(text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::optional<ProjectSummary> decode(tervane_json::Tag<ProjectSummary>, std::string_view text) {
  auto value = summary_from_json(text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace

// The leading word keeps the three kinds of answer apart in the one answers table. Changing a word
// or the field order orphans the rows already stored under the old form.
std::string identify_key(std::string_view source, std::string_view sha1) {
  return "identify\t" + std::string(source) + "\t" + std::string(sha1);
}

// Loader and game version are part of the key because the newest fitting version depends on both;
// the same file in two games can need two rows. The loader's display name is used, so renaming it
// also changes the keys.
std::string latest_key(std::string_view source, std::string_view sha1, instances::Loader loader,
                       std::string_view game_version) {
  return "latest\t" + std::string(source) + "\t" + std::string(sha1) + "\t" +
         std::string(instances::display_name(loader)) + "\t" + std::string(game_version);
}

std::string project_key(std::string_view source, std::string_view project) {
  return "project\t" + std::string(source) + "\t" + std::string(project);
}

std::expected<void, storage::SqliteError> RecognitionCache::clear() const {
  auto db = open();
  if (!db) return std::unexpected(std::move(db.error()));
  auto tx = db->begin();
  if (!tx) return std::unexpected(std::move(tx.error()));
  for (const char* table : {"DELETE FROM hashes", "DELETE FROM fingerprints", "DELETE FROM answers"}) {
    if (auto done = db->execute(table); !done) return std::unexpected(std::move(done.error()));
  }
  // The commit has to come before VACUUM, which SQLite refuses to run inside a transaction.
  if (auto done = tx->commit(); !done) return std::unexpected(std::move(done.error()));
  (void)db->execute("VACUUM");  // only the file's size; busy readers leave it as it is
  return {};
}

std::expected<storage::Database, storage::SqliteError> RecognitionCache::open() const {
  std::error_code code;
  fs::create_directories(path_.parent_path(), code);
  if (code) return std::unexpected(storage::SqliteError(0, "cannot create " + quoted(display(path_.parent_path()))));
  auto db = storage::Database::open(path_, {.create = true, .busy_timeout = std::chrono::milliseconds(2000)});
  if (!db) return db;
  if (auto created = db->execute(schema); !created) return std::unexpected(created.error());
  return db;
}

// Looks each path up by name, size and time together, so a change in either stamp is a miss and
// the file is hashed again. Results keep the order of the paths, with one entry for each.
std::vector<std::optional<std::string>> RecognitionCache::sha1s(const std::vector<fs::path>& paths,
                                                                std::uint64_t now) const {
  auto db = open();
  std::optional<storage::Statement> lookup;
  if (db)
    if (auto statement = db->prepare("SELECT sha1 FROM hashes WHERE path=?1 AND size=?2 AND changed=?3"))
      lookup.emplace(std::move(*statement));
  std::vector<std::optional<std::string>> out;
  out.reserve(paths.size());
  std::vector<std::tuple<std::string, std::int64_t, std::int64_t, std::string>> rows;
  for (const fs::path& path : paths) {
    // The stamp is taken before hashing. If the file is modified meanwhile, the row carries the
    // older stamp and the next call misses instead of trusting that digest.
    const auto stamp = identity(path);
    if (!stamp) {
      auto computed = items::sha1_hex(path);
      out.push_back(computed ? std::optional(std::move(*computed)) : std::nullopt);
      continue;
    }
    const std::string key = display(path);
    std::optional<std::string> sha1;
    if (lookup) {
      lookup->reset();
      if (lookup->bind_all(key, stamp->first, stamp->second)) {
        auto row = lookup->step();
        if (row && *row) sha1 = lookup->column_text(0);
      }
    }
    if (!sha1) {
      auto computed = items::sha1_hex(path);
      if (computed) sha1 = std::move(*computed);
    }
    // Hits are added too, not just new digests: writing them back renews their seen time, which
    // protects them from the purge.
    if (sha1) rows.emplace_back(key, stamp->first, stamp->second, *sha1);
    out.push_back(std::move(sha1));
  }
  // Destroys the statement, unlike lookup->reset() above, which rewinds it for the next key. No
  // read is then left open on this connection when the write begins.
  lookup.reset();
  if (!db) return out;
  in_transaction(*db, [&] {
    for (const auto& [key, size, changed, sha1] : rows)
      if (!db->run("INSERT INTO hashes (path, size, changed, sha1, seen) VALUES (?1, ?2, ?3, ?4, ?5) "
                   "ON CONFLICT(path) DO UPDATE SET size=?2, changed=?3, sha1=?4, seen=?5",
                   key, size, changed, sha1, capped(now)))
        return false;
    // Purges after the upserts, so rows used in this call already carry the new time. A row last
    // seen exactly 2,592,000 seconds ago stays; one second more removes it.
    return db->run("DELETE FROM hashes WHERE seen<?1", before(now, unused_row_lifetime)).has_value();
  });
  return out;
}

// The caller's SHA-1 is the key and is not compared with the file, so the path is read only on a
// miss.
std::vector<std::optional<std::uint32_t>> RecognitionCache::fingerprints(
    const std::vector<std::pair<std::string, fs::path>>& files, std::uint64_t now) const {
  auto db = open();
  std::optional<storage::Statement> lookup;
  if (db)
    if (auto statement = db->prepare("SELECT murmur2 FROM fingerprints WHERE sha1=?1"))
      lookup.emplace(std::move(*statement));
  std::vector<std::optional<std::uint32_t>> out;
  out.reserve(files.size());
  std::vector<std::pair<std::string, std::uint32_t>> rows;
  for (const auto& [sha1, path] : files) {
    std::optional<std::uint32_t> found;
    if (lookup) {
      lookup->reset();
      if (lookup->bind(1, sha1)) {
        auto row = lookup->step();
        if (row && *row) {
          const std::int64_t value = lookup->column_int64(0);
          // A number outside 0 to 4,294,967,295 counts as a miss; the recomputed fingerprint then
          // overwrites the row.
          if (value >= 0 && value <= std::numeric_limits<std::uint32_t>::max())
            found = static_cast<std::uint32_t>(value);
        }
      }
    }
    if (!found) {
      if (auto computed = fingerprint::of_file(path)) {
        found = *computed;
        rows.emplace_back(sha1, *computed);
      }
    }
    out.push_back(found);
  }
  lookup.reset();
  if (!db) return out;
  in_transaction(*db, [&] {
    for (const auto& [sha1, murmur2] : rows)
      if (!db->run("INSERT INTO fingerprints (sha1, murmur2, seen) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(sha1) DO UPDATE SET murmur2=?2, seen=?3",
                   sha1, murmur2, capped(now)))
        return false;
    // Only computed fingerprints are in rows, so hits get their seen time renewed here, before the
    // purge below.
    for (const auto& file : files)
      if (!db->run("UPDATE fingerprints SET seen=?2 WHERE sha1=?1", file.first, capped(now))) return false;
    return db->run("DELETE FROM fingerprints WHERE seen<?1", before(now, unused_row_lifetime)).has_value();
  });
  return out;
}

std::int64_t RecognitionCache::now_capped() const { return capped(clock_->now()); }

std::map<std::string, std::pair<std::string, std::int64_t>> RecognitionCache::recall_rows(
    const std::vector<std::string>& keys) const {
  std::map<std::string, std::pair<std::string, std::int64_t>> rows;
  auto db = open();
  if (!db) return rows;
  auto lookup = db->prepare("SELECT value, expires FROM answers WHERE key=?1");
  if (!lookup) return rows;
  for (const std::string& key : keys) {
    lookup->reset();
    // A key that fails to bind or has no row is skipped alone; the others are still read.
    if (!lookup->bind(1, key)) continue;
    auto row = lookup->step();
    if (!row || !*row) continue;
    rows.insert_or_assign(key, std::pair{lookup->column_text(0), lookup->column_int64(1)});
  }
  return rows;
}

// Also purges, even when rows is empty. Recall does not apply the grace period itself, so an old
// answer stays readable until a call here deletes it.
void RecognitionCache::keep_rows(const std::vector<std::tuple<std::string, std::string, std::uint64_t>>& rows) const {
  const std::uint64_t now = clock_->now();
  auto db = open();
  if (!db) return;
  in_transaction(*db, [&] {
    for (const auto& [key, value, lifetime] : rows) {
      // Tests for overflow before adding. At time 1,700,000,000 a lifetime of 1800 gives
      // 1,700,001,800, while the largest lifetime saturates and is then capped to the signed
      // maximum.
      const std::uint64_t expires = lifetime > std::numeric_limits<std::uint64_t>::max() - now
                                        ? std::numeric_limits<std::uint64_t>::max()
                                        : now + lifetime;
      if (!db->run("INSERT INTO answers (key, value, expires) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET value=?2, expires=?3",
                   key, value, capped(expires)))
        return false;
    }
    return db->run("DELETE FROM answers WHERE expires<?1", before(now, expired_answer_grace)).has_value();
  });
}

// T picks the decoder through the tag, as the row does not record its type. Text that does not
// decode is left out of the result, and its row remains until it is overwritten or purged.
template <class T>
std::map<std::string, Stored<T>> RecognitionCache::recall_now(const std::vector<std::string>& keys) const {
  const std::int64_t now = now_capped();
  std::map<std::string, Stored<T>> out;
  for (auto& [key, row] : recall_rows(keys)) {
    auto value = decode(tervane_json::Tag<T>{}, row.first);
    if (!value) continue;
    // Strictly greater: an answer expiring at 1,700,001,800 is fresh at 1,700,001,799 and stale
    // one second later, yet it is returned either way.
    out.insert_or_assign(key, Stored<T>{std::move(*value), row.second > now});
  }
  return out;
}

template <class T>
void RecognitionCache::keep_now(const std::vector<std::tuple<std::string, T, std::uint64_t>>& entries) const {
  std::vector<std::tuple<std::string, std::string, std::uint64_t>> rows;
  rows.reserve(entries.size());
  for (const auto& [key, value, lifetime] : entries) rows.emplace_back(key, to_json(value), lifetime);
  keep_rows(rows);
}

// The template bodies live in this file, so other files can link only the types instantiated here.
// A further type needs a decode overload, a to_json and its own lines here and in the header.
template std::map<std::string, Stored<std::optional<Version>>> RecognitionCache::recall_now<std::optional<Version>>(
    const std::vector<std::string>&) const;
template std::map<std::string, Stored<ProjectSummary>> RecognitionCache::recall_now<ProjectSummary>(
    const std::vector<std::string>&) const;
template void RecognitionCache::keep_now<std::optional<Version>>(
    const std::vector<std::tuple<std::string, std::optional<Version>, std::uint64_t>>&) const;
template void RecognitionCache::keep_now<ProjectSummary>(
    const std::vector<std::tuple<std::string, ProjectSummary, std::uint64_t>>&) const;

}  // namespace tervane_core::content::installed
