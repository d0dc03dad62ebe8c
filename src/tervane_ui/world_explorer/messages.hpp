// What the map view and its back end say to each other: eleven commands one way, nine events
// back, over two bounded channels of 128 messages each. The back end answers every command with
// one event, in any order; the view matches answers by generation, by the world they carry or by
// what it last sent, never by arrival order. The variants' order binds both ends.
//
//   auto [connection, ends] = make_connection();   // what a back end hands a new view
//   connection.commands.try_send(command::Open{});
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/plugins/map.hpp"
#include "tervane_core/worlds/map/schedule.hpp"
#include "tervane_core/worlds/map/store.hpp"
#include "tervane_plugin_api/map.hpp"
#include "tervane_runtime/bounded_channel.hpp"
#include "tervane_ui/world_explorer/object_key.hpp"

namespace tervane_ui::world_explorer {

using tervane_core::plugins::map::MapFailure;
using tervane_core::plugins::map::MapProviders;
using tervane_core::worlds::map::CancellationToken;
using tervane_core::worlds::map::WorldMapContext;
using tervane_core::worlds::map::annotations::Annotation;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::ObjectEdit;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::TileKey;
using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::map::TileRequest;
using tervane_plugin_api::map::WorldContext;
using tervane_plugin_api::map::WorldId;

inline constexpr std::size_t map_channel_capacity = 128;

using PluginOverlays = std::vector<std::pair<std::string, OverlayInfo>>;

namespace command {
struct Open {};
struct Annotations {
  WorldContext world;
};
struct SaveAnnotation {
  WorldContext world;
  Annotation annotation;
};
struct DeleteAnnotation {
  WorldContext world;
  std::int64_t id = 0;
};
struct SaveSeed {
  std::string version;
  std::int64_t seed = 0;
};
struct Tile {
  TileRequest request;
  CancellationToken token;
  std::uint64_t generation = 0;
};
struct Overlays {
  WorldContext world;
};
struct LinkXaero {
  std::string world;
  std::string folder;
};
struct Edit {
  std::string plugin;
  ObjectEdit edit;
};
struct CheckEditable {};
struct Objects {
  ObjectKey key;
  OverlayRequest request;
  std::string plugin;
  CancellationToken token;
  std::uint64_t generation = 0;
};
}  // namespace command

using Command = std::variant<command::Open, command::Annotations, command::SaveAnnotation, command::DeleteAnnotation,
                             command::SaveSeed, command::Tile, command::Overlays, command::LinkXaero, command::Edit,
                             command::CheckEditable, command::Objects>;

namespace event {
struct SeedWorld {
  std::vector<WorldMapContext> contexts;
  WorldContext world;
};
struct SeedSaved {
  std::expected<SeedWorld, std::string> result;
};
struct CatalogAnswer {
  std::vector<WorldMapContext> contexts;
  MapProviders providers;
};
struct Catalog {
  std::expected<CatalogAnswer, std::string> result;
};
struct Annotations {
  WorldContext world;
  std::expected<std::vector<Annotation>, std::string> result;
  // Set on the answer to a save only: a plain read or a delete answering meanwhile must not
  // end the waiting save's dialog.
  bool answers_save = false;
};
struct Tile {
  TileKey key;
  std::uint64_t generation = 0;
  std::expected<TileReply, MapFailure> result;
};
struct Overlays {
  WorldContext world;
  PluginOverlays overlays;
};
struct Contexts {
  std::expected<std::vector<WorldMapContext>, std::string> result;
};
struct Edited {
  std::optional<std::string> message;  // none: saved
};
struct Editable {
  bool editable = false;
};
struct Objects {
  ObjectKey key;
  std::uint64_t generation = 0;
  std::expected<std::vector<MapObject>, MapFailure> result;
};
}  // namespace event

using Event = std::variant<event::SeedSaved, event::Catalog, event::Annotations, event::Tile, event::Overlays,
                           event::Contexts, event::Edited, event::Editable, event::Objects>;

using CommandChannel = tervane_runtime::BoundedChannel<Command>;
using EventChannel = tervane_runtime::BoundedChannel<Event>;

// The view's end: it sends commands and receives events. Dropping it closes the command
// channel, which tells the back end to abort what it still runs.
struct Connection {
  tervane_runtime::BoundedSender<Command> commands;
  std::shared_ptr<EventChannel> events;
};

// The back end's end of the same two channels.
struct BackEndEnds {
  std::shared_ptr<CommandChannel> commands;
  tervane_runtime::BoundedSender<Event> events;
};

std::pair<Connection, BackEndEnds> make_connection(std::size_t capacity = map_channel_capacity);

}  // namespace tervane_ui::world_explorer
