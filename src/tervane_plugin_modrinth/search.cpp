/*
 * Runs one search from the query to the finished page. The query is validated and turned into an
 * address, the body is fetched and read into raw records, the raw hits are counted, and the
 * records become contract hits. A step that fails returns its error at once, so a refused query
 * sends no request. Problems with the answer as a whole are errors, while a single hit that lacks
 * something essential is just skipped.
 */
#include "tervane_plugin_modrinth/search.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tervane_plugin_modrinth/protocol.hpp"
#include "tervane_plugin_modrinth/query.hpp"

namespace tervane_plugin_modrinth::search {

tervane_json::Record<RawFields> json_record(tervane_json::Tag<RawFields>) {
  using namespace tervane_json;
  return Record<RawFields>("struct RawFields", ObjectOnly)
      .field("environment", &RawFields::environment, Default)
      .field("mrpack_loaders", &RawFields::mrpack_loaders, Default);
}

// The std::optional members may be missing or null and then read as none, which decode_search
// judges hit by hit. Those marked Default may be missing but not null: a summary of null makes the
// whole answer fail, not just its hit.
tervane_json::Record<RawHit> json_record(tervane_json::Tag<RawHit>) {
  using namespace tervane_json;
  return Record<RawHit>("struct RawHit", ObjectOnly)
      .field("project_id", &RawHit::project_id)
      .field("slug", &RawHit::slug)
      .field("name", &RawHit::name)
      .field("summary", &RawHit::summary, Default)
      .field("author", &RawHit::author, Default)
      .field("organization", &RawHit::organization)
      .field("project_types", &RawHit::project_types, Default)
      .field("categories", &RawHit::categories, Default)
      .field("display_categories", &RawHit::display_categories, Default)
      .field("loaders", &RawHit::loaders, Default)
      .field("downloads", &RawHit::downloads, Default)
      .field("follows", &RawHit::follows, Default)
      .field("date_created", &RawHit::date_created, Default)
      .field("date_modified", &RawHit::date_modified, Default)
      .field("icon_url", &RawHit::icon_url)
      .field("project_loader_fields", &RawHit::project_loader_fields);
}

// With both fields defaulted, an empty object reads as no hits and a total of 0. The total is
// unsigned, so -1 is unreadable.
tervane_json::Record<RawSearch> json_record(tervane_json::Tag<RawSearch>) {
  using namespace tervane_json;
  return Record<RawSearch>("struct RawSearch", ObjectOnly)
      .field("hits", &RawSearch::hits, Default)
      .field("total_hits", &RawSearch::total_hits, Default);
}

// Compares the exact text, so case counts: forge is a platform, while Fabric with a capital stays
// a category.
bool is_platform(std::string_view category) noexcept {
  static constexpr std::string_view platforms[] = {
      "fabric",    "forge",      "neoforge",      "quilt",     "liteloader", "rift",       "modloader",
      "babric",    "bta-babric", "legacy-fabric", "nilloader", "ornithe",    "java-agent", "paper",
      "purpur",    "spigot",     "bukkit",        "folia",     "sponge",     "bungeecord", "velocity",
      "waterfall", "geyser",     "datapack",      "iris",      "optifine",   "canvas",     "vanilla"};
  return std::ranges::find(platforms, category) != std::end(platforms);
}

// Nine names fold into six values, so client_only_server_optional reads as plain Client. The names
// sent in filters are kept apart in query::environment_group; a new name may have to be added in
// both places.
std::optional<content::Environment> environment(std::string_view text) noexcept {
  using content::Environment;
  if (text == "client_or_server" || text == "client_or_server_prefers_both") return Environment::ClientOrServer;
  if (text == "client_and_server") return Environment::ClientAndServer;
  if (text == "client_only" || text == "client_only_server_optional") return Environment::Client;
  if (text == "server_only" || text == "server_only_client_optional") return Environment::Server;
  if (text == "singleplayer_only") return Environment::Singleplayer;
  if (text == "dedicated_server_only") return Environment::DedicatedServer;
  return std::nullopt;
}

namespace {

// "mrpack" stands for the loaders the pack's own manifest names; first occurrences keep their place.
std::vector<std::string> hit_loaders(const RawHit& hit) {
  std::vector<std::string> out;
  auto take = [&out](const std::string& loader) {
    if (std::ranges::find(out, loader) == out.end()) out.push_back(loader);
  };
  // Loaders fabric and mrpack with a manifest naming quilt give fabric, quilt. Without
  // project_loader_fields the mrpack entry adds nothing.
  for (const auto& loader : hit.loaders) {
    if (loader != "mrpack") {
      take(loader);
    } else if (hit.project_loader_fields) {
      for (const auto& packed : hit.project_loader_fields->mrpack_loaders) take(packed);
    }
  }
  return out;
}

}  // namespace

// Takes the raw answer by value so that the strings can be moved out of its hits.
content::SearchPage decode_search(RawSearch raw, const Origins& origins) {
  content::SearchPage page;
  page.total = raw.total_hits;
  for (auto& hit : raw.hits) {
    if (!hit.project_id || hit.project_id->empty() || !hit.name || hit.name->empty()) continue;
    // Asking about a hit whose id cannot be a path segment would be refused as the caller's
    // fault, which stops the source.
    if (!segment(*hit.project_id)) continue;
    std::optional<content::ProjectKind> kind;
    // The first type with a known kind wins: plugin followed by mod gives Mod.
    for (const auto& type : hit.project_types) {
      kind = kind_from_name(type);
      if (kind) break;
    }
    if (!kind) continue;
    // The list is chosen before platform names are removed, so display categories made up of
    // platform names end up empty and do not fall back to categories. The reference makes the
    // removal edit the hit's own list.
    auto& shown = hit.display_categories.empty() ? hit.categories : hit.display_categories;
    std::erase_if(shown, [](const std::string& category) { return is_platform(category); });
    // An empty organization counts as absent, so the author is shown instead of a blank name.
    const bool organization = hit.organization && !hit.organization->empty();
    // The id is copied here because it is moved into the finished hit further down.
    std::string slug = hit.slug && !hit.slug->empty() ? *hit.slug : *hit.project_id;
    std::optional<content::Environment> runs_on;
    // Just the first environment is read; later entries have no effect.
    if (hit.project_loader_fields && !hit.project_loader_fields->environment.empty())
      runs_on = environment(hit.project_loader_fields->environment.front());
    auto loaders = hit_loaders(hit);
    // Built while slug still holds its text, as it is moved into the hit below. A link that cannot
    // be made becomes an empty text and the hit stays.
    auto link = page_url(origins, kind, slug).value_or("");
    page.hits.push_back(
        content::SearchHit{.id = std::move(*hit.project_id),
                           .title = std::move(*hit.name),
                           .summary = std::move(hit.summary),
                           .author = organization ? std::move(*hit.organization) : std::move(hit.author),
                           .icon_url = std::move(hit.icon_url).value_or(""),
                           .downloads = hit.downloads,
                           .kind = *kind,
                           .categories = std::move(shown),
                           .slug = std::move(slug),
                           .loaders = std::move(loaders),
                           .published = std::move(hit.date_created),
                           .updated = std::move(hit.date_modified),
                           .page_url = std::move(link),
                           .followers = hit.follows,
                           .website_only = false,
                           .environment = runs_on});
  }
  return page;
}

// The parameter shares its name with the namespace. Name lookup before :: skips variables, so
// query::url is the function and query alone is the argument.
PluginResult<content::SearchPage> search(HostContext& host, const Origins& origins, const content::SearchQuery& query) {
  if (auto ok = query.validate(capabilities(origins)); !ok) return std::unexpected(ok.error());
  auto target = query::url(origins, query);
  if (!target) return std::unexpected(target.error());
  auto address = std::move(*target);
  // Filters no project can meet: the service's answer would be an empty page.
  if (!address) return content::SearchPage{};
  auto body = get(host, std::move(*address));
  if (!body) return std::unexpected(body.error());
  auto raw = protocol::decode<RawSearch>(*body);
  if (!raw) return std::unexpected(raw.error());
  // A page longer than asked for is not an answer to this query; showing it would let one answer
  // flood the result list.
  if (raw->hits.size() > query::limit(query))
    return std::unexpected(
        unexpected_answer(fmt::format("{} hits for a page of {}", raw->hits.size(), query::limit(query))));
  // The count above covers raw hits, including any that are dropped here, so 21 hits for a page of
  // 20 are refused even if fewer could be shown.
  return decode_search(std::move(*raw), origins);
}

}  // namespace tervane_plugin_modrinth::search
