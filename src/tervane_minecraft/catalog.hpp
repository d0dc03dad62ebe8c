// The game maker's version catalogue: every game version with the address of its release
// document, newest first, and the ids of the latest release and snapshot.
//
//   auto catalog = VersionCatalog::decode_json(text);   // CatalogError on failure
//   if (const CatalogEntry* entry = catalog->get("1.20.1")) fetch(entry->url);
//
// Unusable entries (no id, no address, a repeated id) are dropped without a report, so a
// partly damaged catalogue still offers what it can.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/record.hpp"

namespace tervane_minecraft {

struct CatalogError {
  std::string reason;

  std::string message() const;
  friend bool operator==(const CatalogError&, const CatalogError&) = default;
};

enum class VersionChannel { Release, Snapshot, PreRelease, ReleaseCandidate, Old };

struct CatalogEntry {
  enum class Kind { Release, Snapshot, Old, Other };

  std::string id;
  std::string release_time;  // "releaseTime", else "time", else empty
  std::string url;
  std::optional<std::string> sha1;
  Kind kind = Kind::Other;

  VersionChannel channel() const;

  friend bool operator==(const CatalogEntry&, const CatalogEntry&) = default;
};

// Snapshot, pre-release or release candidate, judged by the id alone.
VersionChannel channel_of_unreleased(std::string_view id);

struct VersionCatalog {
  std::vector<CatalogEntry> entries;  // newest first, ids unique
  std::optional<std::string> latest_release;
  std::optional<std::string> latest_snapshot;

  [[nodiscard]] static std::expected<VersionCatalog, CatalogError> decode_json(std::string_view text);

  // The entry named by `latest_release`, if the catalogue has it.
  const CatalogEntry* latest_release_entry() const;
  // The entry with exactly this id.
  const CatalogEntry* get(std::string_view id) const;
};

// The catalogue as the document gives it, before cleaning.
struct RawLatest {
  std::optional<std::string> release;
  std::optional<std::string> snapshot;

  friend bool operator==(const RawLatest&, const RawLatest&) = default;
};

struct RawEntry {
  std::optional<std::string> id;
  std::optional<std::string> type;
  std::optional<std::string> release_time;  // "releaseTime"
  std::optional<std::string> time;
  std::optional<std::string> url;
  std::optional<std::string> sha1;

  friend bool operator==(const RawEntry&, const RawEntry&) = default;
};

struct RawCatalog {
  RawLatest latest;
  std::optional<std::vector<RawEntry>> versions;

  friend bool operator==(const RawCatalog&, const RawCatalog&) = default;
};

// Read from text only, never written. Each may also be an array holding every field by
// position; a missing position fails.
tervane_json::Record<RawLatest> json_record(tervane_json::Tag<RawLatest>);
tervane_json::Record<RawEntry> json_record(tervane_json::Tag<RawEntry>);
tervane_json::Record<RawCatalog> json_record(tervane_json::Tag<RawCatalog>);

}  // namespace tervane_minecraft
