// Fuzz target of the version catalogue: the game maker's list of versions comes from its server
// or a mirror. Whatever reads keeps, newest first, exactly the first usable entry of each id (an id
// and an address that are not blank), in valid UTF-8, each found again by its id; the latest
// release is found when the catalogue has it; a refusal has a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "tervane_json/json.hpp"
#include "tervane_minecraft/catalog.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {
namespace {

using tervane_minecraft::CatalogEntry;
using tervane_minecraft::RawCatalog;
using tervane_minecraft::RawEntry;
using tervane_minecraft::VersionCatalog;
using tervane_minecraft::VersionChannel;

bool usable(const std::optional<std::string>& text) { return text && !tervane_text::is_blank(*text); }

bool utf8(const std::optional<std::string>& text) { return !text || tervane_text::is_valid_utf8(*text); }

void check_entry(const CatalogEntry& entry, const RawEntry& raw) {
  if (tervane_text::is_blank(entry.id) || tervane_text::is_blank(entry.url)) std::abort();
  if (!tervane_text::is_valid_utf8(entry.id) || !tervane_text::is_valid_utf8(entry.url) ||
      !tervane_text::is_valid_utf8(entry.release_time) || !utf8(entry.sha1))
    std::abort();
  // What the entry keeps is what its record said.
  if (entry.id != raw.id || entry.url != raw.url || entry.sha1 != raw.sha1) std::abort();
  if (entry.release_time != raw.release_time.value_or(raw.time.value_or(""))) std::abort();
  const VersionChannel channel = entry.channel();
  switch (entry.kind) {
    case CatalogEntry::Kind::Release:
      if (raw.type != "release" || channel != VersionChannel::Release) std::abort();
      break;
    case CatalogEntry::Kind::Old:
      if ((raw.type != "old_alpha" && raw.type != "old_beta") || channel != VersionChannel::Old) std::abort();
      break;
    case CatalogEntry::Kind::Snapshot:
    case CatalogEntry::Kind::Other:
      if (channel == VersionChannel::Release || channel == VersionChannel::Old) std::abort();
      if ((entry.kind == CatalogEntry::Kind::Snapshot) != (raw.type == "snapshot")) std::abort();
      break;
  }
}

}  // namespace

int catalog_fuzz(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto catalog = VersionCatalog::decode_json(text);
  if (!catalog) {
    if (!catalog.error().message().starts_with("invalid version catalog: ") || catalog.error().reason.empty())
      std::abort();
    return 0;
  }
  // The same document read without cleaning: the raw form of what was kept.
  const auto raw = tervane_json::read<RawCatalog>(text);
  if (!raw) std::abort();
  const auto& versions = raw->versions;
  if (!versions) std::abort();

  // Id -> the position of its first usable record.
  std::map<std::string, std::size_t> first;
  for (std::size_t at = 0; at < versions->size(); ++at) {
    const RawEntry& entry = (*versions)[at];
    if (entry.id && !tervane_text::is_blank(*entry.id) && usable(entry.url)) first.try_emplace(*entry.id, at);
  }
  if (catalog->entries.size() != first.size()) std::abort();

  const CatalogEntry* previous = nullptr;
  std::size_t previous_at = 0;
  for (const CatalogEntry& entry : catalog->entries) {
    const auto found = first.find(entry.id);
    if (found == first.end()) std::abort();
    check_entry(entry, (*versions)[found->second]);
    if (catalog->get(entry.id) != &entry) std::abort();
    if (previous != nullptr) {
      // Newest first; entries of the same time keep the document's order.
      if (previous->release_time < entry.release_time) std::abort();
      if (previous->release_time == entry.release_time && previous_at >= found->second) std::abort();
    }
    previous = &entry;
    previous_at = found->second;
  }

  if (!utf8(catalog->latest_release) || !utf8(catalog->latest_snapshot)) std::abort();
  if (catalog->latest_release != raw->latest.release || catalog->latest_snapshot != raw->latest.snapshot) std::abort();
  const CatalogEntry* latest = catalog->latest_release_entry();
  const auto& latest_release = catalog->latest_release;
  const bool listed = latest_release && first.contains(*latest_release);
  if (listed != (latest != nullptr)) std::abort();
  if (latest != nullptr && latest->id != latest_release) std::abort();
  return 0;
}

}  // namespace fuzz_targets
