/*
 * Turns camera moves, clicks and keys into requests for map tiles and objects, and turns the
 * answers into a picture of the world. Input and world changes lead to refresh(), which works out
 * the wanted tiles, asks for the ones it lacks through the command channel and posts a numbered
 * frame request to a render worker when the GPU backend is on. Answers come back through event(),
 * finished pictures through drain_results(). The wanted, loaded, stale and failures sets are
 * shared by asking, arrival, eviction and scene building. Until connect() has run, send() refuses
 * every command as closed.
 */
#include "tervane_ui/world_explorer/map_view.hpp"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>

#include "tervane_core/worlds/map/schedule.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_ui/pictures/map_icons.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/world_explorer/canvas.hpp"
#include "tervane_ui/world_explorer/select.hpp"
#include "tervane_ui/world_explorer/xaero.hpp"

namespace tervane_ui::world_explorer {

namespace {

using tervane_core::worlds::map::tile_blocks;
using tervane_map_render::frame::Sprite;
using tervane_map_render::frame::Tile;
using tervane_plugin_api::map::SourceLink;

constexpr std::size_t sprite_limit = 400;
constexpr std::uint32_t sprite_size = 28;
constexpr std::size_t tile_bytes = tervane_map_render::frame::tile_bytes;

// The increment comes before the value is read, so the first id is 1. The counter is atomic, so
// two views cannot draw the same id even from different threads.
std::uint64_t next_view_id() {
  static std::atomic<std::uint64_t> ids{0};
  return ++ids;
}

// The text is copied because a later change to the environment may invalidate the pointer from
// getenv. A variable that is set gives a value whatever it holds; an unset one gives nullopt.
std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read once, on the UI thread
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Edges in blocks. The x1 and z1 edges are where the next tile starts, so neighbouring rectangles
// share an edge without overlapping.
struct BlockRect {
  double x0 = 0;
  double z0 = 0;
  double x1 = 0;
  double z1 = 0;
};

// The span is made a double before the multiplication, so a large index times a large span cannot
// overflow an integer. With a span of 512 blocks, x = -1 gives -512 to 0 and x = 2 gives 1024 to
// 1536.
BlockRect tile_rect(const TileKey& key) {
  const auto span = static_cast<double>(tile_blocks(key.level));
  return {key.x * span, key.z * span, key.x * span + span, key.z * span + span};
}

// The name stands for the picture, not the place: all failed tiles share "failed" and all waiting
// ones "pending". One span is enough because tiles are square.
Tile scene_tile(std::string name, Pixels pixels, const TileKey& key) {
  const auto rect = tile_rect(key);
  return Tile{
      .key = std::move(name), .pixels = std::move(pixels), .x = rect.x0, .z = rect.z0, .span = rect.x1 - rect.x0};
}

// tile_arrived takes a new id for each stored answer, so a reloaded tile gets a new name and
// cannot be confused with its older picture.
std::string tile_name(std::uint64_t id) { return "tile-" + std::to_string(id); }

// A partial tile shows what it covers; the rest is the opaque grey of a tile still unknown.
Pixels partial_pixels(const TileReply::Partial& partial) {
  // The picture is copied because the reply is const and the grey is written over it in place.
  auto pixels = std::make_shared<std::vector<std::uint8_t>>(partial.image.rgba);
  // Coverage has one entry for each pixel and the picture four bytes, so entry 2 governs bytes 8
  // to 11. The second condition stops the loop when the coverage is longer than the picture;
  // pixels past a shorter coverage stay as they came.
  for (std::size_t i = 0; i < partial.coverage.size() && i * 4 + 3 < pixels->size(); ++i) {
    if (partial.coverage[i] != 0) continue;
    auto* p = pixels->data() + i * 4;
    p[0] = 96;
    p[1] = 96;
    p[2] = 96;
    p[3] = 255;
  }
  return pixels;
}

// The overworld's folder is the literal text "null", which is not the same as the null pointer
// given for a custom dimension. xaero_map_ids reads the null pointer as having no maps.
const char* xaero_folder(const Dimension& dimension) {
  switch (dimension.kind) {
    case Dimension::Kind::Overworld: return "null";
    case Dimension::Kind::Nether: return "DIM-1";
    case Dimension::Kind::End: return "DIM1";
    case Dimension::Kind::Custom: return nullptr;
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind is added.
  return nullptr;
}

}  // namespace

// The whole value must match, so a different case or a trailing space leaves the GPU path off, as
// an unset variable does.
bool selects_gpu(const std::optional<std::string>& value) {
  return value && tervane_text::is_valid_utf8(*value) && *value == gpu_backend_name;
}

std::set<std::string> initial_layers() {
  return {"litematica.placements", "save.positions",     "structure.village",
          "structure.stronghold",  "structure.fortress", "structure.end-city"};
}

// A given env lookup replaces the process environment altogether: when it answers nullopt there is
// no fall-back to the real variable. The backend variable must hold the right name, while the
// stats variable only has to be present.
MapView::MapView(FirstFrame first_frame, const EnvLookup& env, QObject* parent, StatsPrinter::Clock stats_clock,
                 StatsPrinter::Sink stats_sink)
    : QObject(parent),
      id(next_view_id()),
      on_first_frame(std::move(first_frame)),
      objects(initial_layers()),
      pending_pattern(placeholder_pattern(false)),
      failed_pattern(placeholder_pattern(true)),
      gpu(selects_gpu(env ? env("TERVANE_MAP_BACKEND") : process_env("TERVANE_MAP_BACKEND"))),
      stats(std::make_shared<Stats>()),
      painter(std::make_shared<Painter>()),
      stats_printer((env ? env("TERVANE_MAP_STATS") : process_env("TERVANE_MAP_STATS")).has_value(),
                    std::move(stats_clock), std::move(stats_sink)) {
  // This is the default handler. release() calls it when no waypoint is being placed and no
  // annotation is being made.
  on_click = [this](PixelPoint press, PixelPoint release) { select_at(*this, press, release); };
}

MapView::~MapView() {
  // The render thread ends after its current frame; the painter's pictures go with the view.
  worker.reset();
  // The painter is held by a shared_ptr that may have other owners, so the end of the view alone
  // need not free its pictures.
  painter->release();
}

// The refusal is written only when the send fails, so callers must look at the result first. The
// command is taken by value and is gone even when refused; a caller that needs its key afterwards
// has to keep a copy.
bool MapView::send(Command command, tervane_runtime::SendRefusal* refusal) {
  if (!commands_) {
    if (refusal != nullptr) *refusal = tervane_runtime::SendRefusal::Closed;
    return false;
  }
  auto sent = commands_->try_send(std::move(command));
  if (!sent && refusal != nullptr) *refusal = sent.error().reason;
  return sent.has_value();
}

void MapView::connect(Connection connection) {
  (void)connection.commands.try_send(command::Open{});
  // Open was queued just above, so it goes ahead of every command this view sends. The sender is
  // stored before the listener starts because arriving events can lead to further sends.
  commands_.emplace(std::move(connection.commands));
  listener_ = std::make_shared<Listener>(std::move(connection.events), this);
  listener_->start();
  if (gpu) start_renderer();
  emit changed();
}

// Also serves as a restart: the old worker goes first, along with its picture and its failure. If
// the start fails, worker stays null, and frame() still counts frames but posts nothing.
void MapView::start_renderer() {
  worker.reset();
  no_gpu = false;
  render_failure.reset();
  image = QImage();
  auto started = worker::Worker::start(make_scene ? make_scene : worker::gl_scene(), stats,
                                       stats_printer.on() ? stats_printer.sink() : StatsPrinter::Sink());
  if (!started) {
    // Copied here before the next line moves the text away.
    render_failure = started.error();
    notice = std::move(started.error());
    return;
  }
  worker = std::move(*started);
  // This pointer serves only as an identity to compare in drain_results and is not dereferenced,
  // so it may outlive its worker.
  const worker::Worker* current = worker.get();
  // The view may be gone by the time the posted call runs on the UI thread. The QPointer is null
  // then, so it is tested inside that call and not before posting.
  worker->on_result([view = QPointer<MapView>(this), current] {
    runtime::post_to_ui([view, current] {
      if (view) view->drain_results(current);
    });
  });
}

// The condition is tested again for each result because apply_result emits changed(), and a slot
// may replace the worker. The loop empties the queue, so one wake-up can serve several results and
// the later ones may find nothing left.
void MapView::drain_results(const worker::Worker* from) {
  while (worker && worker.get() == from) {
    auto result = worker->results().try_recv();
    if (!result) return;
    // Ticked before the result is applied, so this result's own counts are seen from the next tick
    // on.
    stats_printer.tick(*stats);
    apply_result(std::move(*result));
  }
}

// An error leaves the last good picture in place and sets both the notice and render_failure. The
// failure is cleared again only by a picture that gets through all the checks below.
void MapView::apply_result(worker::Result result) {
  const auto now = std::chrono::steady_clock::now();
  const auto micros = [](auto duration) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
  };
  if (!result) {
    no_gpu = result.error().kind() == tervane_map_render::frame::Error::Kind::NoGpu;
    notice = result.error().to_string();
    render_failure = notice;
    emit changed();
    return;
  }
  auto& rendered = *result;
  // frame_no rises with each frame request and with reset_view, so a mismatch means the picture is
  // out of date. If frame 8 was asked for while 7 was being drawn, 7 is counted as discarded and
  // not shown.
  if (rendered.frame_no != frame_no) {
    stats->add(Counter::Discarded, 1);
    return;
  }
  const auto width = static_cast<std::uint64_t>(rendered.width);
  const auto height = static_cast<std::uint64_t>(rendered.height);
  // Both sides are at most 2^32, so the product of the three fits unless it is wrong anyway.
  const bool overflows = height != 0 && width > std::numeric_limits<std::uint64_t>::max() / 4 / height;
  // An 800 by 600 picture needs 800 * 4 * 600 = 1,920,000 bytes. A shorter buffer is dropped here,
  // as the span below would run past its end; a longer one is cut to size.
  if (overflows || rendered.pixels.size() < width * 4 * height) return;
  const auto start = std::chrono::steady_clock::now();
  image =
      render_image(rendered.width, rendered.height,
                   std::span<const std::uint8_t>(rendered.pixels).first(static_cast<std::size_t>(width * 4 * height)));
  const auto made = std::chrono::steady_clock::now();
  stats->add(Counter::Shown, 1);
  stats->add(Counter::ImageTime, micros(made - start));
  // Measured to the moment this call began, so the conversion to an image is not included;
  // ImageTime holds that part.
  stats->add(Counter::RequestToShownTime, micros(now - rendered.made));
  shown_at = made;
  shown_frame_no = rendered.frame_no;
  render_failure.reset();
  emit changed();
}

// Taking shown_at out clears it, so a picture that is repainted several times is counted once, at
// its first paint.
void MapView::painted() {
  if (shown_at) {
    const auto since = std::chrono::steady_clock::now() - *std::exchange(shown_at, std::nullopt);
    stats->add(Counter::ShownToPaintTime,
               static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count()));
    stats->add(Counter::PaintsOfShownFrames, 1);
  }
  // On the GPU path drain_results ticks the printer for each result, so it is not ticked again
  // here.
  if (!gpu) stats_printer.tick(*stats);
}

// The world travels as its id and dimension, not as a full context; the receiving view looks the
// context up in its own catalogue. Loaded tiles, annotations and the selection are not passed on.
MapHandoff MapView::handoff() const {
  MapHandoff out;
  if (world) out.world = std::pair(world->world, world->dimension);
  out.centre_x = camera.x;
  out.centre_z = camera.z;
  out.scale = camera.scale;
  out.base = base;
  out.xaero_choices = xaero_choices;
  out.layers = objects.layers;
  out.chunk_grid = chunk_grid;
  out.region_lines = region_lines;
  return out;
}

// The world cannot be set yet, so it waits in pending_world until catalog_arrived uses it. Setting
// base_given keeps that answer from replacing the base map chosen here.
void MapView::take_handoff(const MapHandoff& handoff) {
  camera = Camera{.x = handoff.centre_x, .z = handoff.centre_z, .scale = handoff.scale};
  camera.clamp();
  base = handoff.base;
  base_given = true;
  xaero_choices = handoff.xaero_choices;
  chunk_grid = handoff.chunk_grid;
  region_lines = handoff.region_lines;
  objects.layers = handoff.layers;
  pending_world = handoff.world;
}

// The handoff is taken when the button is clicked, not when the timer fires, so camera moves in
// between do not change what the new window gets.
void MapView::pop_out_clicked() {
  // After the current update; a view gone by then skips the call (the timer dies with it).
  QTimer::singleShot(0, this, [this, taken = handoff()] {
    if (pop_out) pop_out(taken);
  });
}

// Tile and object answers return false when they are out of date, and then changed() is not
// emitted. The other kinds count as applied even when they carry an error, because the notice may
// have changed.
void MapView::event(Event event) {
  const bool applied = std::visit(
      [this](auto& e) -> bool {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, event::Tile>) {
          return tile_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Catalog>) {
          catalog_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Contexts>) {
          contexts_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::SeedSaved>) {
          seed_saved(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Annotations>) {
          annotations_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Overlays>) {
          overlays_arrived(std::move(e));
        } else if constexpr (std::is_same_v<E, event::Edited>) {
          // An edit that ends without a message clears the outcome of the one before.
          outcome = e.message ? std::optional<std::string>(std::move(*e.message)) : std::optional<std::string>();
        } else if constexpr (std::is_same_v<E, event::Editable>) {
          can_edit = e.editable;
        } else if constexpr (std::is_same_v<E, event::Objects>) {
          return objects_arrived(std::move(e));
        }
        return true;
      },
      event);
  if (applied) emit changed();
}

// A failed answer keeps the current worlds and leaves pending_world for a later answer. On success
// the pending world is chosen if it is listed, otherwise the first context; with no contexts the
// view has no world.
void MapView::catalog_arrived(event::Catalog answer) {
  if (!answer.result) {
    notice = std::move(answer.result.error());
    return;
  }
  contexts = std::move(answer.result->contexts);
  providers = std::move(answer.result->providers);
  // Taken out so that it applies to one catalogue answer. The dimension is set after the context
  // is copied because the copy brings its own.
  auto pending = std::exchange(pending_world, std::nullopt);
  world.reset();
  if (pending) {
    const auto found =
        std::ranges::find_if(contexts, [&](const WorldMapContext& c) { return c.context.world == pending->first; });
    if (found != contexts.end()) {
      world = found->context;
      world->dimension = pending->second;
    }
  }
  if (!world && !contexts.empty()) world = contexts.front().context;
  // The base map is fitted to the world once. After that, or after a handoff, a new catalogue
  // leaves the choice alone.
  if (!base_given && world) {
    base_given = true;
    base = fitting_base(providers, *world, base);
  }
  context_changed();
  refresh();
}

// Refreshes what is known about the current world, such as its links, without switching worlds. A
// world that is no longer listed keeps its old context.
void MapView::contexts_arrived(event::Contexts answer) {
  if (!answer.result) {
    notice = std::move(answer.result.error());
    return;
  }
  contexts = std::move(*answer.result);
  if (world) {
    const auto found =
        std::ranges::find_if(contexts, [&](const WorldMapContext& c) { return c.context.world == world->world; });
    if (found != contexts.end()) {
      // Saved first because the assignment below overwrites it with the listed context's
      // dimension, which need not be the one on show.
      auto dimension = world->dimension;
      world = found->context;
      world->dimension = std::move(dimension);
    }
  }
  context_changed();
  refresh();
}

// With the form open, an answer counts only if its seed and version are the ones last applied. If
// seed 5 was applied and then seed 7, the answer for 5 is dropped. Without a form the answer is
// taken as it is.
void MapView::seed_saved(event::SeedSaved answer) {
  if (!answer.result) {
    notice = answer.result.error();
    if (seed_form) {
      seed_form->seed_error = "map-seed-save-failed";
      seed_form->applied_version.reset();
    }
    return;
  }
  // This refers into the answer, whose world is moved out further down, so it must not be used
  // after that move.
  const auto& given = answer.result->world;
  if (seed_form) {
    const bool matches = seed_form->applied_version && given.seed && given.game_version &&
                         given.seed == seed_form->applied_seed && *given.game_version == *seed_form->applied_version;
    if (!matches) return;
  }
  contexts = std::move(answer.result->contexts);
  world = std::move(answer.result->world);
  // A seed world has no files: a save's or Xaero's base map would only fail for it.
  base = fitting_base(providers, *world, base);
  notice.reset();
  // The old tiles go first, then the old objects and annotations, and refresh() asks for new ones
  // last. Refreshing earlier would put requests for the new world into state that is about to be
  // cleared.
  reset_view();
  context_changed();
  refresh();
}

void MapView::annotations_arrived(event::Annotations answer) {
  // A save's answer reaches its dialog even after a world switch, or the dialog would wait forever.
  if (annotation_pending && answer.answers_save) {
    annotation_pending = false;
    outcome = answer.result ? std::optional<std::string>() : std::optional<std::string>(answer.result.error());
  }
  // The whole context is compared, so an answer asked for before a world switch is dropped. An
  // error for the current world keeps the annotations already on show.
  if (!world || *world != answer.world) return;
  if (!answer.result) {
    notice = std::move(answer.result.error());
    return;
  }
  annotations = std::move(*answer.result);
  notice.reset();
  frame();
}

// The overlays must be stored before refresh_objects runs, because the object requests are made
// from them.
void MapView::overlays_arrived(event::Overlays answer) {
  if (!world || *world != answer.world) return;
  objects.overlays = std::move(answer.overlays);
  overlays_known = true;
  if (commands_) send(command::CheckEditable{});
  refresh_objects();
}

void MapView::link_xaero(const std::string& folder) {
  if (!world) return;
  const auto* save = std::get_if<WorldId::Save>(&world->world.value);
  if (save == nullptr) return;
  (void)send(command::LinkXaero{.world = save->folder, .folder = folder});  // a refused send is ignored
  emit changed();
}

// Drops what belongs to the old world and asks for its overlays and annotations afresh. Loaded
// tiles can stay, since a TileKey names its world and dimension. Callers run this before
// refresh(), so that new object requests are not wiped.
void MapView::context_changed() {
  selected.reset();
  tools.adding_marker = false;
  tools.drawing_route = false;
  tools.measuring = false;
  tools.route_points.clear();
  tools.measure_points.clear();
  annotations.clear();
  objects.clear();
  objects.overlays.clear();
  overlays_known = false;
  if (commands_ && world) {
    send(command::Overlays{*world});
    send(command::Annotations{*world});
  }
}

// Gives the linked maps that have a path for the current dimension, in the order of the links.
// Empty without a world or in a custom dimension.
std::vector<std::string> MapView::xaero_map_ids() const {
  std::vector<std::string> ids;
  if (!world) return ids;
  const char* folder = xaero_folder(world->dimension);
  if (folder == nullptr) return ids;
  for (const auto& link : world->links) {
    if (link.kind == SourceLink::Kind::XaeroWorldMap && xaero_map_path(link.text, folder)) ids.push_back(link.text);
  }
  return ids;
}

// A single map needs no choice and wins over a stored one. With several, the stored choice counts
// only while it is still among them: with maps "a" and "b", a stored "c" gives nullopt.
std::optional<std::string> MapView::xaero_map_choice() const {
  if (!world) return std::nullopt;
  auto ids = xaero_map_ids();
  if (ids.size() == 1) return ids.front();
  const auto chosen = xaero_choices.find(std::pair(world->world, world->dimension));
  if (chosen == xaero_choices.end() || std::ranges::find(ids, chosen->second) == ids.end()) return std::nullopt;
  return chosen->second;
}

// Carries everything that tiles on screen have in common; x and z are placeholders. The index
// check covers an empty provider list and a base left over from a longer one.
std::optional<TileKey> MapView::key_template() const {
  if (!world || base >= providers.base_maps.size()) return std::nullopt;
  const auto& [plugin, info] = providers.base_maps[base];
  TileKey key{.plugin = plugin,
              .map = info.id,
              .world = world->world,
              .dimension = world->dimension,
              .level = level_for(camera.scale),
              .x = 0,
              .z = 0};
  // The chosen map becomes part of the key, so tiles of two Xaero maps of one world are kept apart
  // in the loaded set.
  if (info.id == "xaero") {
    if (auto choice = xaero_map_choice()) key.map = "xaero@" + *choice;
  }
  return key;
}

void MapView::refresh() {
  const auto start = std::chrono::steady_clock::now();
  refresh_tiles();
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  stats->add(Counter::RefreshTime, static_cast<std::uint64_t>(elapsed.count()));
  stats->add(Counter::Refreshes, 1);
}

void MapView::refresh_tiles() {
  auto key = key_template();
  if (!key) return;
  // With two or more maps and no valid choice there is no telling which to ask for. Tile requests
  // stop until one is chosen, while objects and the frame still follow the camera.
  if (providers.base_maps[base].second.id == "xaero" && xaero_map_ids().size() >= 2 && !xaero_map_choice()) {
    schedule.update({});
    wanted.clear();
    refresh_objects();
    frame();
    return;
  }
  const tervane_core::worlds::map::Viewport view{
      .x = camera.x, .z = camera.z, .scale = camera.scale, .width = viewport.width, .height = viewport.height};
  wanted = view.visible(*key);
  schedule.update(wanted);
  // Failures outside the view are forgotten, so a tile is tried again after it has left the view
  // and come back. Those in view are kept, or every refresh would repeat the same request.
  const std::set<TileKey> keep(wanted.begin(), wanted.end());
  std::erase_if(failures, [&](const auto& entry) { return !keep.contains(entry.first); });
  std::erase_if(stale, [&](const TileKey& k) { return !keep.contains(k); });
  // Runs before frame() because a refused send enters failures at once, and the frame then shows
  // that tile as failed.
  dispatch();
  refresh_objects();
  frame();
}

// The scale is blocks per pixel. A viewport 800 pixels wide at scale 2 reaches 800 blocks either
// side of the centre, so centre 100 gives -700 to 900.
BlockArea MapView::view_area() const {
  const double half_w = viewport.width * camera.scale / 2;
  const double half_h = viewport.height * camera.scale / 2;
  return BlockArea{camera.x - half_w, camera.z - half_h, camera.x + half_w, camera.z + half_h};
}

void MapView::refresh_objects() {
  if (!world || viewport.width == 0 || viewport.height == 0) return;
  objects.update(*world, view_area(), camera.scale);
  dispatch_objects();
}

void MapView::dispatch_objects() {
  if (!world) return;
  for (auto& request : objects.next(*world)) {
    const auto generation = request.generation;
    // Copied because the request's own key is moved into the command, and a refused send still
    // needs it below.
    auto key = request.key;
    const bool sent = send(command::Objects{.key = std::move(request.key),
                                            .request = std::move(request.request),
                                            .plugin = std::move(request.plugin),
                                            .token = std::move(request.token),
                                            .generation = generation});
    if (sent) continue;
    // Marked failed so a full channel does not make the view ask again on every refresh.
    objects.accept(generation, key);
    objects.fail(key, {});
  }
}

// An answer the store does not accept changes nothing. Otherwise it is stored or marked failed
// first, so that dispatch_objects sees the new state when it picks the next requests.
bool MapView::objects_arrived(event::Objects answer) {
  if (!objects.accept(answer.generation, answer.key)) return false;
  if (answer.result) {
    objects.store(answer.key, std::move(*answer.result));
  } else {
    objects.fail(answer.key, std::move(answer.result.error().message));
  }
  dispatch_objects();
  frame();
  return true;
}

// Walks the wanted tiles in their order, skipping those already loaded unless stale, and those
// that failed. It is called again after each accepted answer, which is how the rest of the queue
// gets its turn.
void MapView::dispatch() {
  if (!world || !commands_) return;
  for (const auto& key : wanted) {
    // Returns instead of skipping, since no later tile could start either while all the slots are
    // taken.
    if (schedule.in_flight() >= tiles_in_flight) return;
    if (loaded.contains(key) && !stale.contains(key)) continue;
    if (failures.contains(key)) continue;
    auto started = schedule.begin(key);
    if (!started) continue;
    tervane_runtime::SendRefusal refusal{};
    const bool sent = send(command::Tile{.request = TileRequest{.context = *world, .key = key, .size = 256},
                                         .token = started->token,
                                         .generation = started->generation},
                           &refusal);
    if (sent) continue;
    // The slot is freed at once so the next candidates are tried in this same pass.
    schedule.accept(started->generation, key);
    // The failure mark also keeps later passes from retrying the tile until it leaves the view,
    // the files change or the view is reset.
    const auto text = refusal == tervane_runtime::SendRefusal::Full ? full_channel_text : closed_channel_text;
    failures[key] = MapFailure{.kind = MapFailure::Kind::Failed, .message = std::string(text)};
  }
}

// An answer the schedule does not accept is dropped before it touches any set. An accepted one
// frees a slot, which dispatch() below fills before the new frame is built.
bool MapView::tile_arrived(event::Tile answer) {
  const auto& key = answer.key;
  if (!schedule.accept(answer.generation, key)) return false;
  // Cleared even when the reload failed. The old picture then stays loaded, and scene_tiles shows
  // it in preference to the failed pattern.
  stale.erase(key);
  if (!answer.result) {
    failures[key] = std::move(answer.result.error());
  } else if (!answer.result->is_valid()) {
    // A reply of the wrong size would be read past its end when painted.
    failures[key] = MapFailure{.kind = MapFailure::Kind::Failed, .message = "invalid tile reply"};
  } else {
    failures.erase(key);
    // A reply with neither a full nor a partial picture is stored with a null image. dispatch()
    // then does not ask for it again, and scene_tiles draws the pending pattern there.
    Loaded tile{.unknown = {}, .image = nullptr, .id = ++serial, .last_used = clock};
    if (auto* image = std::get_if<TileReply::Image>(&answer.result->value)) {
      tile.image = std::make_shared<const std::vector<std::uint8_t>>(std::move(image->image.rgba));
    } else if (auto* partial = std::get_if<TileReply::Partial>(&answer.result->value)) {
      tile.image = partial_pixels(*partial);
      tile.unknown = std::move(partial->unknown);
    }
    loaded.insert_or_assign(key, std::move(tile));
    evict();
  }
  dispatch();
  frame();
  return true;
}

// Wanted tiles are not candidates, so the set can stay above the limit. With 3 tiles too many and
// 2 unwanted ones, just those 2 go.
void MapView::evict() {
  if (loaded.size() <= loaded_tile_limit) return;
  const std::set<TileKey> keep(wanted.begin(), wanted.end());
  std::vector<std::pair<std::uint64_t, const TileKey*>> candidates;
  for (const auto& [key, tile] : loaded) {
    if (!keep.contains(key)) candidates.emplace_back(tile.last_used, &key);
  }
  // Least recently used first. Many tiles share a last_used value because one scene stamps them
  // all, so ties are settled by key to keep the order definite.
  std::ranges::sort(candidates, [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : *a.second < *b.second;
  });
  const auto count = std::min(loaded.size() - loaded_tile_limit, candidates.size());
  // The keys are copied out first because the candidates point into the map, and erasing an entry
  // destroys the key it points to.
  std::vector<TileKey> gone;
  gone.reserve(count);
  for (std::size_t i = 0; i < count; ++i) gone.push_back(*candidates[i].second);
  for (const auto& key : gone) loaded.erase(key);
}

void MapView::reset_view() {
  schedule.update({});
  stale.clear();
  loaded.clear();
  failures.clear();
  wanted.clear();
  // Makes a picture still being rendered out of date, so apply_result discards it instead of
  // showing the old world.
  ++frame_no;
}

// Unwanted tiles are dropped, while wanted ones stay on screen and are marked stale, so they are
// asked for again without the map going blank. Clearing the failures gives those tiles another
// try.
void MapView::files_changed() {
  const std::set<TileKey> keep(wanted.begin(), wanted.end());
  std::erase_if(loaded, [&](const auto& entry) { return !keep.contains(entry.first); });
  stale.clear();
  for (const auto& [key, tile] : loaded) stale.insert(key);
  failures.clear();
  dispatch();
  emit changed();
}

// The list is built from bottom to top: patterns for tiles without a picture, then pictures of
// other levels, then the wanted pictures. Changing the order would let a pattern hide a usable
// picture. Each call advances the clock that evict() sorts by.
std::vector<Tile> MapView::scene_tiles() {
  const auto now = ++clock;
  std::vector<Tile> tiles;
  for (const auto& key : wanted) {
    const auto found = loaded.find(key);
    if (found != loaded.end() && found->second.image) continue;
    if (key.level > tervane_core::worlds::map::map_top_level) continue;
    if (failures.contains(key)) {
      tiles.push_back(scene_tile("failed", failed_pattern, key));
    } else {
      tiles.push_back(scene_tile("pending", pending_pattern, key));
    }
  }

  // When nothing is wanted, the template still supplies the map, world and level, so pictures
  // loaded earlier can go on showing.
  const auto current = wanted.empty() ? key_template() : std::optional<TileKey>(wanted.front());
  if (current) {
    const std::set<TileKey> want(wanted.begin(), wanted.end());
    const double half_w = viewport.width * camera.scale / 2;
    const double half_h = viewport.height * camera.scale / 2;
    const BlockRect view{camera.x - half_w, camera.z - half_h, camera.x + half_w, camera.z + half_h};
    std::vector<std::pair<const TileKey*, Loaded*>> fallbacks;
    for (auto& [key, tile] : loaded) {
      // Fallbacks come from other zoom levels of the same map, world and dimension. They fill the
      // gaps while the tiles of the new level are on their way.
      if (!tile.image || key.level == current->level) continue;
      if (key.plugin != current->plugin || key.map != current->map || key.world != current->world ||
          key.dimension != current->dimension || want.contains(key)) {
        continue;
      }
      const auto rect = tile_rect(key);
      // Rectangles that merely touch do not overlap: a tile ending at block 0 is left out of a
      // view that starts at 0.
      if (rect.x1 <= view.x0 || rect.x0 >= view.x1 || rect.z1 <= view.z0 || rect.z0 >= view.z1) continue;
      // Stamped before the limit is applied, so a fallback cut from the list below still counts as
      // recently used.
      tile.last_used = now;
      fallbacks.emplace_back(&key, &tile);
    }
    // Coarsest first, so finer pictures land on top of them.
    std::ranges::sort(fallbacks, [](const auto& a, const auto& b) {
      return a.first->level != b.first->level ? a.first->level > b.first->level : *a.first < *b.first;
    });
    // The list is sorted coarsest first, so the cut drops the finest pictures and keeps those that
    // cover the most ground.
    if (fallbacks.size() > fallback_limit) fallbacks.resize(fallback_limit);
    for (const auto& [key, tile] : fallbacks) tiles.push_back(scene_tile(tile_name(tile->id), tile->image, *key));
  }

  for (const auto& key : wanted) {
    const auto found = loaded.find(key);
    if (found == loaded.end()) continue;
    found->second.last_used = now;
    if (found->second.image) tiles.push_back(scene_tile(tile_name(found->second.id), found->second.image, key));
  }
  return tiles;
}

void MapView::frame() {
  if (!gpu || viewport.width == 0 || viewport.height == 0) return;
  // Raised before the worker is checked and the scene is built, so any picture still under way is
  // already out of date.
  ++frame_no;
  if (!worker) return;
  worker->mailbox().put(worker::Request{.tiles = scene_tiles(),
                                        .sprites = sprites(),
                                        .frame_no = frame_no,
                                        .made = std::chrono::steady_clock::now(),
                                        .centre_x = camera.x,
                                        .centre_z = camera.z,
                                        .scale = camera.scale,
                                        .width = viewport.width,
                                        .height = viewport.height,
                                        .chunk_grid = chunk_grid,
                                        .region_lines = region_lines});
}

std::vector<Sprite> MapView::sprites() const {
  using tervane_plugin_api::map::MapIcon;
  using tervane_plugin_api::map::MapObjectKind;
  // The overlays' visible objects, then the annotation markers; only points make sprites, but
  // every candidate counts towards the 400 drawn on top.
  struct Candidate {
    // Null for an object that is not a point. It points into the object store or the annotations,
    // so a candidate must not outlive this call.
    const MapPoint* point = nullptr;
    MapIcon icon = tervane_plugin_api::map::no_icon;
    std::optional<pictures::Rgb> colour;
    bool estimated = false;
  };
  const auto area = view_area();
  const auto shown = objects.visible(area);
  std::vector<const Annotation*> markers;
  if (world) {
    for (const auto& annotation : annotations) {
      if (annotation.kind != tervane_core::worlds::map::annotations::AnnotationKind::Marker) continue;
      if (annotation.points.empty()) continue;
      const auto& p = annotation.points.front();
      if (p.x < area.min_x || p.x > area.max_x || p.z < area.min_z || p.z > area.max_z) continue;
      markers.push_back(&annotation);
    }
  }
  // Only the last 400 candidates are drawn: the ones below them are never looked at.
  const auto total = shown.size() + markers.size();
  // With 350 objects and 100 markers the total is 450 and first is 50: objects 50 to 349 and all
  // the markers remain.
  const auto first = total > sprite_limit ? total - sprite_limit : 0;
  std::vector<Candidate> candidates;
  candidates.reserve(total - first);
  for (std::size_t i = first; i < shown.size(); ++i) {
    const auto* object = shown[i];
    const auto* point = std::get_if<MapObjectKind::Point>(&object->kind.value);
    Candidate candidate{.point = point != nullptr ? &point->position : nullptr,
                        .icon = point != nullptr ? point->icon : tervane_plugin_api::map::no_icon,
                        .colour = {},
                        .estimated = object->estimated};
    if (object->color) candidate.colour = pictures::Rgb{object->color->red, object->color->green, object->color->blue};
    candidates.push_back(candidate);
  }
  // When the cut falls among the markers, the objects are skipped altogether. With 100 objects and
  // 450 markers first is 150, so the markers start at 50.
  for (std::size_t i = first > shown.size() ? first - shown.size() : 0; i < markers.size(); ++i) {
    candidates.push_back(Candidate{.point = &markers[i]->points.front(),
                                   .icon = MapIcon::Marker,
                                   .colour = markers[i]->color,
                                   .estimated = false});
  }
  std::vector<Sprite> out;
  out.reserve(candidates.size());
  for (const auto& candidate : candidates) {
    if (candidate.point == nullptr) continue;
    // A plug-in's point without a known picture shows as a pin, never as a failed look-up.
    const bool known = static_cast<std::size_t>(candidate.icon) < tervane_plugin_api::map::map_icon_count;
    const auto icon =
        !known ? pictures::map_icon_marker(MapIcon::Marker, candidate.colour.value_or(pictures::Rgb{106, 199, 225}))
        : candidate.colour ? pictures::map_icon_marker(candidate.icon, *candidate.colour)
                           : pictures::map_icon_pixels(candidate.icon);
    if (!icon) continue;
    const auto& p = *candidate.point;
    // Sprites are placed in viewport pixels from the top left, unlike tiles, which are placed in
    // blocks. At scale 2 in an 800 pixel viewport, a point 100 blocks east of the centre lands at
    // 100 / 2 + 400 = 450.
    out.push_back(Sprite{.key = icon->name,
                         .pixels = icon->rgba,
                         .x = (p.x - camera.x) / camera.scale + viewport.width / 2.0,
                         .y = (p.z - camera.z) / camera.scale + viewport.height / 2.0,
                         .width = icon->width,
                         .height = icon->height,
                         .size = sprite_size,
                         .opacity = candidate.estimated ? 0.7F : 1.0F});
  }
  return out;
}

std::vector<Route> MapView::routes() const {
  std::vector<Route> out;
  if (!world) return out;
  const auto view = view_area();
  // Compares the box around a segment with the view. A diagonal that passes just outside a corner
  // may be let through, but a segment that does cross the view is not missed.
  const auto crosses = [&](const MapPoint& a, const MapPoint& b) {
    return std::max(a.x, b.x) >= view.min_x && std::min(a.x, b.x) <= view.max_x && std::max(a.z, b.z) >= view.min_z &&
           std::min(a.z, b.z) <= view.max_z;
  };
  for (const auto& annotation : annotations) {
    if (annotation.kind != tervane_core::worlds::map::annotations::AnnotationKind::Route) continue;
    const auto& points = annotation.points;
    bool shown = false;
    // A route with a single point has no segment and is left out.
    for (std::size_t i = 1; i < points.size() && !shown; ++i) shown = crosses(points[i - 1], points[i]);
    if (shown) out.push_back(Route{.points = points, .rgb = annotation.color});
  }
  for (const auto* object : objects.visible(view)) {
    const auto* route = std::get_if<tervane_plugin_api::map::MapObjectKind::Route>(&object->kind.value);
    if (route == nullptr) continue;
    const auto rgb = object->color
                         ? std::array<std::uint8_t, 3>{object->color->red, object->color->green, object->color->blue}
                         : std::array<std::uint8_t, 3>{106, 199, 225};
    out.push_back(Route{.points = route->points, .rgb = rgb});
  }
  // The route being drawn comes last and appears once it has two points.
  if (tools.route_points.size() >= 2) out.push_back(Route{.points = tools.route_points, .rgb = {255, 170, 0}});
  return out;
}

// The reverse of the placing done in sprites(), after taking off the widget's origin. With the
// origin at 50, a width of 800, scale 2 and the camera at 100, a pointer at 500 gives 100 + (500 -
// 50 - 400) * 2 = 200.
MapPoint MapView::world_point(PixelPoint pointer) const {
  const double ox = bounds ? bounds->x : 0;
  const double oy = bounds ? bounds->y : 0;
  return MapPoint{.x = camera.x + (pointer.x - ox - viewport.width / 2.0) * camera.scale,
                  .z = camera.z + (pointer.y - oy - viewport.height / 2.0) * camera.scale};
}

// The bounds are stored even when the size is unchanged, because world_point needs the new origin
// after a mere move. Only a new size calls for other tiles.
void MapView::layout(Bounds area) {
  bounds = area;
  // Clamping comes before the cast, since converting a double outside the range of the integer is
  // undefined. NaN and infinity become 1, and so does 0.3, which rounds to 0.
  const auto side = [](double pixels) {
    const double rounded = std::isfinite(pixels) ? std::round(pixels) : 1;
    return static_cast<std::uint32_t>(std::clamp(rounded, 1.0, static_cast<double>(largest_viewport)));
  };
  const Viewport next{side(area.width), side(area.height)};
  if (next == viewport) return;
  viewport = next;
  refresh();
}

bool MapView::key(MapKey key) {
  const PixelPoint middle{viewport.width / 2.0, viewport.height / 2.0};
  const PixelSize size{static_cast<double>(viewport.width), static_cast<double>(viewport.height)};
  // A step of 32 pixels in blocks, so a key press moves the picture equally far at any zoom: 64
  // blocks at scale 2.
  const double step = 32 * camera.scale;
  switch (key) {
    // A smaller scale means fewer blocks per pixel, so 0.8 zooms in. 1.25 is its inverse, so one
    // step in and one out cancel unless a limit steps in.
    case MapKey::ZoomIn: camera.zoom(middle, size, 0.8); break;
    case MapKey::ZoomOut: camera.zoom(middle, size, 1.25); break;
    case MapKey::Up: camera.pan(0, -step); break;
    case MapKey::Down: camera.pan(0, step); break;
    case MapKey::Left: camera.pan(-step, 0); break;
    case MapKey::Right: camera.pan(step, 0); break;
    case MapKey::Escape: {
      // With no tool active Escape returns false, so the caller can tell that the key was not
      // used.
      const bool active = tools.placing_waypoint || tools.annotating() || !tools.measure_points.empty();
      if (!active) return false;
      tools = Tools{};
      frame();
      emit changed();
      return true;
    }
  }
  refresh();
  emit changed();
  return true;
}

// The exponential keeps the factor positive and makes opposite turns cancel: 100 pixels give about
// 0.37 and -100 about 2.72. Without a pointer or bounds the zoom is anchored at the top left
// corner.
void MapView::wheel(double dy_pixels, std::optional<PixelPoint> pointer) {
  PixelPoint anchor{};
  if (pointer && bounds) anchor = {pointer->x - bounds->x, pointer->y - bounds->y};
  camera.zoom(anchor, {static_cast<double>(viewport.width), static_cast<double>(viewport.height)},
              std::exp(-0.01 * dy_pixels));
  refresh();
  emit changed();
}

// Two copies with different uses: drag follows the pointer during a move, while press_point stays
// put so release() can measure the distance.
void MapView::press(PixelPoint pointer) {
  drag = pointer;
  press_point = pointer;
}

void MapView::move(PixelPoint pointer, bool primary_held) {
  if (bounds) hover = world_point(pointer);
  if (drag && primary_held) {
    // The camera moves against the pointer so that the ground stays under it. Resetting drag each
    // time makes every move count only its own distance.
    camera.pan(-(pointer.x - drag->x) * camera.scale, -(pointer.y - drag->y) * camera.scale);
    drag = pointer;
    refresh();
  } else if (!primary_held) {
    // A move without the button held means the release was not seen here, so the drag ends instead
    // of resuming.
    drag.reset();
  }
  emit changed();
}

void MapView::release(PixelPoint pointer) {
  drag.reset();
  if (press_point) {
    const auto start = *std::exchange(press_point, std::nullopt);
    // Up to 4 pixels still count as a click: moving by 3 and 2 is about 3.6 and passes, 3 and 3 is
    // about 4.2 and does not. on_click gets both points whatever the distance.
    const bool near = std::hypot(pointer.x - start.x, pointer.y - start.y) <= 4;
    if (tools.placing_waypoint) {
      if (near && bounds && on_create_at) on_create_at(world_point(pointer));
    } else if (!tools.annotating()) {
      if (on_click) on_click(start, pointer);
    } else if (near && bounds && on_annotation_click) {
      on_annotation_click(world_point(pointer));
    }
  }
  emit changed();
}

// Forgetting the press as well as the drag means a release elsewhere cannot end in a click.
void MapView::release_outside() {
  drag.reset();
  press_point.reset();
}

void MapView::first_frame_shown() {
  // The flag is set by the first call even when there is no callback. The callback itself waits
  // for the event loop, and is skipped if the view is gone by then.
  if (std::exchange(first_frame_done_, true)) return;
  if (on_first_frame) {
    QTimer::singleShot(0, this, [this] { on_first_frame(id); });
  }
}

// A server without a linked Xaero map falls to "seed", as does a seed world. If no provider has
// the wanted id, the current index comes back unchecked, which is why key_template tests it
// against the list.
std::size_t fitting_base(const MapProviders& providers, const WorldContext& world, std::size_t current) {
  std::string_view wanted = "seed";
  if (std::holds_alternative<WorldId::Save>(world.world.value)) {
    wanted = "save";
  } else if (std::holds_alternative<WorldId::Server>(world.world.value) &&
             std::ranges::any_of(world.links,
                                 [](const SourceLink& link) { return link.kind == SourceLink::Kind::XaeroWorldMap; })) {
    wanted = "xaero";
  }
  const auto& bases = providers.base_maps;
  const auto found = std::ranges::find_if(bases, [&](const auto& entry) { return entry.second.id == wanted; });
  return found == bases.end() ? current : static_cast<std::size_t>(found - bases.begin());
}

}  // namespace tervane_ui::world_explorer
