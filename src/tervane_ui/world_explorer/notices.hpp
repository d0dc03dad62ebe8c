// What the map's messages popover says: one problem line chosen by a fixed order of rules, the
// retry key for failed tiles and objects, and the Xaero link suggestion. Everything is computed
// from the view's state each time it is shown.
//
//   if (auto line = problem_line(view)) show(*line);   // already in the user's language
//   if (retry_count(view) > 0) key(retry_label(view), [&] { retry(view); });
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tervane_ui::world_explorer {

class MapView;

// The notice of a feature the seed cannot tell for this version: shown, never retried.
inline constexpr std::string_view version_unsupported = "map-version-unsupported";

// The one sentence for the most important problem, or none.
std::optional<std::string> problem_line(const MapView& view);
// Distinct block names missing from the colour table among the wanted tiles that arrived.
std::size_t unknown_blocks(const MapView& view);
// Failed tiles and objects a retry asks for again; unsupported ones do not count.
std::size_t retry_count(const MapView& view);
// "Retry 1 failed tile" and its plurals.
std::string retry_label(const MapView& view);
// Forgets the failures that count, then asks again.
void retry(MapView& view);
// The Xaero minimap folder named like the shown world, while it is not linked.
std::optional<std::string> xaero_suggestion(const MapView& view);
// Whether the messages key wears its dot.
bool needs_attention(const MapView& view);
// Whether an object request of the overlay answered that its version is not supported.
bool overlay_unsupported(const MapView& view, std::string_view overlay);

}  // namespace tervane_ui::world_explorer
