// Which game the home page presents: the requested one, else the current one, else the newest;
// and the places under it: the game's three latest worlds and first two servers with their
// pings, and its play record.
//
//   auto [home, game] = home_presentation(records, current, std::nullopt, now_seconds);
//   HomePlaces places = home_places(record, worlds, servers);
//   for (const auto& address : places.server_addresses()) ping(address);
//   places.apply_status(address, answer);            // each server place with that address
#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/worlds/multiplayer/ping.hpp"
#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_core/worlds/saves.hpp"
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

// A server's ping: not known yet, its answer (without the icon, which becomes the place's
// picture), or no answer.
struct Checking {
  bool operator==(const Checking&) const = default;
};
struct Online {
  tervane_core::worlds::multiplayer::ServerStatus status;
  bool operator==(const Online&) const = default;
};
struct Offline {
  bool operator==(const Offline&) const = default;
};
using ServerState = std::variant<Checking, Online, Offline>;

struct WorldPlace {
  tervane_core::worlds::WorldInfo world;
  bool operator==(const WorldPlace&) const = default;
};
struct ServerPlace {
  tervane_core::worlds::multiplayer::ServerEntry server;
  ServerState state;
  bool operator==(const ServerPlace&) const = default;
};

// A world's icon file, or a server's icon pixels, or nothing (the generated cover then).
using PlacePicture = std::variant<std::monostate, std::filesystem::path, QImage>;

struct Place {
  std::variant<WorldPlace, ServerPlace> kind;
  PlacePicture picture;
  std::uint32_t cover_seed = 0;  // of the world's folder name or the server's name
  bool operator==(const Place&) const = default;
};

struct HomePlaces {
  std::string instance_id;
  std::vector<Place> places;  // at most 3 worlds, then at most 2 servers
  std::uint64_t play_seconds = 0;
  std::size_t world_count = 0;  // every world, the unreadable ones too
  std::size_t server_count = 0;

  // The server places' addresses, each once, in the places' order.
  std::vector<std::string> server_addresses() const;
  // Every server place with this address takes the answer: Online (its icon, when it sent one,
  // as the picture) or Offline.
  void apply_status(std::string_view address,
                    const tervane_core::Result<tervane_core::worlds::multiplayer::ServerStatus>& answer);
  bool operator==(const HomePlaces&) const = default;
};

inline constexpr std::size_t home_worlds = 3;
inline constexpr std::size_t home_servers = 2;

// The readable worlds most recently played first (never played as 0, ties in the core's order),
// then the first servers, each Checking; no places at all on a version that cannot open a world
// from the launcher (before 1.20).
HomePlaces home_places(const tervane_core::instances::InstanceRecord& record,
                       std::span<const tervane_core::worlds::WorldInfo> worlds,
                       std::span<const tervane_core::worlds::multiplayer::ServerEntry> servers);

}  // namespace tervane_ui::live
