// BundleIndex: the block-asset service's `blocks.json`, which names the whole bundle (a baked
// pack per game version), per-version slices, the entity-geometry file and the names file, each
// with its size and SHA-256; and the look-ups that turn a game version into a file to fetch.
//
//   {"format":1,"file":"bundle-1.tbk","size":123,"sha256":"<64 hex>",
//    "versions":[{"id":"1.21.4","data_version":4189,"file":"1.21.4.tbk","size":45,"sha256":"…"}],
//    "names":{"file":"names.tbn","size":6,"sha256":"…"}}
//
//   auto index = BundleIndex::parse(bytes);
//   const BundleVersion& version = index->version_for(3953, "1.21");
//   BundleFile file = index->file_of(version);        // its slice, else the whole bundle
//
// Only format 1 is read. File names must be plain (letters, digits, "-", "_", "." not first) and
// digests 64 hex digits of either case; both are kept as written.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/worlds/schematic_assets/error.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::worlds::schematic_assets {

// One file to fetch or read: its name, expected SHA-256 and size (0: not compared).
struct BundleFile {
  std::string file;
  std::string sha256;
  std::uint64_t size = 0;
  bool operator==(const BundleFile&) const = default;
};

struct BundleVersion {
  std::string id;  // also the name of its pack inside a bundle file
  std::uint32_t data_version = 0;
  std::optional<std::string> file;
  std::optional<std::uint64_t> size;
  std::optional<std::string> sha256;
  bool operator==(const BundleVersion&) const = default;
};

struct EntityIndexVersion {
  std::string id;
  std::optional<std::string> geometry_from;
  bool operator==(const EntityIndexVersion&) const = default;
};

struct EntityIndex {
  std::string file;
  std::uint64_t size = 0;
  std::string sha256;
  std::vector<EntityIndexVersion> versions;
  bool operator==(const EntityIndex&) const = default;
};

struct NamesIndex {
  std::string file;
  std::uint64_t size = 0;
  std::string sha256;
  bool operator==(const NamesIndex&) const = default;
};

struct BundleIndex {
  std::uint32_t format = 1;
  std::string file;
  std::uint64_t size = 0;
  std::string sha256;
  std::vector<BundleVersion> versions;  // never empty after `parse`
  std::optional<EntityIndex> entities;
  std::optional<NamesIndex> names;

  // `UnknownFormat` for a format other than 1, else `UnreadableIndex` with the reason.
  static std::expected<BundleIndex, SchematicAssetsError> parse(std::span<const std::uint8_t> bytes);

  // The first version with exactly this id.
  const BundleVersion* version(std::string_view id) const;
  // With a data version: the oldest version not older than it (the first of equals), else the
  // newest. Without: the first with the id, else the newest (the last of equals).
  const BundleVersion& version_for(std::optional<std::uint32_t> data_version, std::string_view id) const;
  BundleFile file_of(const BundleVersion& version) const;
  std::optional<BundleFile> names_file() const;
  std::optional<BundleFile> entities_file() const;

  bool operator==(const BundleIndex&) const = default;
};

// A plain file name with a 64-digit hex digest: what every file reference must be.
bool is_plain_file_with_digest(std::string_view file, std::string_view sha256);

tervane_json::Record<BundleVersion> json_record(tervane_json::Tag<BundleVersion>);
tervane_json::Record<EntityIndexVersion> json_record(tervane_json::Tag<EntityIndexVersion>);
tervane_json::Record<EntityIndex> json_record(tervane_json::Tag<EntityIndex>);
tervane_json::Record<NamesIndex> json_record(tervane_json::Tag<NamesIndex>);
tervane_json::Record<BundleIndex> json_record(tervane_json::Tag<BundleIndex>);

}  // namespace tervane_core::worlds::schematic_assets
