/*
 * Decodes the version catalogue in two stages: JSON is read into raw records whose fields may be
 * absent, then the usable ones are cleaned, deduplicated and sorted newest first. Lookups search
 * the cleaned entries and return pointers into them, so a pointer lasts only as long as the
 * catalogue and its unchanged list. An entry's channel comes from its kind where that settles it,
 * otherwise from its id.
 */
#include "tervane_minecraft/catalog.hpp"

#include <algorithm>
#include <set>

#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/format.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_minecraft {
namespace {

CatalogEntry::Kind kind_of(const std::optional<std::string>& type) {
  if (!type) return CatalogEntry::Kind::Other;
  if (*type == "release") return CatalogEntry::Kind::Release;
  if (*type == "snapshot") return CatalogEntry::Kind::Snapshot;
  if (*type == "old_alpha" || *type == "old_beta") return CatalogEntry::Kind::Old;
  return CatalogEntry::Kind::Other;
}

bool usable(const std::optional<std::string>& text) { return text && !tervane_text::is_blank(*text); }

}  // namespace

tervane_json::Record<RawLatest> json_record(tervane_json::Tag<RawLatest>) {
  using namespace tervane_json;
  return Record<RawLatest>("struct RawLatest")
      .field("release", &RawLatest::release)
      .field("snapshot", &RawLatest::snapshot);
}

tervane_json::Record<RawEntry> json_record(tervane_json::Tag<RawEntry>) {
  using namespace tervane_json;
  return Record<RawEntry>("struct RawEntry")
      .field("id", &RawEntry::id)
      .field("type", &RawEntry::type)
      .field("releaseTime", &RawEntry::release_time)
      .field("time", &RawEntry::time)
      .field("url", &RawEntry::url)
      .field("sha1", &RawEntry::sha1);
}

tervane_json::Record<RawCatalog> json_record(tervane_json::Tag<RawCatalog>) {
  using namespace tervane_json;
  // `latest` may be left out and is then empty. `versions` is optional in the record, so its
  // absence is reported by `decode_json` with its own message.
  return Record<RawCatalog>("struct RawCatalog")
      .field("latest", &RawCatalog::latest, Default)
      .field("versions", &RawCatalog::versions);
}

std::string CatalogError::message() const { return fmt::format("invalid version catalog: {}", reason); }

VersionChannel channel_of_unreleased(std::string_view id) {
  const std::string lowered = tervane_text::ascii_lower(id);
  const auto has = [&](std::string_view part) { return lowered.find(part) != std::string::npos; };
  // The candidate test comes first, so an id holding both marks counts as a release candidate. The
  // spelled-out forms are needed too: "1.14 Pre-Release 1" lowers to text without "-pre".
  if (has("-rc") || has("release candidate")) return VersionChannel::ReleaseCandidate;
  if (has("-pre") || has("pre-release")) return VersionChannel::PreRelease;
  return VersionChannel::Snapshot;
}

VersionChannel CatalogEntry::channel() const {
  switch (kind) {
    case Kind::Release: return VersionChannel::Release;
    case Kind::Old: return VersionChannel::Old;
    case Kind::Snapshot:
    case Kind::Other: return channel_of_unreleased(id);
  }
  return VersionChannel::Snapshot;
}

std::expected<VersionCatalog, CatalogError> VersionCatalog::decode_json(std::string_view text) {
  auto raw = tervane_json::read<RawCatalog>(text);
  if (!raw) return std::unexpected(CatalogError{raw.error().message()});
  if (!raw->versions) return std::unexpected(CatalogError{"missing versions list"});

  VersionCatalog catalog;
  std::set<std::string, std::less<>> kept;
  for (RawEntry& entry : *raw->versions) {
    // A repeated id is skipped only once an earlier usable entry has taken it; an unusable record
    // does not reserve its id.
    if (!usable(entry.id) || !usable(entry.url) || kept.contains(*entry.id)) continue;
    // The id is copied into the set before it is moved out of the raw entry below.
    kept.insert(*entry.id);
    CatalogEntry cleaned;
    cleaned.id = std::move(*entry.id);
    // Presence decides, not content: an empty `releaseTime` still wins over `time`.
    cleaned.release_time = entry.release_time ? std::move(*entry.release_time)
                           : entry.time       ? std::move(*entry.time)
                                              : std::string();
    cleaned.url = std::move(*entry.url);
    cleaned.sha1 = std::move(entry.sha1);
    cleaned.kind = kind_of(entry.type);
    catalog.entries.push_back(std::move(cleaned));
  }
  // Times are compared as text, which matches date order only while stamps share one format and
  // offset. Empty times sort last, and equal ones keep document order.
  std::stable_sort(catalog.entries.begin(), catalog.entries.end(),
                   [](const CatalogEntry& a, const CatalogEntry& b) { return a.release_time > b.release_time; });
  catalog.latest_release = std::move(raw->latest.release);
  catalog.latest_snapshot = std::move(raw->latest.snapshot);
  return catalog;
}

const CatalogEntry* VersionCatalog::get(std::string_view id) const {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const CatalogEntry& e) { return e.id == id; });
  return found == entries.end() ? nullptr : &*found;
}

// Null both when no latest release is named and when the named id was not kept.
const CatalogEntry* VersionCatalog::latest_release_entry() const {
  return latest_release ? get(*latest_release) : nullptr;
}

}  // namespace tervane_minecraft
