// The home page's sections under the overlay: the places to continue (the current game's
// latest worlds and servers, each with an Enter key) beside its play record.
//
//   QWidget* shown = sections::home_sections(places, cards, home, can_start, enter, colors, now);
//   auto readings = sections::record_readings(places);      // play time, worlds, servers
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tervane_core/settings/tuning.hpp"
#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/meter.hpp"
#include "tervane_ui/live/home.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::home::sections {

// Play time (minutes in 2 cells below an hour, else hours in 4), worlds and servers (3 cells).
std::vector<kit::Reading> record_readings(const live::HomePlaces& places);

// Where a place's Enter key takes the game: a world by its folder, a server by its address.
tervane_core::settings::QuickPlay place_target(const live::Place& place);

// A place as a list item with its cover tile: the picture, else the generated cover (a world
// in its game's loader palette, a server in palette 0).
QWidget* place_item(std::size_t index, const live::Place& place, std::uint8_t loader, const kit::KitColors& colors,
                    std::uint64_t now, QWidget* action);

// Sends the game and a place's target (the PlayAt intent).
using EnterPlace = std::function<void(const std::string& game, tervane_core::settings::QuickPlay target)>;

// Only for a presentation with a game whose places these are: the continued section (absent
// when the version cannot open places directly; an empty row when the game has neither worlds
// nor servers) and the record. Null otherwise.
QWidget* home_sections(const std::optional<live::HomePlaces>& places, std::span<const live::LibraryCard> cards,
                       const presentation::HomePresentation& home, bool can_start, const EnterPlace& enter,
                       const kit::KitColors& colors, std::uint64_t now);

}  // namespace tervane_ui::home::sections
