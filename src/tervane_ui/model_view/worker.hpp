// The schematic preview's own thread, "schematic-preview": it loads one scene and serves it, so
// loading, meshing, GPU drawing, picks and icons never run on the UI thread. The UI puts the view
// it wants to see into a one-slot mailbox (a newer view replaces one not yet taken) and queues
// every other job, each with its own reply; the thread sends its load result and every view
// picture on the event channel, which holds one, so it never runs more than a picture ahead.
//
//   auto worker = Worker::start(std::move(bytes), pack, layers);
//   worker->put(view, 640, 480);                              // UI thread; never waits
//   auto [reply, answer] = tervane_runtime::oneshot<std::optional<Picked>>();
//   worker->queue(job::Pick{.x = 10, .y = 20, .view = view, .width = 640, .height = 480, .reply = std::move(reply)});
//   while (auto event = worker->events().try_recv()) show(*event);
//
// Dropping the worker closes the mailbox (queued jobs go, so their askers learn it) and the event
// channel, without waiting for the thread; `join_preview_workers` joins every thread at shutdown.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_block_assets/entity/entity_bundle.hpp"
#include "tervane_block_assets/pack.hpp"
#include "tervane_runtime/bounded_channel.hpp"
#include "tervane_runtime/oneshot.hpp"
#include "tervane_runtime/thread_annotations.hpp"
// Qt's `slots` keyword macro would eat the block-entity grid's field of that name.
#pragma push_macro("slots")
#undef slots
#include "tervane_schematic/inspect.hpp"
#pragma pop_macro("slots")
#include "tervane_schematic_render/error.hpp"
#include "tervane_schematic_render/scene.hpp"
#include "tervane_ui/model_view/workers.hpp"

namespace tervane_ui::model_view::worker {

using tervane_schematic_render::error::SceneError;
using tervane_schematic_render::scene::BlockCount;
using tervane_schematic_render::scene::Cell;
using tervane_schematic_render::scene::CellBounds;
using tervane_schematic_render::scene::Focus;
using tervane_schematic_render::scene::Frame;
using tervane_schematic_render::scene::Picked;
using tervane_schematic_render::scene::Rect;
using tervane_schematic_render::scene::Rgba;
using tervane_schematic_render::scene::SceneResult;
using tervane_schematic_render::scene::Vec3;
using tervane_schematic_render::view::View;

// The kernel keeps 15 bytes of a thread's name; logs carry the whole of it.
inline constexpr std::string_view preview_thread_name = "schematic-preview";
inline constexpr std::string_view panicked_text = "preview worker panicked";

// A picked block and what its block entity holds.
struct Inspected {
  Picked picked;
  std::optional<tervane_schematic::inspect::Contents> contents;
  friend bool operator==(const Inspected&, const Inspected&) = default;
};

using Icons = std::vector<std::optional<Frame>>;

namespace job {

template <class T>
using Reply = tervane_runtime::OneShotSender<T>;

struct Pick {
  float x = 0;
  float y = 0;
  View view{};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Reply<std::optional<Picked>> reply{};
};
struct ScreenPoint {
  View view{};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float x = 0;
  float y = 0;
};
struct Inspect {
  Reply<std::optional<Inspected>> reply{};
  std::variant<ScreenPoint, Cell> at{};
};
struct Mark {
  Rgba colour{};
  float band = 2;
  std::optional<Cell> cell{};
};
struct Render {
  Reply<SceneResult<Frame>> reply{};
  View view{};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct SetFocus {
  std::optional<Focus> focus{};
};
struct Icons {
  std::uint32_t size = 0;
  Reply<SceneResult<worker::Icons>> reply{};
  std::vector<std::string> ids{};
};
struct Slice {
  Reply<SceneResult<std::vector<BlockCount>>> reply{};
  std::int32_t layer = 0;
  std::uint8_t axis = tervane_schematic_render::scene::no_axis;
};
struct Selection {
  Rgba colour{};
  std::optional<std::pair<Cell, Cell>> cells{};
};
struct BlocksIn {
  Cell first{};
  Cell last{};
  Reply<std::vector<BlockCount>> reply{};
};
struct ItemIcons {
  std::uint32_t size = 0;
  Reply<SceneResult<worker::Icons>> reply{};
  std::vector<std::string> ids{};
};

}  // namespace job

using Job = std::variant<job::Pick, job::Inspect, job::Mark, job::Render, job::SetFocus, job::Icons, job::Slice,
                         job::Selection, job::BlocksIn, job::ItemIcons>;

namespace event {
struct Loaded {
  std::vector<std::string> undrawable;        // block names the mesher cannot draw
  std::vector<std::string> undrawn_entities;  // full ids of entities it cannot draw
  CellBounds bounds{};
  Vec3 start{};  // where explore mode starts
};
struct Frame {
  worker::Frame frame;
  std::optional<Rect> rect{};  // the marked box on the picture
};
}  // namespace event

using Event = std::variant<event::Loaded, event::Frame>;
using EventResult = std::expected<Event, SceneError>;
using EventChannel = tervane_runtime::BoundedChannel<EventResult>;

// What the thread serves; the real one is a loaded scene with the pack it was drawn with.
class PreviewScene {
 public:
  virtual ~PreviewScene() = default;
  virtual event::Loaded loaded() const = 0;
  virtual SceneResult<Frame> render(const View& view, std::uint32_t width, std::uint32_t height) = 0;
  virtual SceneResult<void> set_slice(std::int32_t layer, std::uint8_t axis) = 0;
  virtual CellBounds layer_cells(std::int32_t layer, std::uint8_t axis) const = 0;
  virtual std::optional<Picked> pick(const View& view, std::uint32_t width, std::uint32_t height, float x,
                                     float y) const = 0;
  virtual std::optional<Picked> block_at(const Cell& cell) const = 0;
  virtual std::vector<BlockCount> blocks_in(const Cell& first, const Cell& last) const = 0;
  virtual std::optional<tervane_schematic::inspect::Contents> block_entity(const Cell& cell) const = 0;
  virtual void set_focus(std::optional<Focus> focus) = 0;
  virtual void set_mark(std::optional<Cell> cell, const Rgba& colour, float band) = 0;
  virtual std::optional<Rect> mark_rect(const View& view, std::uint32_t width, std::uint32_t height) const = 0;
  virtual void set_selection(std::optional<std::pair<Cell, Cell>> cells, const Rgba& colour) = 0;
  virtual SceneResult<worker::Icons> icons(const std::vector<std::string>& ids, std::uint32_t size) = 0;
  virtual SceneResult<worker::Icons> item_icons(const std::vector<std::string>& ids, std::uint32_t size) = 0;
};

// Runs on the thread; the scene lives and dies there.
using LoadScene = std::function<SceneResult<std::unique_ptr<PreviewScene>>()>;

struct Request {
  View view{};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Pending {
  std::deque<Job> jobs;
  std::optional<Request> request;
  bool closed = false;
};

class Mailbox {
 public:
  struct Closed {};
  using Item = std::variant<Closed, Request, Job>;

  // Replaces a view not yet taken; nothing once closed.
  void put(Request request);
  // Dropped once closed, which releases its reply.
  void queue(Job job);
  // Waits: closed first, then jobs in arrival order, then the latest view.
  Item take();
  // Drops every queued job.
  void close();

 private:
  tervane_runtime::Mutex mutex_;
  std::condition_variable wake_;
  Pending state_ TERVANE_GUARDED_BY(mutex_);
};

class Worker {
 public:
  // The scene loads on the new thread from these; the error says why no thread could start.
  static std::expected<Worker, std::string> start(std::vector<std::uint8_t> bytes,
                                                  tervane_block_assets::BakedPack pack,
                                                  tervane_block_assets::entity::EntityLayers layers);
  static std::expected<Worker, std::string> start_with(LoadScene load);

  Worker(Worker&&) noexcept = default;
  Worker& operator=(Worker&& other) noexcept;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker();

  void put(const View& view, std::uint32_t width, std::uint32_t height) const;
  void queue(Job job) const;
  // The load result first, then the pictures; closed once the thread has ended.
  const tervane_runtime::BoundedReceiver<EventResult>& events() const { return events_; }

 private:
  Worker(std::shared_ptr<Mailbox> mailbox, tervane_runtime::BoundedReceiver<EventResult> events);
  void close();

  std::shared_ptr<Mailbox> mailbox_;
  tervane_runtime::BoundedReceiver<EventResult> events_;
};

}  // namespace tervane_ui::model_view::worker
