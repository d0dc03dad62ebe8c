// A contract search query as one Modrinth search URL: the page, the sort, the words and one
// filter expression in "new_filters".
//
//   url(origins, query)  // {api}/v3/search?limit=20&index=relevance&new_filters=project_types+%3D+%60mod%60
//
// Values go into the expression between backquotes, which the filter language gives no way to
// escape. No value the service indexes holds a backquote (tags with one are never offered), so a
// value holding one names nothing and is never written: a filter that requires it matches no
// project (the search answers an empty page without asking), and an exclusion or an alternative
// naming it adds nothing. A typed or stored value thus costs that one search, never the source.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_modrinth/modrinth.hpp"

namespace tervane_plugin_modrinth::query {

using namespace modrinth;

// "true" and "false" bare, any other value in backquotes.
std::string literal(std::string_view value);
// Whether a value can stand in a query: one holding a backquote would leave its quotes.
bool quotable(std::string_view value) noexcept;
// Literals joined with ", ".
std::string list(const std::vector<std::string>& values);
// "{field} = {literal}" for one value, "{field} IN [{list}]" for more.
std::string one_of(std::string_view field, const std::vector<std::string>& values);
// The environment values a project must have one of; empty when neither side is asked for.
std::vector<std::string> environment_group(bool client, bool server);

// The page size sent: 1..100.
std::uint32_t limit(const content::SearchQuery& query);
// None when no project can meet the filters.
std::optional<std::string> expression(const content::SearchQuery& query);
// None when no project can meet the filters; "unsupported content search selection" for a sort
// the source does not know.
PluginResult<std::optional<std::string>> url(const Origins& origins, const content::SearchQuery& query);

}  // namespace tervane_plugin_modrinth::query
