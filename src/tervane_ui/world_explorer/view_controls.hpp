// What the map's controls show and do: the dimension tabs, the base-map tabs with the Xaero map
// picker, and the layers popover (the two grid switches, the overlay rows in their groups and
// the notes about what zooming out hides). Each change updates the view and refreshes it; the
// widgets only show what these return.
//
//   tabs->apply({"map-dimension", dimension_labels(), dimension_tab(view), [&](auto i) { choose_dimension(view, i); }});
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/map.hpp"

namespace tervane_ui::world_explorer {

class MapView;

// The catalogue's text when it has a message of that id, otherwise the text itself.
std::string catalogue_or_plain(std::string_view text);

// "Overworld", "Nether", "End"; a custom dimension or no world shows the first.
std::vector<std::string> dimension_labels();
std::size_t dimension_tab(const MapView& view);
// Sets the world's dimension (when there is a world), then resets and refreshes the view.
void choose_dimension(MapView& view, std::size_t tab);

std::vector<std::string> base_labels(const MapView& view);
void choose_base(MapView& view, std::size_t tab);

// Shown beside the base-map tabs while the Xaero base map is chosen and the dimension has more
// than one Xaero map.
bool xaero_picker_shown(const MapView& view);
// The chosen map's last path part, or "Choose map".
std::string xaero_picker_label(const MapView& view);
// Shows the Xaero map `id` (one of `xaero_map_ids`) for the world and dimension.
void choose_xaero_map(MapView& view, const std::string& id);

struct LayerNotes {
  bool chunks_hidden = false;      // the chunk grid is not drawn at this scale
  bool structures_hidden = false;  // structures are not drawn at this scale
  bool fine_layers_hidden = false;  // an enabled layer is only drawn closer in
  bool estimated = false;           // some layer's room is guessed
};
LayerNotes layer_notes(const MapView& view);

struct OverlayRow {
  std::string id;
  std::string title;
  std::optional<tervane_plugin_api::map::MapIcon> icon;
  bool estimated = false;
  bool unsupported = false;  // its objects answered that the version is not supported
  bool on = false;
};

struct OverlayGroup {
  std::optional<std::string> heading;  // none: the overlays without a group
  std::vector<OverlayRow> rows;
};

// Groups in the order of their first overlay; overlays keep list order within a group, and all
// overlays without a group share one group where the first of them stands.
std::vector<OverlayGroup> overlay_groups(const MapView& view);

// The pointer tool's hint for the status area, or none.
std::optional<std::string> tool_hint(const MapView& view);
// Whether an enabled layer of the shown world takes new objects (the place key shows).
bool can_place(const MapView& view);

void toggle_layer(MapView& view, const std::string& id);
void toggle_chunk_grid(MapView& view);
void toggle_region_lines(MapView& view);

}  // namespace tervane_ui::world_explorer
