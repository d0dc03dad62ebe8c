// Where the plug-in contract meets the discovery model: the model's search query becomes the
// contract's, fitted to what the source serves for the query's kind (so a source never receives
// a selection it cannot honour), and every contract answer becomes a model record. Kinds map by
// meaning, never by number (the two enumerations order them differently). All pure.
//
//   auto query = fit_query(query_to_api(request), support);
//   auto page = page_from_api(std::move(*answer));
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/content/model.hpp"
#include "tervane_plugin_api/content.hpp"

namespace tervane_core::content {

namespace api = tervane_plugin_api::content;

ProjectKind kind_from_api(api::ProjectKind kind) noexcept;
api::ProjectKind kind_to_api(ProjectKind kind) noexcept;
SideSupport side_from_api(api::SideSupport side) noexcept;
// The contract's `flavour`: 0 Markdown, anything else HTML.
TextFormat format_from_api(std::uint8_t flavour) noexcept;

// Page size clamped to 1..100, blank picks dropped, loader picks any-of (none for resource
// packs), the environment only for mods and modpacks.
api::SearchQuery query_to_api(const SearchRequest& request);
// Keeps only what `support` allows; kind, text, page and page size stay.
api::SearchQuery fit_query(api::SearchQuery query, const api::KindSupport& support);
std::vector<api::Pick> fit_picks(std::vector<api::Pick> picks, const std::optional<api::PickSupport>& rule);

SearchPage page_from_api(api::SearchPage page);
Project project_from_api(api::Project project, TextFormat format);
Version version_from_api(api::Version version, TextFormat format);
VersionFile file_from_api(api::VersionFile file);
ProjectSummary summary_from_api(api::ProjectSummary summary);
CategoryTag category_from_api(api::CategoryTag tag);
LoaderTag loader_from_api(api::LoaderTag tag);
GameVersionTag game_version_from_api(api::GameVersionTag tag);
ResolvedFile resolved_from_api(api::ResolvedFile file);
// 0..4 (relevance, downloads, follows, newest, updated); later contract sorts are not offered.
std::optional<std::uint8_t> sort_from_api(api::Sort sort) noexcept;
std::map<std::string, Version> versions_by_key(api::VersionsByKey versions, TextFormat format);

}  // namespace tervane_core::content
