// RecognitionCache: "cache/content.sqlite", shared by all games. It keeps the SHA-1 of every
// content file by (path, size, change time), the CurseForge fingerprint by SHA-1, and the
// content sources' answers (identification, newest fitting version, project summary) by key
// with an expiry. Expired answers stay readable for 7 days, so they can serve when a source
// fails.
//
//   RecognitionCache cache(data_root / "cache" / "content.sqlite");
//   auto sha1s = cache.sha1s(paths, clock.now());          // hashes only changed files
//   auto stored = cache.recall_now<std::optional<Version>>(keys);
//   cache.keep_now<std::optional<Version>>({{key, version, identify_lifetime}});
//
// The cache never reports an error: a database that cannot be opened or a failing statement
// counts as an empty cache, and what would have been written is lost for that call. Every call
// opens its own connection (busy timeout 2 s) and writes in one transaction. All calls block.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tervane_core/clock.hpp"
#include "tervane_core/content/model.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/storage/sqlite.hpp"

namespace tervane_core::content::installed {

// How long rows stay without use, and how long answers stay past their expiry.
inline constexpr std::uint64_t unused_row_lifetime = 2'592'000;
inline constexpr std::uint64_t expired_answer_grace = 604'800;

template <class T>
struct Stored {
  T value;
  bool fresh = false;
};

std::string identify_key(std::string_view source, std::string_view sha1);
std::string latest_key(std::string_view source, std::string_view sha1, instances::Loader loader,
                       std::string_view game_version);
std::string project_key(std::string_view source, std::string_view project);

class RecognitionCache {
 public:
  explicit RecognitionCache(std::filesystem::path path, const Clock& clock = Clock::system())
      : path_(std::move(path)), clock_(&clock) {}

  const std::filesystem::path& path() const noexcept { return path_; }

  std::expected<storage::Database, storage::SqliteError> open() const;
  // Empties every table in place, for readers may hold the file open; then gives the space back
  // when no reader is in the way. The one call that reports its failure.
  std::expected<void, storage::SqliteError> clear() const;

  // One SHA-1 per path, none for a file that cannot be read.
  std::vector<std::optional<std::string>> sha1s(const std::vector<std::filesystem::path>& paths,
                                                std::uint64_t now) const;
  // One fingerprint per (SHA-1, path), none for a file that cannot be read.
  std::vector<std::optional<std::uint32_t>> fingerprints(
      const std::vector<std::pair<std::string, std::filesystem::path>>& files, std::uint64_t now) const;

  // Only the keys found and decoded; a key given twice keeps its later reading.
  template <class T>
  std::map<std::string, Stored<T>> recall_now(const std::vector<std::string>& keys) const;
  // (key, answer, lifetime in seconds).
  template <class T>
  void keep_now(const std::vector<std::tuple<std::string, T, std::uint64_t>>& entries) const;

 private:
  // Raw rows: key to (value text, expires).
  std::map<std::string, std::pair<std::string, std::int64_t>> recall_rows(const std::vector<std::string>& keys) const;
  void keep_rows(const std::vector<std::tuple<std::string, std::string, std::uint64_t>>& rows) const;
  std::int64_t now_capped() const;

  std::filesystem::path path_;
  const Clock* clock_;
};

extern template std::map<std::string, Stored<std::optional<Version>>>
RecognitionCache::recall_now<std::optional<Version>>(const std::vector<std::string>&) const;
extern template std::map<std::string, Stored<ProjectSummary>> RecognitionCache::recall_now<ProjectSummary>(
    const std::vector<std::string>&) const;
extern template void RecognitionCache::keep_now<std::optional<Version>>(
    const std::vector<std::tuple<std::string, std::optional<Version>, std::uint64_t>>&) const;
extern template void RecognitionCache::keep_now<ProjectSummary>(
    const std::vector<std::tuple<std::string, ProjectSummary, std::uint64_t>>&) const;

}  // namespace tervane_core::content::installed
