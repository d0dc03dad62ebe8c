// The map's GPU render thread, "world-map-render": it owns the map scene, takes the latest
// request from a one-slot mailbox and hands each finished frame back through a results channel
// that holds one. A request put while another waits replaces it (latest wins), so a flood of
// camera moves costs one frame; the view drops a frame whose number is no longer its own.
//
//   auto worker = Worker::start(gl_scene(), stats, stats_on);
//   worker->mailbox().put(request);                 // UI thread; never waits
//   worker->on_result([] { post_to_ui(drain); });   // then results().try_recv() on the UI thread
//
// Dropping the worker closes the mailbox and the results channel; the thread ends after its
// current frame and is joined later by `join_render_threads`, never by the UI thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_map_render/frame.hpp"
#include "tervane_runtime/bounded_channel.hpp"
#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_ui/world_explorer/stats.hpp"

namespace tervane_ui::world_explorer::worker {

using Clock = std::chrono::steady_clock;

inline constexpr std::string_view render_thread_name = "world-map-render";

struct Request {
  std::vector<tervane_map_render::frame::Tile> tiles;
  std::vector<tervane_map_render::frame::Sprite> sprites;
  std::uint64_t frame_no = 0;
  Clock::time_point made;
  double centre_x = 0;
  double centre_z = 0;
  double scale = 1;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool chunk_grid = false;
  bool region_lines = false;
};

// A finished frame: width x height pixels, 4 bytes each in blue, green, red, alpha order.
struct Rendered {
  std::uint64_t frame_no = 0;
  Clock::time_point made;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

using Result = std::expected<Rendered, tervane_map_render::frame::Error>;

// What the thread draws with; the real one is the GL map scene.
class SceneRenderer {
 public:
  virtual ~SceneRenderer() = default;
  virtual std::string adapter() const = 0;
  virtual std::expected<tervane_map_render::frame::MapFrame, tervane_map_render::frame::Error> render(
      const Request& request) = 0;
};

// Called on the render thread; the scene lives and dies there.
using MakeScene =
    std::function<std::expected<std::unique_ptr<SceneRenderer>, tervane_map_render::frame::Error>()>;

// The OpenGL map scene on the thread's own context.
MakeScene gl_scene();

class Mailbox {
 public:
  explicit Mailbox(std::shared_ptr<Stats> stats) : stats_(std::move(stats)) {}

  // Replaces a waiting request (which is then never rendered); dropped once closed.
  void put(Request request);
  // Waits for a request; none once closed.
  std::optional<Request> take();
  void close();

 private:
  std::shared_ptr<Stats> stats_;
  tervane_runtime::Mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> waiting_ TERVANE_GUARDED_BY(mutex_);
  bool closed_ TERVANE_GUARDED_BY(mutex_) = false;
};

class Worker {
 public:
  using Sink = StatsPrinter::Sink;

  // Starts the thread; the error says why it could not be started. With `stats_sink` the thread
  // names its adapter there.
  static std::expected<std::unique_ptr<Worker>, std::string> start(MakeScene make_scene, std::shared_ptr<Stats> stats,
                                                                  Sink stats_sink = {});
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  Mailbox& mailbox() { return *mailbox_; }
  tervane_runtime::BoundedChannel<Result>& results() { return *results_; }
  // Called from the render thread whenever a result waits; it must not block.
  void on_result(std::function<void()> wake) { results_->on_ready(std::move(wake)); }
  const std::shared_ptr<Stats>& stats() const { return stats_; }

 private:
  explicit Worker(std::shared_ptr<Stats> stats);

  std::shared_ptr<Stats> stats_;
  std::shared_ptr<Mailbox> mailbox_;
  std::shared_ptr<tervane_runtime::BoundedChannel<Result>> results_;
};

// Joins every render thread whose worker was dropped; for the program's shutdown and tests, on a
// thread that may wait for a frame in progress.
void join_render_threads();

}  // namespace tervane_ui::world_explorer::worker
