#include "tervane_plugin_modrinth/query.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "tervane_text/characters.hpp"

namespace tervane_plugin_modrinth::query {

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

std::string one_of(std::string_view field, const std::vector<std::string>& values) {
  if (values.size() == 1) return fmt::format("{} = {}", field, literal(values.front()));
  return fmt::format("{} IN [{}]", field, list(values));
}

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

std::uint32_t limit(const content::SearchQuery& query) { return std::clamp<std::uint32_t>(query.page_size, 1, 100); }

namespace {

PluginError refused() { return PluginError::invalid("unsupported content search selection"); }

bool quotable_all(const std::vector<std::string>& values) { return std::ranges::all_of(values, quotable); }

}  // namespace

PluginResult<std::string> expression(const content::SearchQuery& query) {
  using content::ProjectKind;
  std::vector<std::string> terms;
  std::vector<std::string> excluded;
  std::vector<std::string> any_categories;
  std::vector<std::string> any_loaders;

  auto sort_picks = [&](const std::vector<content::Pick>& picks, std::vector<std::string>& group) {
    for (const auto& pick : picks) {
      if (tervane_text::is_blank(pick.value)) continue;
      if (!quotable(pick.value)) return false;
      if (pick.exclude)
        excluded.push_back(pick.value);
      else if (pick.any)
        group.push_back(pick.value);
      else
        terms.push_back(fmt::format("categories = {}", literal(pick.value)));
    }
    return true;
  };

  if (!sort_picks(query.categories, any_categories)) return std::unexpected(refused());
  if (!query.game_versions.empty()) {
    if (!quotable_all(query.game_versions)) return std::unexpected(refused());
    terms.push_back(one_of("game_versions", query.game_versions));
  }
  if (query.kind != ProjectKind::ResourcePack) {
    if (!sort_picks(query.loaders, any_loaders)) return std::unexpected(refused());
    if (!any_loaders.empty()) terms.push_back(one_of("categories", any_loaders));
  }
  if (!any_categories.empty()) terms.push_back(one_of("categories", any_categories));
  if (query.open_source == true) terms.emplace_back("open_source = true");
  if (!excluded.empty()) terms.push_back(fmt::format("categories NOT IN [{}]", list(excluded)));
  if (query.open_source == false) terms.emplace_back("open_source NOT IN [true]");
  for (const auto& [field, values] : {std::pair{"project_id", &query.excluded_projects},
                                      std::pair{"disclosure_types", &query.excluded_disclosures}}) {
    if (values->empty()) continue;
    if (!quotable_all(*values)) return std::unexpected(refused());
    terms.push_back(fmt::format("{} NOT IN [{}]", field, list(*values)));
  }
  if (query.kind == ProjectKind::Mod || query.kind == ProjectKind::Modpack) {
    auto group = environment_group(query.client_side, query.server_side);
    if (!group.empty()) {
      std::string joined;
      for (const auto& value : group) {
        if (!joined.empty()) joined += " OR ";
        joined += fmt::format("environment = {}", literal(value));
      }
      terms.push_back(fmt::format("({})", joined));
    }
  }
  terms.push_back(fmt::format("project_types = {}", literal(kind_name(query.kind))));
  if (!query.excluded_kinds.empty()) {
    if (!quotable_all(query.excluded_kinds)) return std::unexpected(refused());
    terms.push_back(fmt::format("all_project_types NOT IN [{}]", list(query.excluded_kinds)));
  }

  std::string out;
  for (const auto& term : terms) {
    if (!out.empty()) out += " AND ";
    out += term;
  }
  return out;
}

PluginResult<std::string> url(const Origins& origins, const content::SearchQuery& query) {
  static constexpr std::string_view indexes[] = {"relevance", "downloads", "follows", "newest", "updated"};
  const auto sort = static_cast<std::size_t>(query.sort);
  if (sort >= std::size(indexes)) return std::unexpected(refused());
  auto filters = expression(query);
  if (!filters) return std::unexpected(filters.error());

  const std::uint32_t size = limit(query);
  std::string out = fmt::format("{}/v3/search?limit={}&index={}", origins.api, size, indexes[sort]);
  if (auto words = tervane_text::trim(query.text); !words.empty()) out += "&query=" + form_encode(words);
  out += "&new_filters=" + form_encode(*filters);
  if (query.page > 0) {
    const std::uint64_t offset =
        std::min<std::uint64_t>(std::uint64_t{query.page} * size, std::numeric_limits<std::uint32_t>::max());
    out += fmt::format("&offset={}", offset);
  }
  return out;
}

}  // namespace tervane_plugin_modrinth::query
