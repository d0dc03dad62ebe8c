// The form above the map that says which world to predict: a seed (a number or any text, read
// the way the game reads it), a game version and, when the game has saved worlds, a saved-world
// select. Choosing a saved world shows it; applying a seed asks the back end to remember it and
// show a seed-only world. The form follows the shown world until the user types a seed of their
// own, and stays in step again once that seed was applied or a saved world was chosen.
//
//   ensure_form(view);                 // every draw: created once, then kept in step
//   seed_text_changed(view, "abc");    // typing
//   apply_seed(view);                  // Enter, focus leaving, or a version picked
//
// UI thread only.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/map.hpp"

namespace tervane_ui::world_explorer {

class MapView;
struct WorldChoice;

// The versions the form offers, oldest first; the last is the default.
inline constexpr std::array<std::string_view, 38> seed_versions = {
    "1.0.0",  "1.1",    "1.2.5",  "1.3.2",  "1.4.7",  "1.5.2",   "1.6.4",   "1.7.10", "1.8.9",  "1.9.4",
    "1.10.2", "1.11.2", "1.12.2", "1.13.2", "1.14.4", "1.15.2",  "1.16.1",  "1.16.5", "1.17.1", "1.18.2",
    "1.19.2", "1.19.4", "1.20.6", "1.21.1", "1.21.3", "1.21.4",  "1.21.5",  "1.21.6", "1.21.7", "1.21.8",
    "1.21.9", "1.21.10", "1.21.11", "26.1", "26.1.1", "26.1.2", "26.2", "26.3"};
inline constexpr std::string_view default_seed_version = "26.3";
// The newest version the seed generator knows; the offered versions after it are drawn as it.
inline constexpr std::string_view seed_generator_newest = "1.21.4";
// Whether `version` is one of the offered versions after the generator's newest.
bool drawn_as_newest(std::string_view version);

// Creates the form when absent, then brings it in step with the shown world and the game's worlds.
void ensure_form(MapView& view);
// The saved worlds (saves and servers) of the game, in list order.
std::vector<WorldChoice> world_choices(const MapView& view);

void seed_text_changed(MapView& view, std::string text);
// Focus left the seed field: applies what was typed.
void seed_focus_left(MapView& view);
void choose_version(MapView& view, const std::string& version);
void choose_world(MapView& view, const tervane_plugin_api::map::WorldId& world);
// Sends the typed seed with the chosen version, once per distinct pair.
void apply_seed(MapView& view);

}  // namespace tervane_ui::world_explorer
