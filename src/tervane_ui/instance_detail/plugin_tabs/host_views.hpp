// The views a plug-in tab embeds but the page does not own the logic of: the world map, the
// schematic studio and the 3D-model button. The page holds each behind one of these small
// interfaces and makes them through `HostViews`; until the real views are wired in, the page
// binds placeholders that show what the element is.
//
//   auto map = views.map(MapCallbacks{.connect = ..., .pop_out = ...});
//   map->connect(std::move(connection));       // the back end arrived
//
// A `Connection` is a back end's end of a map or studio conversation: dropping it ends it.
// UI thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tervane_ui/instance_detail/intent.hpp"
#include "tervane_ui/schematic_studio/preview.hpp"

namespace tervane_ui::instance_detail::plugin_tabs {

class Connection {
 public:
  virtual ~Connection() = default;
};
using ConnectionHandle = std::unique_ptr<Connection>;

using PreviewResult = schematic_studio::PreviewResult;

// What the studio's file menu asks of the plug-in.
struct StudioAction {
  enum class Kind : std::uint8_t { Reveal, Export };
  Kind kind = Kind::Reveal;
  std::string file;
  bool operator==(const StudioAction&) const = default;
};

class MapView {
 public:
  virtual ~MapView() = default;
  virtual std::uint64_t id() const = 0;
  virtual void connect(ConnectionHandle connection) = 0;
  // The game wrote files: tiles drawn from them are stale.
  virtual void files_changed() = 0;
  // A widget for one drawing of the page.
  virtual QWidget* draw() = 0;
};

class StudioView {
 public:
  virtual ~StudioView() = default;
  virtual std::uint64_t id() const = 0;
  // The entity id of its open viewer, when it has one.
  virtual std::optional<std::uint64_t> viewer_id() const = 0;
  virtual void connect(ConnectionHandle connection) = 0;
  virtual void model_arrived(PreviewResult result) = 0;
  virtual void files_changed() = 0;
  // The game started: a write permission it remembered may no longer hold.
  virtual void write_changed() = 0;
  virtual QWidget* draw() = 0;
};

class ModelView {
 public:
  virtual ~ModelView() = default;
  // The entity id of the viewer it opened, while that viewer is alive.
  virtual std::optional<std::uint64_t> viewer_id() const = 0;
  virtual void assets(PreviewResult result) = 0;
  virtual QWidget* draw() = 0;
};

struct MapCallbacks {
  std::function<void(std::uint64_t map)> connect;
  std::function<void(MapHandoff handoff)> pop_out;
};

struct StudioCallbacks {
  std::function<void(std::uint64_t studio)> connect;
  std::function<void(const std::string& model, std::uint64_t viewer)> model;
  std::function<void(const StudioAction& action)> file_action;
  std::function<void(const std::optional<std::string>& file)> own_window;
};

struct ModelCallbacks {
  std::function<void(std::uint64_t viewer)> request;
};

struct HostViews {
  std::function<std::shared_ptr<MapView>(MapCallbacks callbacks)> map;
  std::function<std::shared_ptr<StudioView>(const std::string& folder, StudioCallbacks callbacks)> studio;
  std::function<std::shared_ptr<ModelView>(const std::string& name, ModelCallbacks callbacks)> model;
};

// Stand-ins that draw the element's title and ask for nothing.
HostViews placeholder_views();

// A new entity id, unique in the process.
std::uint64_t next_entity_id();

}  // namespace tervane_ui::instance_detail::plugin_tabs
