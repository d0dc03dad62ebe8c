#include "tervane_ui/live/home.hpp"

#include <algorithm>

#include "tervane_core/settings/tuning.hpp"
#include "tervane_ui/pictures/pixels.hpp"

#include "tervane_ui/live/library.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::live {
namespace {

using home::presentation::Continue;
using home::presentation::HomePresentation;
using home::presentation::NoGame;
using home::presentation::Subject;
using tervane_core::instances::InstanceRecord;

const InstanceRecord* find(std::span<const InstanceRecord> records, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  for (const auto& record : records) {
    if (record.id == *id) return &record;
  }
  return nullptr;
}

}  // namespace

std::uint8_t scene_index(std::string_view id) {
  if (id.empty()) return 1;
  return cover_variant(cover_seed(id));
}

Subject home_subject(const InstanceRecord& record, std::uint64_t now) {
  std::string meta = instance_meta(record);
  std::string line = record.last_played
                         ? Words{"home-meta-last-played",
                                 {{"meta", meta}, {"when", relative_time(*record.last_played, now).text()}}}
                               .text()
                         : Words{"home-meta-never-played", {{"meta", meta}}}.text();
  return Subject{.name = record.name, .meta = std::move(line), .game = record.id, .scene = scene_index(record.id)};
}

HomeChoice home_presentation(std::span<const InstanceRecord> records, const std::optional<std::string>& current,
                             const std::optional<std::string>& requested, std::uint64_t now) {
  if (records.empty()) return {HomePresentation{NoGame{}}, std::nullopt};
  const InstanceRecord* chosen = find(records, requested);
  if (chosen == nullptr) chosen = find(records, current);
  if (chosen == nullptr) {
    for (const auto& record : records) {
      if (chosen == nullptr || record.created_at >= chosen->created_at) chosen = &record;
    }
  }
  return {HomePresentation{Continue{home_subject(*chosen, now)}}, chosen->id};
}

std::vector<std::string> HomePlaces::server_addresses() const {
  std::vector<std::string> addresses;
  for (const Place& place : places) {
    const auto* server = std::get_if<ServerPlace>(&place.kind);
    if (server != nullptr && std::ranges::find(addresses, server->server.ip) == addresses.end()) {
      addresses.push_back(server->server.ip);
    }
  }
  return addresses;
}

void HomePlaces::apply_status(std::string_view address,
                              const tervane_core::Result<tervane_core::worlds::multiplayer::ServerStatus>& answer) {
  for (Place& place : places) {
    auto* server = std::get_if<ServerPlace>(&place.kind);
    if (server == nullptr || server->server.ip != address) continue;
    if (!answer) {
      server->state = Offline{};
      continue;
    }
    Online online{*answer};
    if (auto favicon = std::exchange(online.status.favicon, std::nullopt)) {
      if (auto picture = pictures::pixels_image(favicon->width, favicon->height, favicon->pixels)) {
        place.picture = picture->frames.front().image;
      }
    }
    server->state = std::move(online);
  }
}

HomePlaces home_places(const InstanceRecord& record, std::span<const tervane_core::worlds::WorldInfo> worlds,
                       std::span<const tervane_core::worlds::multiplayer::ServerEntry> servers) {
  HomePlaces out{.instance_id = record.id,
                 .places = {},
                 .play_seconds = record.play_seconds,
                 .world_count = worlds.size(),
                 .server_count = servers.size()};
  if (tervane_core::settings::quick_play_world_unsupported(record.game_version)) return out;
  std::vector<const tervane_core::worlds::WorldInfo*> readable;
  for (const auto& world : worlds) {
    if (!world.unreadable) readable.push_back(&world);
  }
  std::ranges::stable_sort(readable, std::greater<>{}, [](const tervane_core::worlds::WorldInfo* world) {
    return world->last_played.value_or(0);
  });
  for (std::size_t i = 0; i < readable.size() && i < home_worlds; ++i) {
    const auto& world = *readable[i];
    PlacePicture picture;
    if (world.icon) picture = *world.icon;
    out.places.push_back({.kind = WorldPlace{world}, .picture = std::move(picture), .cover_seed = cover_seed(world.folder)});
  }
  for (std::size_t i = 0; i < servers.size() && i < home_servers; ++i) {
    const auto& server = servers[i];
    PlacePicture picture;
    if (server.icon && server.icon->width != 0 && server.icon->height != 0) {
      if (auto made = pictures::pixels_image(server.icon->width, server.icon->height, server.icon->pixels)) {
        picture = made->frames.front().image;
      }
    }
    out.places.push_back(
        {.kind = ServerPlace{server, Checking{}}, .picture = std::move(picture), .cover_seed = cover_seed(server.name)});
  }
  return out;
}

}  // namespace tervane_ui::live
