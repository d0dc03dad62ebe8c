// The translation cache, "cache/translations.sqlite" under the data folder: translated texts
// under hashed keys, each with its expiry, trimmed on every write to the 10,000 newest rows and
// 64 MiB of values. Every failure is silent: a failed read is a miss, a failed write is lost.
//
// The generation counter voids writes made stale by an invalidation: a job reads it once at its
// start and passes it to every write; `invalidate` raises it, and a write whose generation is
// no longer current writes nothing. A write holds the counter's lock from that check to its
// commit, so an invalidation waits for a write in progress and every later stale write is a no-op.
//
//   Cache cache(layout.translation_cache());
//   const auto generation = cache.generation();
//   if (auto hit = cache.get(key, clock::now())) return *hit;
//   cache.put(key, translated, clock::now(), generation);
//
// Each operation opens its own connection (busy timeout 2 s) and blocks; callers run it on a
// worker. Copies share the counter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tervane_core/storage/sqlite.hpp"

namespace tervane_core::content::translation {

inline constexpr std::uint64_t translation_lifetime = 604'800;  // 7 days
inline constexpr std::uint64_t empty_lifetime = 600;            // a provider with no answer
inline constexpr std::int64_t max_rows = 10'000;
inline constexpr std::int64_t max_value_bytes = 67'108'864;

class Cache {
 public:
  // Touches no file.
  explicit Cache(std::filesystem::path path);

  // Creates the folders and the table when missing.
  static storage::SqlResult<storage::Database> open(const std::filesystem::path& path);

  // The value of a live row written at or before `now`.
  std::optional<std::string> get(const std::string& key, std::uint64_t now) const;
  void put(const std::string& key, const std::string& value, std::uint64_t now, std::uint64_t generation) const;
  void put_for(const std::string& key, const std::string& value, std::uint64_t now, std::uint64_t generation,
               std::uint64_t lifetime) const;

  std::uint64_t generation() const;
  void invalidate() const;
  // Invalidates, then deletes every row in place (readers may hold the file open) and gives
  // the space back when no reader is in the way.
  storage::SqlResult<void> clear() const;
  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  struct Generation {
    std::mutex lock;
    std::uint64_t value = 0;  // guarded by lock
  };
  std::filesystem::path path_;
  std::shared_ptr<Generation> generation_ = std::make_shared<Generation>();
};

}  // namespace tervane_core::content::translation
