/*
 * Answers what the map's controls should display and carries out what the user picks in them. The
 * answering functions take a const view and work everything out afresh on each call, so nothing
 * here can go stale. The changing functions write the new state into the view first, then reset,
 * refresh or redraw it, and emit `changed` last, so that listeners read the finished state. Tab
 * numbers are plain positions, which ties the label lists to the functions that read or choose a
 * tab.
 */
#include "tervane_ui/world_explorer/view_controls.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

#include "tervane_core/worlds/map/store.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/notices.hpp"

namespace tervane_ui::world_explorer {

namespace {

// Compared with a strict greater-than: at scale 4 the grid still counts as drawn, at 4.25 as
// hidden.
constexpr double chunk_grid_largest_scale = 4;
constexpr double structures_largest_scale = 16;

}  // namespace

// A title may be a message id or plain text: "map-base-seed" becomes its translation, "Topography"
// comes back unchanged.
std::string catalogue_or_plain(std::string_view text) {
  const auto& loader = i18n::current_loader();
  return loader.has(text) ? loader.format(text) : std::string(text);
}

std::vector<std::string> dimension_labels() {
  const auto& loader = i18n::current_loader();
  return {loader.format("map-overworld"), loader.format("map-nether"), loader.format("map-end")};
}

// The numbers must match the order of `dimension_labels` and of `kinds` in `choose_dimension`.
std::size_t dimension_tab(const MapView& view) {
  if (!view.world) return 0;
  switch (view.world->dimension.kind) {
    case Dimension::Kind::Nether:
      return 1;
    case Dimension::Kind::End:
      return 2;
    case Dimension::Kind::Overworld:
    case Dimension::Kind::Custom:
      return 0;
  }
  return 0;
}

void choose_dimension(MapView& view, std::size_t tab) {
  if (view.world) {
    constexpr std::array kinds{Dimension::Kind::Overworld, Dimension::Kind::Nether, Dimension::Kind::End};
    // A tab past the end is clamped to the End. The whole dimension is replaced, so the name of a
    // custom one does not linger beside the new kind.
    view.world->dimension = Dimension{.kind = kinds[std::min(tab, kinds.size() - 1)], .custom = {}};
  }
  view.reset_view();
  // This choice alters `view.world` itself, and unlike the base map and Xaero choices it also
  // calls `context_changed`.
  view.context_changed();
  view.refresh();
  emit view.changed();
}

std::vector<std::string> base_labels(const MapView& view) {
  std::vector<std::string> labels;
  labels.reserve(view.providers.base_maps.size());
  for (const auto& [plugin, info] : view.providers.base_maps) labels.push_back(catalogue_or_plain(info.title));
  return labels;
}

void choose_base(MapView& view, std::size_t tab) {
  view.base = tab;
  view.base_given = true;
  view.reset_view();
  view.refresh();
  emit view.changed();
}

bool xaero_picker_shown(const MapView& view) {
  // `base` can point past the list, for instance 0 while there are no base maps, so it is tested
  // before the indexing below.
  if (view.base >= view.providers.base_maps.size()) return false;
  // The match is on the title's message id, not on `info.id`; a base map with another title gets
  // no picker.
  if (view.providers.base_maps[view.base].second.title != "map-base-xaero") return false;
  if (!view.world || view.world->dimension.kind == Dimension::Kind::Custom) return false;
  return view.xaero_map_ids().size() > 1;
}

std::string xaero_picker_label(const MapView& view) {
  const auto chosen = view.xaero_map_choice();
  if (!chosen) return i18n::current_loader().format("map-xaero-choose");
  // "w/null/mw$second" is shown as "mw$second"; an id without a slash is shown whole.
  const auto slash = chosen->rfind('/');
  return slash == std::string::npos ? *chosen : chosen->substr(slash + 1);
}

void choose_xaero_map(MapView& view, const std::string& id) {
  if (!view.world) return;
  const auto ids = view.xaero_map_ids();
  // An id that is not among the current dimension's maps is dropped without touching the stored
  // choice or signalling a change.
  if (std::ranges::find(ids, id) == ids.end()) return;
  // Keyed by world and dimension together, so each dimension keeps its own choice when the user
  // switches away and back.
  view.xaero_choices[std::pair(view.world->world, view.world->dimension)] = id;
  view.reset_view();
  view.refresh();
  emit view.changed();
}

LayerNotes layer_notes(const MapView& view) {
  const double scale = view.camera.scale;
  LayerNotes notes;
  notes.chunks_hidden = scale > chunk_grid_largest_scale;
  notes.structures_hidden = scale > structures_largest_scale;
  for (const auto& [plugin, info] : view.objects.overlays) {
    if (!view.objects.layers.contains(info.id) || !info.largest_scale) continue;
    // A layer with largest scale 1 is still drawn at 1 and hidden at 2. One such layer is enough
    // for the note, hence the break.
    if (static_cast<double>(*info.largest_scale) < scale) {
      notes.fine_layers_hidden = true;
      break;
    }
  }
  // Looks at every overlay, switched on or not, unlike the loop above.
  notes.estimated = std::ranges::any_of(view.objects.overlays, [](const auto& entry) { return entry.second.estimated; });
  return notes;
}

std::vector<OverlayGroup> overlay_groups(const MapView& view) {
  std::vector<OverlayGroup> groups;
  // The map sorts its keys, so it only finds groups; the order shown is that of the vector.
  // Positions stay valid because groups are only appended.
  std::map<std::string, std::size_t, std::less<>> index;  // group value ("" for none) to position
  for (const auto& [plugin, info] : view.objects.overlays) {
    // An existing entry is left alone. Group values "", "s", "", "h" get positions 0, 1, 0, 2, and
    // only the three new ones append a group.
    auto [at, added] = index.try_emplace(info.group, groups.size());
    if (added) {
      groups.push_back(OverlayGroup{
          .heading = info.group.empty() ? std::nullopt : std::optional(catalogue_or_plain(info.group)), .rows = {}});
    }
    groups[at->second].rows.push_back(OverlayRow{.id = info.id,
                                                 .title = catalogue_or_plain(info.title),
                                                 .icon = info.icon,
                                                 .estimated = info.estimated,
                                                 .unsupported = overlay_unsupported(view, info.id),
                                                 .on = view.objects.layers.contains(info.id)});
  }
  return groups;
}

// The order of the tests is the priority when more than one tool state is set: placing, marker,
// route, a finished measurement, then measuring.
std::optional<std::string> tool_hint(const MapView& view) {
  const auto& loader = i18n::current_loader();
  const auto& tools = view.tools;
  if (tools.placing_waypoint) return loader.format("map-placing-hint");
  if (tools.adding_marker) return loader.format("map-marker-hint");
  if (tools.drawing_route) {
    return loader.format("map-route-hint", {{"count", static_cast<std::int64_t>(tools.route_points.size())}});
  }
  // The second point ends measuring, and the distance is what the user measured for.
  if (tools.measure_points.size() >= 2) {
    const double length = tervane_core::worlds::map::annotations::route_length(
        {tools.measure_points[0], tools.measure_points[1]});
    // Rounded to whole blocks: points (0, 0) and (3, 4) give 5.
    return loader.format("map-measure-result", {{"length", static_cast<std::int64_t>(std::llround(length))}});
  }
  if (tools.measuring) return loader.format("map-measure-hint");
  return std::nullopt;
}

bool can_place(const MapView& view) {
  if (!view.world) return false;
  // One and the same overlay must both have create fields and be switched on.
  return std::ranges::any_of(view.objects.overlays, [&](const auto& entry) {
    return !entry.second.create_fields.empty() && view.objects.layers.contains(entry.second.id);
  });
}

void toggle_layer(MapView& view, const std::string& id) {
  // `erase` returns how many it removed; 0 means the layer was off, so it is switched on instead.
  if (!view.objects.layers.erase(id)) view.objects.layers.insert(id);
  // The grid switches below only ask for a frame; a layer change refreshes the objects first.
  view.refresh_objects();
  view.frame();
  emit view.changed();
}

void toggle_chunk_grid(MapView& view) {
  view.chunk_grid = !view.chunk_grid;
  view.frame();
  emit view.changed();
}

void toggle_region_lines(MapView& view) {
  view.region_lines = !view.region_lines;
  view.frame();
  emit view.changed();
}

}  // namespace tervane_ui::world_explorer
