// The CurseForge API's wire records and the one reader of its answers. Every answer wraps its
// record in {"data": ..., "pagination": {...}}; records are read strictly (a duplicate key, a
// value of another type or a number outside its width makes the answer unreadable) and keys
// they do not list are skipped. A null in a field only shown (a summary, a screenshot's texts,
// an author's name, the links, a date, the fingerprint, a sortable version's name) reads as
// absent, so one odd record never hides a whole page.
//
//   auto mods = protocol::decode<std::vector<protocol::RawMod>>(body);
//   if (!mods) return std::unexpected(mods.error());   // "unexpected CurseForge answer: ..."
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/json.hpp"
#include "tervane_plugin_api/content.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_curseforge::protocol {

using tervane_plugin_api::content::ProjectKind;
using tervane_plugin_api::plugin::Bytes;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::uint64_t minecraft_game_id = 432;

struct Pagination {
  std::uint64_t total_count = 0;
};

template <class T>
struct Envelope {
  T data{};
  std::optional<Pagination> pagination;
};

struct RawCategory {
  std::uint64_t id = 0;
  std::string name;
  std::optional<std::uint32_t> class_id;
  std::optional<bool> is_class;
};

struct RawMinecraftVersion {
  std::string version_string;
};

struct RawLinks {
  std::optional<std::string> website_url;
  std::optional<std::string> wiki_url;
  std::optional<std::string> issues_url;
  std::optional<std::string> source_url;
};

struct RawAuthor {
  std::string name;
};

struct RawAsset {
  std::string title;
  std::string description;
  std::optional<std::string> thumbnail_url;
  std::optional<std::string> url;
};

struct RawFileIndex {
  std::string game_version;
  std::uint64_t file_id = 0;
  std::uint8_t release_type = 0;
  std::optional<std::uint8_t> mod_loader;
};

struct RawMod {
  std::uint64_t id = 0;
  std::string name;
  RawLinks links;
  std::string summary;
  double download_count = 0;
  std::optional<std::uint32_t> class_id;
  std::vector<RawCategory> categories;
  std::vector<RawAuthor> authors;
  std::optional<RawAsset> logo;
  std::vector<RawAsset> screenshots;
  std::vector<RawFileIndex> latest_files_indexes;
  std::optional<bool> allow_mod_distribution;
  std::string date_created;
  std::string date_released;
  std::string date_modified;

  // The logo's thumbnail, else its full picture; none when both are missing or empty.
  std::optional<std::string> icon() const;
  // The index entries' game versions, first occurrences only, empty ones left out.
  std::vector<std::string> game_versions() const;
  // The loader names of the index entries, sorted, without duplicates.
  std::vector<std::string> loaders() const;
  // The "websiteUrl" when it is an https address, else empty.
  std::string page_url() const;
  // The first author with a name that is not blank, trimmed.
  std::optional<std::string> author() const;
  std::optional<ProjectKind> kind() const;
};

struct RawHash {
  std::string value;
  std::uint8_t algo = 0;
};

struct RawSortableVersion {
  std::string game_version;
};

struct RawDependency {
  std::uint64_t mod_id = 0;
  std::uint8_t relation_type = 0;
};

struct RawFile {
  std::uint64_t id = 0;
  std::uint64_t mod_id = 0;
  std::string display_name;
  std::string file_name;
  std::uint8_t release_type = 0;
  std::vector<RawHash> hashes;
  std::string file_date;
  std::uint64_t file_length = 0;
  double download_count = 0;
  std::optional<std::string> download_url;
  std::vector<std::string> game_versions;
  std::vector<RawSortableVersion> sortable_game_versions;
  std::vector<RawDependency> dependencies;
  std::uint64_t file_fingerprint = 0;

  // The first 40-byte SHA-1 value, lower case.
  std::optional<std::string> sha1() const;
  std::vector<std::string> minecraft_versions() const;
  std::vector<std::string> loaders() const;
};

struct RawMatch {
  RawFile file;
};

struct RawMatches {
  std::vector<RawMatch> exact_matches;
};

tervane_json::Record<Pagination> json_record(tervane_json::Tag<Pagination>);
tervane_json::Record<RawCategory> json_record(tervane_json::Tag<RawCategory>);
tervane_json::Record<RawMinecraftVersion> json_record(tervane_json::Tag<RawMinecraftVersion>);
tervane_json::Record<RawLinks> json_record(tervane_json::Tag<RawLinks>);
tervane_json::Record<RawAuthor> json_record(tervane_json::Tag<RawAuthor>);
tervane_json::Record<RawAsset> json_record(tervane_json::Tag<RawAsset>);
tervane_json::Record<RawFileIndex> json_record(tervane_json::Tag<RawFileIndex>);
tervane_json::Record<RawMod> json_record(tervane_json::Tag<RawMod>);
tervane_json::Record<RawHash> json_record(tervane_json::Tag<RawHash>);
tervane_json::Record<RawSortableVersion> json_record(tervane_json::Tag<RawSortableVersion>);
tervane_json::Record<RawDependency> json_record(tervane_json::Tag<RawDependency>);
tervane_json::Record<RawFile> json_record(tervane_json::Tag<RawFile>);
tervane_json::Record<RawMatch> json_record(tervane_json::Tag<RawMatch>);
tervane_json::Record<RawMatches> json_record(tervane_json::Tag<RawMatches>);

template <class T>
tervane_json::Record<Envelope<T>> json_record(tervane_json::Tag<Envelope<T>>) {
  using namespace tervane_json;
  return Record<Envelope<T>>("struct Envelope", ObjectOnly)
      .field("data", &Envelope<T>::data)
      .field("pagination", &Envelope<T>::pagination);
}

// "unexpected CurseForge answer: {}" with the reader's own description of the fault.
PluginError unreadable(std::string_view detail);

template <class T>
PluginResult<Envelope<T>> decode(const Bytes& body) {
  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  auto envelope = tervane_json::read<Envelope<T>>(text);
  if (!envelope) return std::unexpected(unreadable(envelope.error().message()));
  return std::move(*envelope);
}

// CurseForge's mod loader type of a loader name (any letter case): forge 1, liteloader 3,
// fabric 4, quilt 5, neoforge 6.
std::optional<std::uint8_t> loader_type(std::string_view name);
// The loader name of a mod loader type.
std::optional<std::string_view> loader_name(std::uint8_t type);
// Whether a game version is 1.N with N below 14 (the versions before Fabric, Forge only).
bool before_fabric(std::string_view game_version);
// An unsigned 32-bit decimal: digits, one optional leading '+'.
std::optional<std::uint32_t> read_u32(std::string_view text);
// An unsigned 64-bit decimal: digits, one optional leading '+'.
std::optional<std::uint64_t> read_u64(std::string_view text);
std::optional<ProjectKind> kind_of_class(std::optional<std::uint32_t> class_id);
std::uint32_t class_of_kind(ProjectKind kind);
// A catalogue count as a whole number: fractions cut, negative or not a number 0, saturated.
std::uint64_t whole(double count);
// The address when it begins with "https://" (case matters), else none.
std::optional<std::string> https_only(const std::optional<std::string>& url);

}  // namespace tervane_plugin_curseforge::protocol
