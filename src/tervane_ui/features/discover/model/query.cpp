/*
 * Turns a Discover query plus one change into the next query, and a query plus the browsed game
 * into a search request. `apply` works on its own copy: it resets the page, then lets `std::visit`
 * pick the `Applier` overload that edits that copy through a reference. Changes of kind and source
 * rebuild the query through `for_kind`. `to_search` lays the game's values over the user's in the
 * request alone, so the query still holds the user's choices when a lock is opened later.
 */
#include "tervane_ui/features/discover/model/query.hpp"

#include <algorithm>
#include <utility>

namespace tervane_ui::features::discover::model {
namespace {

using tervane_core::instances::Loader;

std::vector<Pick>& picks_of(DiscoverQuery& query, PickList list) {
  return list == PickList::Loaders ? query.loaders : query.categories;
}

bool holds(const std::vector<Lock>& unlocked, Lock lock) { return std::ranges::find(unlocked, lock) != unlocked.end(); }

// A child drops its parent and a parent its children, so the source never gets both.
void toggle_advanced(DiscoverQuery& query, const std::string& key) {
  // A key already present is just removed; its parent and children stay as they are.
  if (std::erase(query.exclusions, key) > 0) return;
  for (const auto& option : advanced_options(query.kind)) {
    if (option.key != key) continue;
    // With {"telemetry", "plugin"}, toggling "telemetry_opt_in" drops its parent "telemetry" and
    // leaves {"plugin", "telemetry_opt_in"}.
    if (option.parent) std::erase(query.exclusions, *option.parent);
    std::erase_if(query.exclusions, [&](const std::string& other) {
      auto children = advanced_options(query.kind);
      return std::ranges::any_of(children, [&](const AdvancedOption& child) {
        return child.key == other && child.parent && *child.parent == key;
      });
    });
  }
  query.exclusions.push_back(key);
}

struct Applier {
  DiscoverQuery& query;

  void operator()(const DiscoverChange::Source& change) const {
    // Choosing the current source again must not cost the user their filters, so it stops before
    // the rebuild.
    if (change.id == query.source) return;
    // `for_kind` starts with an empty text, so the text is taken out first and put back after the
    // query is overwritten.
    auto text = std::move(query.text);
    query = query.for_kind(query.kind);
    query.source = change.id;
    query.text = std::move(text);
  }
  void operator()(const DiscoverChange::Kind& change) const {
    if (change.kind != query.kind) query = query.for_kind(change.kind);
  }
  void operator()(const DiscoverChange::Sort& change) const { query.sort = change.sort; }
  void operator()(const DiscoverChange::PageSize& change) const { query.page_size = clamp_page_size(change.size); }
  void operator()(const DiscoverChange::Page& change) const { query.page = change.page; }
  void operator()(const DiscoverChange::ToggleGameVersion& change) const {
    if (std::erase(query.game_versions, change.version) == 0) query.game_versions.push_back(change.version);
  }
  void operator()(const DiscoverChange::AllVersions& change) const { query.all_versions = change.all; }
  void operator()(const DiscoverChange::TogglePick& change) const {
    auto& picks = picks_of(query, change.list);
    // Matches by value alone, so toggling an excluded pick removes it instead of making it
    // required.
    if (std::erase_if(picks, [&](const Pick& pick) { return pick.value == change.value; }) > 0) return;
    picks.push_back(Pick{.value = change.value, .exclude = false, .any = false});
  }
  // An absent pick becomes excluded, a required one turns excluded in place, and an excluded one
  // is removed. Repeating the change on an absent value therefore alternates between excluded and
  // absent.
  void operator()(const DiscoverChange::ExcludePick& change) const {
    auto& picks = picks_of(query, change.list);
    auto at = std::ranges::find(picks, change.value, &Pick::value);
    if (at == picks.end()) {
      picks.push_back(Pick{.value = change.value, .exclude = true, .any = false});
    } else if (!at->exclude) {
      at->exclude = true;
    } else {
      picks.erase(at);
    }
  }
  void operator()(const DiscoverChange::ToggleEnvironment& change) const {
    bool& side = change.server ? query.server : query.client;
    side = !side;
  }
  void operator()(const DiscoverChange::OpenSource& change) const {
    // An unset optional equals neither true nor false, so the first choice of either is stored;
    // choosing the stored value again goes back to no choice.
    if (query.open_source == change.value) {
      query.open_source.reset();
    } else {
      query.open_source = change.value;
    }
  }
  void operator()(const DiscoverChange::ToggleExclusion& change) const { toggle_advanced(query, change.key); }
  void operator()(const DiscoverChange::HideInstalled& change) const { query.hide_installed = change.hide; }
  void operator()(const DiscoverChange::Unlock& change) const {
    if (!holds(query.unlocked, change.lock)) query.unlocked.push_back(change.lock);
  }
  // Locks the value again and also discards the user's own list for it, so a later unlock starts
  // from an empty list.
  void operator()(const DiscoverChange::Sync& change) const {
    std::erase(query.unlocked, change.lock);
    if (change.lock == Lock::GameVersion) {
      query.game_versions.clear();
    } else {
      query.loaders.clear();
    }
  }
  void operator()(const DiscoverChange::AdvancedOpen&) const {}
  // Leaves the text, sort, page size, unlocks and the two list flags alone.
  void operator()(const DiscoverChange::ClearFilters&) const {
    query.game_versions.clear();
    query.loaders.clear();
    query.categories.clear();
    query.exclusions.clear();
    query.client = false;
    query.server = false;
    query.open_source.reset();
  }
};

}  // namespace

DiscoverQuery DiscoverQuery::for_kind(ProjectKind next) const {
  // Starts from the defaults, so a new field is lost on a change of kind or source unless it is
  // copied here.
  DiscoverQuery out;
  out.source = source;
  out.page_size = page_size;
  out.game_versions = game_versions;
  out.open_source = open_source;
  out.all_versions = all_versions;
  out.hide_installed = hide_installed;
  out.unlocked = unlocked;
  for (const auto& key : exclusions) {
    if (is_advanced_option(next, key)) out.exclusions.push_back(key);
  }
  out.kind = next;
  return out;
}

std::uint32_t clamp_page_size(std::uint32_t size) noexcept { return std::clamp<std::uint32_t>(size, 1, 100); }

DiscoverQuery apply(DiscoverQuery query, const DiscoverChange& change) {
  // A page change is the one change that must keep the page it names; the others may alter the
  // results, so they start again at page 0.
  if (const auto* page = std::get_if<DiscoverChange::Page>(&change.value)) {
    query.page = page->page;
    return query;
  }
  query.page = 0;
  std::visit(Applier{query}, change.value);
  return query;
}

Provided Provided::for_game(ProjectKind kind, std::string_view game_version, Loader loader) {
  Provided out;
  const bool vanilla = loader == Loader::Vanilla;
  // A resource pack gets neither value; a shader on Vanilla gets the loader "vanilla" but no
  // version, while a shader on Fabric gets the version but no loader.
  const bool no_version = kind == ProjectKind::resource_pack || (kind == ProjectKind::shader && vanilla);
  // An empty version stays unset, which makes `to_search` use the user's own versions.
  if (!no_version && !game_version.empty()) out.game_version = std::string(game_version);
  if (kind == ProjectKind::mod) {
    switch (loader) {
      case Loader::Fabric:
        out.loader = "fabric";
        break;
      case Loader::Forge:
        out.loader = "forge";
        break;
      case Loader::NeoForge:
        out.loader = "neoforge";
        break;
      case Loader::Quilt:
        out.loader = "quilt";
        break;
      case Loader::Vanilla:
        break;
    }
  } else if (kind == ProjectKind::shader && vanilla) {
    out.loader = "vanilla";
  }
  return out;
}

tervane_core::content::SearchRequest to_search(const DiscoverQuery& query, const Provided& provided,
                                               const FilterModel& model, std::vector<std::string> excluded_projects) {
  tervane_core::content::SearchRequest request;
  request.text = query.text;
  if (!provided.game_version || holds(query.unlocked, Lock::GameVersion)) {
    request.game_versions = query.game_versions;
  } else {
    request.game_versions = {*provided.game_version};
  }
  if (!provided.loader || holds(query.unlocked, Lock::Loader)) {
    request.loaders = query.loaders;
    // Required loaders become alternatives: required "fabric" gets `any` true, excluded "forge"
    // keeps it false.
    for (auto& pick : request.loaders) pick.any = !pick.exclude;
  } else {
    // The game's loader replaces the whole list, the user's excluded loaders included.
    request.loaders = {Pick{.value = *provided.loader, .exclude = false, .any = true}};
  }
  request.categories = query.categories;
  for (auto& pick : request.categories) {
    if (model.is_resolution(query.kind, pick.value)) pick.any = true;
  }
  request.excluded_projects = std::move(excluded_projects);
  for (const auto& key : query.exclusions) {
    // Keys the kind does not offer are dropped here, since `toggle_advanced` stores a key without
    // checking it.
    if (!is_advanced_option(query.kind, key)) continue;
    if (key == "plugin" || key == "datapack") {
      request.excluded_project_types.push_back(key);
    } else {
      request.excluded_disclosures.push_back(key);
    }
  }
  request.page = query.page;
  // Clamped again because the field can be set directly, without a `PageSize` change.
  request.page_size = clamp_page_size(query.page_size);
  request.client_side = query.client;
  request.server_side = query.server;
  // With no choice made, the request's license keeps its default.
  if (query.open_source) {
    request.license = *query.open_source ? tervane_core::content::License::OpenSource
                                         : tervane_core::content::License::Closed;
  }
  request.kind = query.kind;
  request.sort = query.sort;
  return request;
}

}  // namespace tervane_ui::features::discover::model
