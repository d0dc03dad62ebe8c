/*
 * Chooses the one file a library entry needs on a host and works out its path, address and digest.
 * `resolve_file` first looks for a platform classifier, then for a matching download record, and
 * fills whatever the record lacks from the coordinate and the repository base. The classifier also
 * decides whether the result is a native archive. The JSON tables keep a library's unknown keys in
 * `extra`, from which a digest may later be taken.
 */
#include "tervane_minecraft/release/library.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>

#include "tervane_text/characters.hpp"

namespace tervane_minecraft::release {
namespace {

// The nine platform keys a host tries, in order.
std::vector<std::string> candidate_keys(const HostProfile& host) {
  const std::string os(host.family.natives_key());
  const std::string width = std::to_string(host.architecture.width());
  const std::array<std::string, 3> suffixes{"", "-" + std::string(host.architecture.canonical_name()), "-" + width};
  std::vector<std::string> keys;
  // For the key "linux" and width 64 this gives linux, native-linux, natives-linux, then the same
  // three ending in the canonical architecture name, then the three ending in -64.
  for (const std::string& suffix : suffixes) {
    for (std::string_view prefix : {"", "native-", "natives-"})
      keys.push_back(fmt::format("{}{}{}", prefix, os, suffix));
  }
  return keys;
}

// Loader metadata (Fabric, Quilt) lists a file's SHA-1 and size beside its name rather than
// in a download record; taken only when well formed, so those files are checked as well.
void take_listed_digest(const std::map<std::string, tervane_json::Value>& extra, DownloadDescriptor& download) {
  const auto sha1 = extra.find("sha1");
  if (sha1 == extra.end()) return;
  const auto text = sha1->second.ref().as_string();
  // The cast matters: passing a negative `char` to `std::isxdigit` is undefined.
  if (!text || text->size() != 40 ||
      !std::all_of(text->begin(), text->end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return;
  download.sha1 = tervane_text::ascii_lower(*text);
  // The size is looked at only once the digest was accepted; one that is not an unsigned number
  // becomes 0.
  if (const auto size = extra.find("size"); size != extra.end())
    download.size = size->second.ref().as_u64().value_or(0);
}

}  // namespace

tervane_json::Record<LibraryDownloads> json_record(tervane_json::Tag<LibraryDownloads>) {
  using namespace tervane_json;
  return Record<LibraryDownloads>("struct LibraryDownloads", DefaultFields)
      .field("artifact", &LibraryDownloads::artifact)
      .field("classifiers", &LibraryDownloads::classifiers);
}

tervane_json::Record<LibraryDependency> json_record(tervane_json::Tag<LibraryDependency>) {
  using namespace tervane_json;
  // `ObjectOnly` fits `rest`, which collects keys by name and so has no array form.
  return Record<LibraryDependency>("struct LibraryDependency", ObjectOnly)
      .field("name", &LibraryDependency::name)
      .field("url", &LibraryDependency::url)
      .field("downloads", &LibraryDependency::downloads)
      .field("checksums", &LibraryDependency::checksums, Default)
      .field("extract", &LibraryDependency::extract)
      .field("natives", &LibraryDependency::natives, Default)
      .field("rules", &LibraryDependency::rules, Default)
      .rest(&LibraryDependency::extra);
}

ResolvedLibraryFile LibraryDependency::resolve_file(const HostProfile& host, std::string_view repository_base) const {
  const std::vector<std::string> candidates = candidate_keys(host);
  const std::string width = std::to_string(host.architecture.width());

  std::optional<std::string> classifier;
  // The first candidate found wins, so a bare platform key beats one with an architecture. A
  // classifier "natives-windows-${arch}" becomes "natives-windows-64" at width 64.
  for (const std::string& key : candidates) {
    if (auto found = natives.find(key); found != natives.end()) {
      classifier = tervane_text::replace_all(found->second, "${arch}", width);
      break;
    }
  }
  // Entries without a usable `natives` mapping may still list classifiers under a platform key;
  // that key is then the classifier itself.
  if (!classifier && downloads) {
    for (const std::string& key : candidates) {
      if (downloads->classifiers.contains(key)) {
        classifier = key;
        break;
      }
    }
  }

  std::optional<DownloadDescriptor> record;
  if (downloads) {
    // A classifier missing from the table leaves `record` empty rather than using the main
    // artifact, which would be the wrong file. The path then comes from the coordinate with that
    // classifier.
    if (classifier) {
      if (auto found = downloads->classifiers.find(*classifier); found != downloads->classifiers.end()) {
        record = found->second;
      }
    } else {
      record = downloads->artifact;
    }
  }

  const PackageCoordinate coordinate = classifier ? name.with_variant(classifier) : name;
  const std::string path =
      (record && record->path && !record->path->empty()) ? *record->path : coordinate.repository_path();

  // The slash is added only when the base lacks one, so "base" and "base/" both lead to
  // "base/path".
  const std::string_view base = (url && !url->empty()) ? std::string_view(*url) : repository_base;
  const std::string fallback_url =
      base.ends_with('/') ? fmt::format("{}{}", base, path) : fmt::format("{}/{}", base, path);

  DownloadDescriptor download;
  // The sources are not mixed: a record is used as it stands, even without a digest. Without one,
  // the first checksum counts, and only after that the digest listed beside the name.
  if (record) {
    download = *record;
  } else if (!checksums.empty()) {
    download.sha1 = checksums.front();
  } else {
    take_listed_digest(extra, download);
  }

  ResolvedLibraryFile result;
  result.path = std::filesystem::path(path);
  if (extract) result.exclude = extract->exclude;
  result.native = classifier.has_value();
  // This test has to come before `with_fallbacks`, which would replace the empty address and lose
  // its meaning of nothing to fetch. An absent address does get the fallback.
  if (download.url && download.url->empty()) {
    result.skip_download = true;
    result.download = std::move(download);
  } else {
    result.download = download.with_fallbacks(path, fallback_url);
  }
  return result;
}

}  // namespace tervane_minecraft::release
