// Which of Xaero's world-map folders the map shows. Xaero keeps one folder per world, inside it
// one per dimension, and in each of those one or more maps named "mw$..."; a save is linked to
// its Xaero world by the store, which then lists the maps as the world's sources. With one map
// the view uses it; with several the user picks one per world and dimension.
//
//   for (const auto& option : xaero_picker_options(view)) key(option.element_id, option.label);
//   pick_xaero_map(view, 1);
//
// UI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tervane_ui::world_explorer {

class MapView;

// A link path "world/dimension/mw$map" that is one of the dimension's maps: exactly three
// parts, the middle one `dimension_folder`, the last beginning with "mw$".
bool xaero_map_path(std::string_view path, std::string_view dimension_folder);

struct XaeroOption {
  std::string element_id;  // "map-xaero-map-option-{position}"
  std::string label;       // the path's last part
  std::string id;          // the whole path
};
std::vector<XaeroOption> xaero_picker_options(const MapView& view);
// Chooses the option at `position` for the shown world and dimension, then reloads the map.
void pick_xaero_map(MapView& view, std::size_t position);

// The link to propose for the shown save: (save folder, Xaero minimap folder).
std::optional<std::pair<std::string, std::string>> xaero_link_suggestion(const MapView& view);
// The prompt's Link key: sends the link; a refused send is ignored.
void accept_xaero_link(MapView& view);

}  // namespace tervane_ui::world_explorer
