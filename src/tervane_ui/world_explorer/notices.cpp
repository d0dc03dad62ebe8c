/*
 * Derives the messages popover's content from the failures, tiles and settings recorded in the
 * view. problem_line() tries its rules from top to bottom and returns at the first match, so the
 * order of the statements is the priority. Unsupported-version failures are treated apart: they
 * are neither counted nor forgotten by a retry. Apart from retry(), which erases failures and
 * refreshes the view, the functions leave the view unchanged.
 */
#include "tervane_ui/world_explorer/notices.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <variant>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/seed.hpp"
#include "tervane_ui/world_explorer/xaero.hpp"

namespace tervane_ui::world_explorer {

namespace {

// Matches the exact message id and skips stopped providers, whatever message those carry.
bool tile_carries(const MapView& view, std::string_view message) {
  return std::ranges::any_of(view.failures, [&](const auto& entry) {
    return entry.second.kind == MapFailure::Kind::Failed && entry.second.message == message;
  });
}

bool object_carries(const MapView& view, std::string_view message) {
  return std::ranges::any_of(view.objects.failed, [&](const auto& entry) { return entry.second == message; });
}

bool provider_stopped(const MapView& view) {
  return std::ranges::any_of(view.failures,
                             [](const auto& entry) { return entry.second.kind == MapFailure::Kind::Stopped; });
}

// A stopped provider is never unsupported here, so its tiles count towards a retry.
bool unsupported(const MapFailure& failure) {
  return failure.kind == MapFailure::Kind::Failed && failure.message == version_unsupported;
}

// An edit failure is a message id of the catalogue or a plug-in's own words.
std::optional<std::string> edit_failure_text(const MapView& view) {
  // An empty message counts as no failure; otherwise it would win the first rule and show a blank
  // line.
  if (!view.edit_failure || view.edit_failure->empty()) return std::nullopt;
  if (i18n::current_loader().has(*view.edit_failure)) return i18n::said(*view.edit_failure);
  return *view.edit_failure;
}

// Gives null when the chosen index is past the list, for example base 0 while no provider has
// answered, and the base map rules are then skipped. The pointer refers into the view's provider
// list and must not outlive a change to it.
const std::string* base_title(const MapView& view) {
  if (view.base >= view.providers.base_maps.size()) return nullptr;
  return &view.providers.base_maps[view.base].second.title;
}

}  // namespace

std::size_t unknown_blocks(const MapView& view) {
  // The set holds views into the loaded tiles' strings, which is fine because the tiles stay
  // untouched during the call. Tiles with {a, b} and {b} give 2.
  std::set<std::string_view> names;
  for (const auto& key : view.wanted) {
    const auto found = view.loaded.find(key);
    if (found == view.loaded.end()) continue;
    for (const auto& name : found->second.unknown) names.insert(name);
  }
  return names.size();
}

std::size_t retry_count(const MapView& view) {
  const auto tiles = std::ranges::count_if(view.failures, [](const auto& entry) { return !unsupported(entry.second); });
  const auto objects = std::ranges::count_if(view.objects.failed,
                                             [](const auto& entry) { return entry.second != version_unsupported; });
  return static_cast<std::size_t>(tiles + objects);
}

std::string retry_label(const MapView& view) {
  return i18n::current_loader().format("map-retry-failed",
                                       {{"count", static_cast<std::int64_t>(retry_count(view))}});
}

void retry(MapView& view) {
  // These conditions must stay the same as in retry_count(), so that the number on the button
  // equals the number of entries forgotten. Erasing comes before refresh(), so the refresh no
  // longer finds those failures recorded.
  std::erase_if(view.failures, [](const auto& entry) { return !unsupported(entry.second); });
  std::erase_if(view.objects.failed, [](const auto& entry) { return entry.second != version_unsupported; });
  view.refresh();
  emit view.changed();
}

std::optional<std::string> xaero_suggestion(const MapView& view) {
  auto suggestion = xaero_link_suggestion(view);
  if (!suggestion) return std::nullopt;
  return std::move(suggestion->second);
}

// The dot follows any problem line, including the note about a newer version's seed map, where
// nothing has failed. An unsupported overlay alone does not light it.
bool needs_attention(const MapView& view) {
  return problem_line(view).has_value() || retry_count(view) > 0 || xaero_suggestion(view).has_value();
}

bool overlay_unsupported(const MapView& view, std::string_view overlay) {
  return std::ranges::any_of(view.objects.failed, [&](const auto& entry) {
    return entry.first.overlay == overlay && entry.second == version_unsupported;
  });
}

std::optional<std::string> problem_line(const MapView& view) {
  if (auto edit = edit_failure_text(view)) return edit;
  if (tile_carries(view, version_unsupported)) return i18n::said(version_unsupported);
  if (provider_stopped(view)) return i18n::said("map-provider-stopped");
  if (view.no_gpu) return i18n::said("map-no-gpu");
  if (const auto* title = base_title(view)) {
    // Titles are compared as message ids, not as translated text. No linked map asks for a link,
    // exactly one needs no line, and two or more need a choice.
    if (*title == "map-base-xaero") {
      const auto ids = view.xaero_map_ids();
      if (ids.empty()) return i18n::said("map-xaero-needed");
      if (ids.size() >= 2 && !view.xaero_map_choice()) return i18n::said("map-xaero-choose-map");
    }
    const auto& world = view.world;
    if (*title == "map-base-seed" && (!world || !world->seed)) return i18n::said("map-seed-needed");
    if (*title == "map-base-save" && (!world || !std::holds_alternative<WorldId::Save>(world->world.value))) {
      return i18n::said("map-save-needed");
    }
  }
  // Each id is searched across all failed tiles before the next is tried, so the order of this
  // list decides, not the order of the failures.
  for (const std::string_view id :
       {"map-xaero-choose-map", "map-xaero-region-too-large", "map-xaero-unsupported", "map-xaero-unreadable"}) {
    if (tile_carries(view, id)) return i18n::said(id);
  }
  for (const std::string_view id : {"map-xaero-unreadable", "map-litematica-unreadable", "map-save-unreadable"}) {
    if (object_carries(view, id)) return i18n::said(id);
  }
  if (tile_carries(view, "map-save-unreadable")) return i18n::said("map-save-unreadable");
  if (view.render_failure) return i18n::said("map-render-failed");
  // Catches counted failures that no rule above has named. The rules below are therefore reached
  // only when there is nothing to retry.
  if (retry_count(view) > 0) return i18n::said("map-tile-failed");
  if (const auto blocks = unknown_blocks(view); blocks > 0) {
    return i18n::current_loader().format("map-unknown-blocks", {{"count", static_cast<std::int64_t>(blocks)}});
  }
  // Nothing is wrong, but a seed map of a version newer than the generator's is a prediction
  // of the older world: said once, beside the map, for as long as it shows.
  if (const auto* title = base_title(view); title && *title == "map-base-seed" && view.world && view.world->seed &&
                                            view.world->game_version && drawn_as_newest(*view.world->game_version)) {
    return i18n::said("map-seed-generated-as-newest");
  }
  return std::nullopt;
}

}  // namespace tervane_ui::world_explorer
