// The world explorer's map as a plain model: the game's worlds and base maps, the world on show,
// the camera, which tiles the view wants and which arrived, and the conversation with the map's
// back end. It calls no core service: everything goes out as a command and comes back as an
// event, drained on the UI thread one at a time. The map widget forwards input here and paints
// what `scene_tiles` and `sprites` give.
//
//   MapView view;                          // nothing sent, nothing shown
//   view.connect(map_connection(...));     // sends Open; the catalogue picks the world
//   view.layout({0, 0, 800, 600});         // wanted tiles, nearest the centre first
//
// UI thread only.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tervane_core/worlds/map/schedule.hpp"
#include "tervane_map_render/frame.hpp"
#include "tervane_ui/runtime/event_listener.hpp"
#include "tervane_ui/world_explorer/camera.hpp"
#include "tervane_ui/world_explorer/canvas.hpp"
#include "tervane_ui/world_explorer/handoff.hpp"
#include "tervane_ui/world_explorer/messages.hpp"
#include "tervane_ui/world_explorer/objects.hpp"
#include "tervane_ui/world_explorer/stats.hpp"
#include "tervane_ui/world_explorer/worker.hpp"

namespace tervane_ui::world_explorer {

using tervane_map_render::frame::Pixels;
using tervane_plugin_api::map::MapPoint;

inline constexpr std::size_t tiles_in_flight = 12;
inline constexpr std::size_t loaded_tile_limit = 512;
inline constexpr std::size_t fallback_limit = 192;
inline constexpr std::uint32_t largest_viewport = 4096;
inline constexpr std::string_view gpu_backend_name = "gl";
inline constexpr std::string_view full_channel_text = "sending into a full channel";
inline constexpr std::string_view closed_channel_text = "sending into a closed channel";

// Raw bytes of an environment variable, none when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// Whether `TERVANE_MAP_BACKEND`'s value selects the GPU render thread: only the exact token.
bool selects_gpu(const std::optional<std::string>& value);

// One received tile.
struct Loaded {
  std::vector<std::string> unknown;  // a partial tile's inputs that could not be used
  Pixels image;                      // 256 x 256 RGBA; none for an empty tile
  std::uint64_t id = 0;
  std::uint64_t last_used = 0;
};

struct Bounds {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct Viewport {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Viewport&) const = default;
};

// The pointer modes of the map area; Escape leaves them all.
struct Tools {
  bool placing_waypoint = false;
  bool adding_marker = false;
  bool drawing_route = false;
  bool measuring = false;
  std::vector<MapPoint> route_points;
  std::vector<MapPoint> measure_points;

  bool annotating() const { return adding_marker || drawing_route || measuring; }
};

// An item of the saved-world select.
struct WorldChoice {
  WorldId world;
  std::string label;
  bool operator==(const WorldChoice&) const = default;
};

// The world on show as the seed form last followed it.
struct SeedSnapshot {
  std::optional<std::int64_t> seed;
  WorldId world;
  std::optional<std::string> version;
  bool operator==(const SeedSnapshot&) const = default;
};

// The form above the map: seed, version and saved world, and the jump form's two fields. The
// widgets only mirror these texts; `seed.hpp` and `coordinates.hpp` hold what they do.
struct SeedForm {
  std::string seed_text;
  std::string version;
  std::optional<WorldId> chosen_world;
  std::vector<WorldChoice> choices;
  std::optional<std::optional<SeedSnapshot>> synced;  // absent: never brought in step
  std::optional<std::string> entered_seed;
  std::optional<std::int64_t> applied_seed;
  std::optional<std::string> applied_version;
  std::optional<std::string> seed_error;
  bool seed_edited = false;
  std::string x_text;
  std::string z_text;
  bool jump_open = false;
  bool coordinates_invalid = false;
  std::optional<std::pair<std::string, std::string>> jump_texts;
  bool operator==(const SeedForm&) const = default;
};

enum class MapKey : std::uint8_t { ZoomIn, ZoomOut, Up, Down, Left, Right, Escape };

class MapView : public QObject {
  Q_OBJECT

 public:
  using FirstFrame = std::function<void(std::uint64_t view_id)>;
  using PopOut = std::function<void(const MapHandoff&)>;

  // `env` defaults to the process environment; it is read here once. `stats_clock` and
  // `stats_sink` replace the steady clock and standard error for the statistics lines.
  explicit MapView(FirstFrame on_first_frame = {}, const EnvLookup& env = {}, QObject* parent = nullptr,
                   StatsPrinter::Clock stats_clock = {}, StatsPrinter::Sink stats_sink = {});
  ~MapView() override;
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;

  // Sends Open on the new connection and stops hearing the one before; on the GPU path it also
  // starts a new render thread with `make_scene` (the GL scene when empty).
  void connect(Connection connection);
  MapHandoff handoff() const;
  // What a new map window takes over before it connects.
  void take_handoff(const MapHandoff& handoff);
  // The pop-out key: hands the map to `pop_out` after the current update, if the view still exists.
  void pop_out_clicked();
  void event(Event event);

  void refresh();
  void dispatch();
  // Forgets every tile and failure; a frame already asked for is discarded when it arrives.
  void reset_view();
  void files_changed();
  std::vector<tervane_map_render::frame::Tile> scene_tiles();
  void frame();
  std::vector<tervane_map_render::frame::Sprite> sprites() const;
  // Routes that cross the view: the annotations' first; the object store adds the overlays'.
  std::vector<Route> routes() const;

  // Xaero map folders of the shown world for the shown dimension, in source order.
  std::vector<std::string> xaero_map_ids() const;
  std::optional<std::string> xaero_map_choice() const;

  // Input of the map area; positions are window coordinates.
  void layout(Bounds area);
  // False for a key the map leaves to others.
  bool key(MapKey key);
  void wheel(double dy_pixels, std::optional<PixelPoint> pointer);
  void press(PixelPoint pointer);
  void move(PixelPoint pointer, bool primary_held);
  void release(PixelPoint pointer);
  void release_outside();
  // The view's first frame was shown: runs the first-frame callback once.
  void first_frame_shown();
  // A draw of the map area: counts the time since the last GPU frame arrived, and on the CPU path
  // prints the statistics line when one is due.
  void painted();

  // Links the shown save to the Xaero minimap folder `folder`; the answer is a new context list.
  void link_xaero(const std::string& folder);

  // Asks for the world's overlay list and annotations again after the world or dimension changed.
  void context_changed();
  // The object store's wanted cells for the current camera, then the requests that can start.
  void refresh_objects();
  // The view rectangle in blocks.
  BlockArea view_area() const;
  // Sends without waiting; false when there is no connection or the channel is full or closed.
  bool send(Command command, tervane_runtime::SendRefusal* refusal = nullptr);
  bool connected() const { return commands_.has_value(); }

  // --- state (every Part of the map reads and writes these on the UI thread) ---
  std::uint64_t id = 0;
  FirstFrame on_first_frame;
  PopOut pop_out;
  std::optional<WorldContext> world;
  std::optional<std::pair<WorldId, Dimension>> pending_world;
  std::vector<WorldMapContext> contexts;
  MapProviders providers;
  std::size_t base = 0;
  // Whether `base` was given (by a hand-off or the player); until then the first catalogue picks
  // the base map that draws the shown world's own files.
  bool base_given = false;
  XaeroChoices xaero_choices;
  Objects objects;
  std::vector<Annotation> annotations;
  std::optional<MapObject> selected;
  Tools tools;
  std::optional<SeedForm> seed_form;
  bool annotation_pending = false;
  std::optional<std::string> edit_failure;
  // The open object or annotation dialog that hears the next edit outcome.
  QPointer<QObject> edit_dialog;
  std::optional<std::optional<std::string>> outcome;  // present and empty: done
  std::optional<std::string> notice;
  bool overlays_known = false;
  bool can_edit = false;
  Camera camera;
  Viewport viewport;
  std::optional<Bounds> bounds;
  MapPoint hover;
  std::optional<PixelPoint> drag;
  std::optional<PixelPoint> press_point;
  bool chunk_grid = false;
  bool region_lines = false;
  std::vector<TileKey> wanted;
  tervane_core::worlds::map::MapSchedule schedule;
  std::map<TileKey, Loaded> loaded;
  std::set<TileKey> stale;
  std::map<TileKey, MapFailure> failures;
  std::uint64_t clock = 0;
  std::uint64_t serial = 0;
  Pixels pending_pattern;
  Pixels failed_pattern;
  bool gpu = false;
  std::shared_ptr<Stats> stats;
  std::shared_ptr<Painter> painter;
  std::uint64_t frame_no = 0;
  StatsPrinter stats_printer;
  // The GPU path: the scene the render thread draws with, its thread, the frame on show and the
  // instant it arrived (until it is first drawn), and what went wrong last.
  worker::MakeScene make_scene;
  std::unique_ptr<worker::Worker> worker;
  QImage image;
  std::uint64_t shown_frame_no = 0;
  std::optional<std::chrono::steady_clock::time_point> shown_at;
  bool no_gpu = false;
  std::optional<std::string> render_failure;

  // Where a press and release without a tool go, and the tool clicks; filled by the selection,
  // editing and annotation pieces.
  std::function<void(PixelPoint press, PixelPoint release)> on_click;
  std::function<void(MapPoint)> on_create_at;
  std::function<void(MapPoint)> on_annotation_click;

 signals:
  // Something on show changed: redraw.
  void changed();

 private:
  using Listener = runtime::EventListener<MapView, Event>;
  friend Listener;

  void refresh_tiles();
  void dispatch_objects();
  bool objects_arrived(event::Objects answer);
  void start_renderer();
  void drain_results(const worker::Worker* from);
  void apply_result(worker::Result result);
  bool tile_arrived(event::Tile answer);
  void catalog_arrived(event::Catalog answer);
  void contexts_arrived(event::Contexts answer);
  void seed_saved(event::SeedSaved answer);
  void annotations_arrived(event::Annotations answer);
  void overlays_arrived(event::Overlays answer);
  void evict();
  std::optional<TileKey> key_template() const;
  MapPoint world_point(PixelPoint pointer) const;

  std::optional<tervane_runtime::BoundedSender<Command>> commands_;
  std::shared_ptr<Listener> listener_;
  bool first_frame_done_ = false;
};

// The six layers a new view shows.
std::set<std::string> initial_layers();

// The base map a view shows `world` on first: the save's own map for a save, the Xaero map for
// a world that only Xaero recorded, the seed's otherwise; `current` when that one is not offered.
std::size_t fitting_base(const MapProviders& providers, const WorldContext& world, std::size_t current);

}  // namespace tervane_ui::world_explorer
