/*
 * Answers questions about Xaero folders from the view's present state and keeps none of its own.
 * Picker positions index view.xaero_map_ids(), which is read anew for the options and again for
 * the pick, so both calls must see the same list.
 */
#include "tervane_ui/world_explorer/xaero.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <variant>

#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/view_controls.hpp"

namespace tervane_ui::world_explorer {

// For "w/DIM-1/mw$a" the slashes are at 1 and 7, leaving "DIM-1" between them. A slash at 0 (an
// empty world) or a third one, even trailing, is refused.
bool xaero_map_path(std::string_view path, std::string_view dimension_folder) {
  const auto first = path.find('/');
  if (first == std::string_view::npos || first == 0) return false;
  const auto second = path.find('/', first + 1);
  if (second == std::string_view::npos || path.find('/', second + 1) != std::string_view::npos) return false;
  return path.substr(first + 1, second - first - 1) == dimension_folder && path.substr(second + 1).starts_with("mw$");
}

std::vector<XaeroOption> xaero_picker_options(const MapView& view) {
  std::vector<XaeroOption> out;
  const auto ids = view.xaero_map_ids();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto slash = ids[i].rfind('/');
    out.push_back(XaeroOption{.element_id = fmt::format("map-xaero-map-option-{}", i),
                              .label = slash == std::string::npos ? ids[i] : ids[i].substr(slash + 1),
                              .id = ids[i]});
  }
  return out;
}

void pick_xaero_map(MapView& view, std::size_t position) {
  const auto ids = view.xaero_map_ids();
  // A position past the end is ignored.
  if (position < ids.size()) choose_xaero_map(view, ids[position]);
}

std::optional<std::pair<std::string, std::string>> xaero_link_suggestion(const MapView& view) {
  if (!view.world) return std::nullopt;
  const auto* save = std::get_if<WorldId::Save>(&view.world->world.value);
  if (save == nullptr) return std::nullopt;
  // Both instance and folder must match, so a save of the same name in another instance lends no
  // suggestion.
  const auto found = std::ranges::find_if(view.contexts, [&](const WorldMapContext& c) {
    const auto* other = std::get_if<WorldId::Save>(&c.context.world.value);
    return other != nullptr && other->instance == save->instance && other->folder == save->folder;
  });
  if (found == view.contexts.end()) return std::nullopt;
  const auto& folder = found->xaero_suggestion;
  if (!folder || folder->empty()) return std::nullopt;
  return std::pair(save->folder, *folder);
}

void accept_xaero_link(MapView& view) {
  if (const auto suggestion = xaero_link_suggestion(view)) view.link_xaero(suggestion->second);
}

}  // namespace tervane_ui::world_explorer
