/*
 * Draws map frames on a thread of their own, so that callers only post requests and collect
 * results. The mailbox holds at most one waiting request, and a newer one replaces it; the thread
 * takes it, renders it and sends the frame or the error into a result channel of capacity one.
 * Mailbox, channel and counters are shared pointers held by both the worker and its thread, so a
 * worker can be dropped while a render is still going on. Its thread then moves to a registry, to
 * be joined once it has ended or at shutdown.
 */
#include "tervane_ui/world_explorer/worker.hpp"

#include <pthread.h>

#include <fmt/format.h>

#include <atomic>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "tervane_map_render/scene.hpp"

namespace tervane_ui::world_explorer::worker {

namespace {

using tervane_map_render::frame::Error;

std::uint64_t micros(std::chrono::nanoseconds duration) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
}

class GlScene final : public SceneRenderer {
 public:
  explicit GlScene(tervane_map_render::scene::Scene scene) : scene_(std::move(scene)) {}
  std::string adapter() const override { return scene_.adapter(); }
  std::expected<tervane_map_render::frame::MapFrame, Error> render(const Request& request) override {
    const tervane_map_render::frame::Framing framing{
        .center_x = request.centre_x, .center_z = request.centre_z, .blocks_per_pixel = request.scale};
    return scene_.render(framing, request.tiles, request.sprites, request.chunk_grid, request.region_lines,
                         request.width, request.height);
  }

 private:
  tervane_map_render::scene::Scene scene_;
};

// Threads of dropped workers: each ends by itself once its mailbox closed; joined here so none
// outlives the program's shutdown.
struct Retired {
  // `ended` becomes true when the thread has nothing left to render, so a join after that is
  // short.
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;
};

// `running` is keyed by the worker's address, which is only compared and never followed. One mutex
// guards both lists, so a thread moves between them in one step.
struct Registry {
  tervane_runtime::Mutex mutex;
  std::vector<Retired> threads TERVANE_GUARDED_BY(mutex);
  // Threads of live workers, handed to `threads` when their worker goes.
  std::vector<std::pair<const void*, Retired>> running TERVANE_GUARDED_BY(mutex);
};

Registry& registry() {
  static Registry* instance = new Registry();  // never destroyed: threads may retire during exit
  return *instance;
}

// Returns in three cases: no scene could be made, the mailbox closed, or a result could not be
// sent.
void run(const MakeScene& make_scene, const std::shared_ptr<Stats>& stats, const std::shared_ptr<Mailbox>& mailbox,
         const std::shared_ptr<tervane_runtime::BoundedChannel<Result>>& results, const Worker::Sink& sink) {
  // Called on the render thread, and the scene is a local here, so it is created, used and
  // destroyed on one thread.
  auto made = make_scene();
  // By now `start` may have returned successfully, so this failure reaches the owner as a result
  // instead.
  if (!made) {
    (void)results->send(std::unexpected(made.error()));
    return;
  }
  auto scene = std::move(*made);
  if (sink) sink(fmt::format("[map-stats] adapter: {}\n", scene->adapter()));
  for (;;) {
    auto request = mailbox->take();
    if (!request) return;
    // Taken before rendering, so it covers only the wait since the request was made.
    stats->add(Counter::QueueTime, micros(Clock::now() - request->made));
    auto frame = scene->render(*request);
    Result result;
    if (frame) {
      stats->add(Counter::Rendered, 1);
      stats->add(Counter::RenderTime, micros(frame->total));
      stats->add(Counter::EncodeTime, micros(frame->encode));
      stats->add(Counter::WaitTime, micros(frame->wait));
      stats->add(Counter::CopyTime, micros(frame->read_back));
      // The size has to be read before the pixels are moved into the result below.
      stats->add(Counter::FrameBytes, frame->pixels.size());
      result = Rendered{.frame_no = request->frame_no,
                        .made = request->made,
                        .width = frame->width,
                        .height = frame->height,
                        .pixels = std::move(frame->pixels)};
    } else {
      result = std::unexpected(frame.error());
    }
    if (!results->send(std::move(result))) return;
  }
}

}  // namespace

MakeScene gl_scene() {
  return []() -> std::expected<std::unique_ptr<SceneRenderer>, Error> {
    auto scene = tervane_map_render::scene::Scene::create();
    if (!scene) return std::unexpected(scene.error());
    return std::make_unique<GlScene>(std::move(*scene));
  };
}

void Mailbox::put(Request request) {
  {
    tervane_runtime::MutexLock lock(mutex_);
    if (closed_) return;
    stats_->add(Counter::Requested, 1);
    // A request still waiting is about to be overwritten. Three puts before one take count 3
    // requested and 2 coalesced, and only the last is rendered.
    if (waiting_) stats_->add(Counter::Coalesced, 1);
    waiting_ = std::move(request);
  }
  // Notified after the lock is released, so the woken thread does not run straight into a held
  // mutex.
  wake_.notify_one();
}

std::optional<Request> Mailbox::take() {
  tervane_runtime::MutexLock lock(mutex_);
  // The condition is tested before sleeping and after each wake-up, so a request put earlier is
  // not missed and a spurious wake-up does no harm.
  wake_.wait(lock.native(), [&]() TERVANE_REQUIRES(mutex_) { return closed_ || waiting_.has_value(); });
  if (closed_) return std::nullopt;
  // The exchange empties the slot. Merely moving from it would leave the optional engaged, and the
  // same request would be taken again.
  return std::exchange(waiting_, std::nullopt);
}

void Mailbox::close() {
  {
    tervane_runtime::MutexLock lock(mutex_);
    // Nothing sets this back, so later puts are ignored and each take returns nothing.
    closed_ = true;
    waiting_.reset();
  }
  wake_.notify_all();
}

Worker::Worker(std::shared_ptr<Stats> stats)
    : stats_(std::move(stats)),
      mailbox_(std::make_shared<Mailbox>(stats_)),
      results_(std::make_shared<tervane_runtime::BoundedChannel<Result>>(1)) {}

std::expected<std::unique_ptr<Worker>, std::string> Worker::start(MakeScene make_scene, std::shared_ptr<Stats> stats,
                                                                 Sink stats_sink) {
  std::unique_ptr<Worker> worker(new Worker(std::move(stats)));
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;
  try {
    // The lambda captures the shared parts and never the worker itself, which may be gone while
    // the thread still runs.
    thread = std::thread([make_scene = std::move(make_scene), stats = worker->stats_, mailbox = worker->mailbox_,
                          results = worker->results_, sink = std::move(stats_sink), ended] {
      // The kernel keeps 15 bytes of a thread's name: "world-map-rende" in tools that show it.
      (void)pthread_setname_np(pthread_self(), std::string(render_thread_name.substr(0, 15)).c_str());
      run(make_scene, stats, mailbox, results, sink);
      ended->store(true);
    });
  } catch (const std::system_error& error) {
    // No thread was registered, so the worker's destructor, which runs on this return, finds no
    // entry to retire.
    return std::unexpected(std::string(error.what()));
  }
  auto& shared = registry();
  tervane_runtime::MutexLock lock(shared.mutex);
  shared.running.emplace_back(worker.get(), Retired{std::move(thread), std::move(ended)});
  return worker;
}

Worker::~Worker() {
  // Closing the mailbox ends the thread's wait, and closing the channel ends its sending. The
  // callback is taken off first, so the channel closes with none set.
  mailbox_->close();
  results_->on_ready(nullptr);
  results_->close();
  auto& shared = registry();
  std::vector<Retired> finished;
  {
    tervane_runtime::MutexLock lock(shared.mutex);
    for (auto it = shared.running.begin(); it != shared.running.end(); ++it) {
      if (it->first != this) continue;
      shared.threads.push_back(std::move(it->second));
      shared.running.erase(it);
      break;
    }
    // Threads that already ended are joined at once; the rest wait for `join_render_threads`.
    for (auto it = shared.threads.begin(); it != shared.threads.end();) {
      // `erase` already returns the next element, so the iterator advances only in the other
      // branch.
      if (it->ended->load()) {
        finished.push_back(std::move(*it));
        it = shared.threads.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined outside the lock, so other workers can start or go meanwhile.
  for (auto& done : finished) done.thread.join();
}

// Takes only retired threads; those of live workers stay in `running`, so workers must be
// destroyed before this call for their threads to be joined. It waits for a render in progress to
// finish.
void join_render_threads() {
  std::vector<Retired> threads;
  {
    auto& shared = registry();
    tervane_runtime::MutexLock lock(shared.mutex);
    threads = std::move(shared.threads);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    shared.threads.clear();
  }
  for (auto& retired : threads) retired.thread.join();
}

}  // namespace tervane_ui::world_explorer::worker
