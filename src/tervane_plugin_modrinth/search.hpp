// Modrinth search: the query checked against the source's own capabilities, one GET of the v3
// search endpoint, and its hits as contract search hits.
//
//   auto page = search(host, origins, query);
//
// Hits without an id (or with "." or ".."), a name or one of the four project types are left
// out (the total still counts them); an answer with more hits than the page holds is refused
// as unexpected. Filters no project can meet (see query.hpp) answer an empty page unasked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tervane_json/record.hpp"
#include "tervane_plugin_modrinth/modrinth.hpp"

namespace tervane_plugin_modrinth::search {

using namespace modrinth;

struct RawFields {
  std::vector<std::string> environment;
  std::vector<std::string> mrpack_loaders;
};

struct RawHit {
  std::optional<std::string> project_id;
  std::optional<std::string> slug;
  std::optional<std::string> name;
  std::string summary;
  std::string author;
  std::optional<std::string> organization;
  std::vector<std::string> project_types;
  std::vector<std::string> categories;
  std::vector<std::string> display_categories;
  std::vector<std::string> loaders;
  std::uint64_t downloads = 0;
  std::uint64_t follows = 0;
  std::string date_created;
  std::string date_modified;
  std::optional<std::string> icon_url;
  std::optional<RawFields> project_loader_fields;
};

struct RawSearch {
  std::vector<RawHit> hits;
  std::uint64_t total_hits = 0;
};

tervane_json::Record<RawFields> json_record(tervane_json::Tag<RawFields>);
tervane_json::Record<RawHit> json_record(tervane_json::Tag<RawHit>);
tervane_json::Record<RawSearch> json_record(tervane_json::Tag<RawSearch>);

// Loader and platform names are not categories a user picks a project by.
bool is_platform(std::string_view category) noexcept;
// The environment a loader field names; none for a text it does not know.
std::optional<content::Environment> environment(std::string_view text) noexcept;
content::SearchPage decode_search(RawSearch raw, const Origins& origins);
PluginResult<content::SearchPage> search(HostContext& host, const Origins& origins, const content::SearchQuery& query);

}  // namespace tervane_plugin_modrinth::search
