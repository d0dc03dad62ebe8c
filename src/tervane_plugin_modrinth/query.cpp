/*
 * Turns a content search query into the text of one search request. The filters become terms
 * joined with AND, and the URL wraps that expression with the limit, the index, the words and the
 * offset. An expression of none is passed on by the URL builder as a success without a value, so a
 * caller has three outcomes to tell apart: an error, nothing to ask, and an address. Literals are
 * written without any check, so the code that builds the terms filters values with quotable first.
 */
#include "tervane_plugin_modrinth/query.hpp"

#include <algorithm>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "tervane_text/characters.hpp"

namespace tervane_plugin_modrinth::query {

// Does no checking: a value with a backquote has to be filtered out by the caller. The two boolean
// words stay bare even when they come from a category pick, so a category named true gives
// categories = true.
std::string literal(std::string_view value) {
  if (value == "true" || value == "false") return std::string(value);
  return fmt::format("`{}`", value);
}

bool quotable(std::string_view value) noexcept { return value.find('`') == std::string_view::npos; }

std::string list(const std::vector<std::string>& values) {
  std::string out;
  for (const auto& value : values) {
    if (!out.empty()) out += ", ";
    out += literal(value);
  }
  return out;
}

// Needs at least one value, since an empty list would give IN [] here; any_of catches that case
// before calling.
std::string one_of(std::string_view field, const std::vector<std::string>& values) {
  if (values.size() == 1) return fmt::format("{} = {}", field, literal(values.front()));
  return fmt::format("{} IN [{}]", field, list(values));
}

// The group for both sides is not the union of the other two: client_only, server_only and
// dedicated_server_only drop out, and client_and_server appears in this one alone.
std::vector<std::string> environment_group(bool client, bool server) {
  if (client && server)
    return {"client_only_server_optional", "server_only_client_optional", "client_and_server", "client_or_server",
            "client_or_server_prefers_both"};
  if (client)
    return {"client_only", "client_only_server_optional", "client_or_server_prefers_both", "client_or_server"};
  if (server)
    return {"server_only", "dedicated_server_only", "server_only_client_optional", "client_or_server_prefers_both",
            "client_or_server"};
  return {};
}

// 0 becomes 1 and 250 becomes 100. The offset and the check on the number of hits received use
// this same value, so they agree with the limit that was sent.
std::uint32_t limit(const content::SearchQuery& query) { return std::clamp<std::uint32_t>(query.page_size, 1, 100); }

namespace {

PluginError refused() { return PluginError::invalid("unsupported content search selection"); }

std::vector<std::string> nameable(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  std::ranges::copy_if(values, std::back_inserter(out), quotable);
  return out;
}

}  // namespace

std::optional<std::string> expression(const content::SearchQuery& query) {
  using content::ProjectKind;
  std::vector<std::string> terms;
  std::vector<std::string> excluded;
  std::vector<std::string> any_categories;
  std::vector<std::string> any_loaders;
  // A value that cannot be written names nothing: requiring it leaves no project to match.
  bool matches_nothing = false;

  // exclude is tested before any, so a pick with both set is an exclusion. Those two sorts are
  // just collected here, because none_of and any_of drop unwritable values later; a plain pick
  // becomes its own term at once.
  auto sort_picks = [&](const std::vector<content::Pick>& picks, std::vector<std::string>& group) {
    for (const auto& pick : picks) {
      if (tervane_text::is_blank(pick.value)) continue;
      if (pick.exclude)
        excluded.push_back(pick.value);
      else if (pick.any)
        group.push_back(pick.value);
      else if (!quotable(pick.value))
        matches_nothing = true;
      else
        terms.push_back(fmt::format("categories = {}", literal(pick.value)));
    }
  };
  // At least one of the values: only those that can be written can be met.
  auto any_of = [&](std::string_view field, const std::vector<std::string>& values) {
    auto kept = nameable(values);
    if (kept.empty())
      matches_nothing = true;
    else
      terms.push_back(one_of(field, kept));
  };
  // None of the values: one that cannot be written is held by no project anyway.
  auto none_of = [&](std::string_view field, const std::vector<std::string>& values) {
    auto kept = nameable(values);
    if (!kept.empty()) terms.push_back(fmt::format("{} NOT IN [{}]", field, list(kept)));
  };

  sort_picks(query.categories, any_categories);
  // The emptiness test is needed: any_of takes an empty list as impossible to meet, so a query
  // without versions would match nothing.
  if (!query.game_versions.empty()) any_of("game_versions", query.game_versions);
  if (query.kind != ProjectKind::ResourcePack) {
    sort_picks(query.loaders, any_loaders);
    if (!any_loaders.empty()) any_of("categories", any_loaders);
  }
  if (!any_categories.empty()) any_of("categories", any_categories);
  // An unset open_source equals neither true nor false, so it adds no term here or below.
  if (query.open_source == true) terms.emplace_back("open_source = true");
  // Holds excluded categories first and then excluded loaders, as both are matched against the
  // same field.
  none_of("categories", excluded);
  if (query.open_source == false) terms.emplace_back("open_source NOT IN [true]");
  none_of("project_id", query.excluded_projects);
  none_of("disclosure_types", query.excluded_disclosures);
  if (query.kind == ProjectKind::Mod || query.kind == ProjectKind::Modpack) {
    auto group = environment_group(query.client_side, query.server_side);
    if (!group.empty()) {
      std::string joined;
      for (const auto& value : group) {
        if (!joined.empty()) joined += " OR ";
        joined += fmt::format("environment = {}", literal(value));
      }
      // The parentheses keep the OR alternatives together as one operand of the AND chain.
      terms.push_back(fmt::format("({})", joined));
    }
  }
  terms.push_back(fmt::format("project_types = {}", literal(kind_name(query.kind))));
  none_of("all_project_types", query.excluded_kinds);
  if (matches_nothing) return std::nullopt;

  std::string out;
  for (const auto& term : terms) {
    if (!out.empty()) out += " AND ";
    out += term;
  }
  return out;
}

PluginResult<std::optional<std::string>> url(const Origins& origins, const content::SearchQuery& query) {
  static constexpr std::string_view indexes[] = {"relevance", "downloads", "follows", "newest", "updated"};
  // The enum value serves as an index, so the names must stay in the order of content::Sort. An
  // unknown sort is refused before the filters are looked at, even when they could match nothing.
  const auto sort = static_cast<std::size_t>(query.sort);
  if (sort >= std::size(indexes)) return std::unexpected(refused());
  auto filters = expression(query);
  if (!filters) return std::optional<std::string>();

  const std::uint32_t size = limit(query);
  std::string out = fmt::format("{}/v3/search?limit={}&index={}", origins.api, size, indexes[sort]);
  if (auto words = tervane_text::trim(query.text); !words.empty()) out += "&query=" + form_encode(words);
  out += "&new_filters=" + form_encode(*filters);
  if (query.page > 0) {
    // Multiplied in 64 bits because the product can pass 32: page 4000000000 of size 100 starts at
    // 400000000000, which is sent as 4294967295.
    const std::uint64_t offset =
        std::min<std::uint64_t>(std::uint64_t{query.page} * size, std::numeric_limits<std::uint32_t>::max());
    out += fmt::format("&offset={}", offset);
  }
  return out;
}

}  // namespace tervane_plugin_modrinth::query
