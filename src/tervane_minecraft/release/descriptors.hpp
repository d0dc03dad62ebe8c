// Download descriptors and the small records a release document embeds: the asset
// catalogue reference, the Java requirement, logging set-up and native extraction rules.
//
// The installer and the launch pipeline take a file's address through
// `DownloadDescriptor::download_url` and its expected SHA-1 through `expected_sha1`, never
// from the raw fields, so that empty addresses and the "invalid" placeholder count as none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/record.hpp"

namespace tervane_minecraft::release {

struct DownloadDescriptor {
  std::optional<std::string> url;
  std::optional<std::string> sha1;
  std::uint64_t size = 0;
  std::optional<std::string> path;

  // The address when present and not empty.
  std::optional<std::string_view> download_url() const;
  // The SHA-1 text when present, except the placeholder "invalid" in any letter case.
  std::optional<std::string_view> expected_sha1() const;
  // A copy whose empty or absent address and path are replaced by the fallbacks.
  DownloadDescriptor with_fallbacks(std::string fallback_path, std::string fallback_url) const;

  friend bool operator==(const DownloadDescriptor&, const DownloadDescriptor&) = default;
};

// True when a download address taken from a document may be used: https always, plain
// http only when a SHA-1 (40 hex digits) is there to check what arrives, nothing else.
bool download_address_allowed(std::string_view url, std::optional<std::string_view> sha1);

struct AssetCatalog {
  std::string id;
  std::string url;
  std::optional<std::string> sha1;
  std::uint64_t size = 0;
  std::uint64_t total_size = 0;  // "totalSize"

  friend bool operator==(const AssetCatalog&, const AssetCatalog&) = default;
};

struct JavaRequirement {
  std::string component;
  std::uint32_t major_version = 0;  // "majorVersion"

  friend bool operator==(const JavaRequirement&, const JavaRequirement&) = default;
};

// An id with a descriptor whose keys stand beside it in the same JSON object.
struct IdentifiedDownload {
  std::string id;
  DownloadDescriptor download;

  friend bool operator==(const IdentifiedDownload&, const IdentifiedDownload&) = default;
};

struct LoggingConfiguration {
  IdentifiedDownload file;
  std::string argument;
  std::string type;

  friend bool operator==(const LoggingConfiguration&, const LoggingConfiguration&) = default;
};

struct ExtractionPolicy {
  std::vector<std::string> exclude;  // path prefixes left out when unpacking

  friend bool operator==(const ExtractionPolicy&, const ExtractionPolicy&) = default;
};

// JSON forms. Unknown keys are dropped; every record but `IdentifiedDownload` may also be
// given as an array by position. `size` and `totalSize` are always written.
tervane_json::Record<DownloadDescriptor> json_record(tervane_json::Tag<DownloadDescriptor>);
tervane_json::Record<AssetCatalog> json_record(tervane_json::Tag<AssetCatalog>);
tervane_json::Record<JavaRequirement> json_record(tervane_json::Tag<JavaRequirement>);
tervane_json::Record<IdentifiedDownload> json_record(tervane_json::Tag<IdentifiedDownload>);
tervane_json::Record<LoggingConfiguration> json_record(tervane_json::Tag<LoggingConfiguration>);
tervane_json::Record<ExtractionPolicy> json_record(tervane_json::Tag<ExtractionPolicy>);

}  // namespace tervane_minecraft::release
