// Which game the home page presents: the requested one, else the current one, else the newest.
//
//   auto [home, game] = home_presentation(records, current, std::nullopt, now_seconds);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_ui/home/presentation.hpp"

namespace tervane_ui::live {

struct HomeChoice {
  home::presentation::HomePresentation home;
  std::optional<std::string> game;  // none with NoGame
};

// `records` in the core's order; `now` in seconds since the Unix epoch. A requested or current
// id that no record has falls through to the next rule; the newest game is the one created
// last, the later in the core's order among equal times.
HomeChoice home_presentation(std::span<const tervane_core::instances::InstanceRecord> records,
                             const std::optional<std::string>& current, const std::optional<std::string>& requested,
                             std::uint64_t now);

// The subject of a game's record: name, meta line with when it was last played, scene.
home::presentation::Subject home_subject(const tervane_core::instances::InstanceRecord& record, std::uint64_t now);

// The hero scene of a game id: its cover seed divided by 7, modulo 4; the empty id gives 1.
std::uint8_t scene_index(std::string_view id);

}  // namespace tervane_ui::live
