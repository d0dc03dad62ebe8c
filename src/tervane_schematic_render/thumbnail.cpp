#include "tervane_schematic_render/thumbnail.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace tervane_schematic_render::thumbnail {

namespace {

using scene::Frame;
using scene::Scene;
using scene::SceneError;
using scene::SceneResult;

// One thread for every thumbnail: a GL context belongs to the thread that made it, and the
// blocking pool's threads come and go.
class ThumbnailThread {
 public:
  ThumbnailThread() = default;
  ~ThumbnailThread() { join(); }
  ThumbnailThread(const ThumbnailThread&) = delete;
  ThumbnailThread& operator=(const ThumbnailThread&) = delete;

  // False once joined.
  bool post(std::function<void()> job) {
    std::scoped_lock lock(mutex_);
    if (stopped_) return false;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    jobs_.push_back(std::move(job));
    wake_.notify_one();
    return true;
  }

  void join() {
    std::thread thread;
    {
      std::scoped_lock lock(mutex_);
      stopped_ = true;
      // Queued jobs are dropped: their promises break and their callers hear so.
      jobs_.clear();
      thread = std::move(thread_);
    }
    wake_.notify_all();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  }

 private:
  void run() {
    pthread_setname_np(pthread_self(), "thumbnails");
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopped_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::thread thread_;
  bool stopped_ = false;
};

ThumbnailThread& thumbnail_thread() {
  static ThumbnailThread thread;
  return thread;
}

SceneResult<Frame> draw(std::span<const std::uint8_t> bytes, const tervane_block_assets::BakedPack& pack,
                        const tervane_block_assets::entity::EntityLayers& layers) {
  auto loaded = Scene::load(bytes, pack, layers);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  return loaded->render(thumbnail_view(), width, height);
}

}  // namespace

view::View thumbnail_view() {
  view::View view;
  view.yaw = 45.0f;
  view.pitch = 35.26439f;
  view.zoom = 1.0f;
  view.background = std::array<float, 4>{0, 0, 0, 0};
  return view;
}

SceneResult<Frame> render(std::span<const std::uint8_t> bytes, const tervane_block_assets::BakedPack& pack,
                          const tervane_block_assets::entity::EntityLayers& layers) {
  // The job alone holds the promise, so a job dropped unrun breaks it and the wait below ends.
  auto promise = std::make_shared<std::promise<SceneResult<Frame>>>();
  auto future = promise->get_future();
  // The caller waits below, so the job may point at its arguments.
  const bool posted = thumbnail_thread().post([promise, bytes, &pack, &layers] {
    try {
      promise->set_value(draw(bytes, pack, layers));
    } catch (const std::exception& failure) {
      promise->set_value(std::unexpected(SceneError::render(failure.what())));
    }
  });
  if (!posted) return std::unexpected(SceneError::render("thumbnails are no longer drawn"));
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::unexpected(SceneError::render("thumbnails are no longer drawn"));
  }
}

void join() { thumbnail_thread().join(); }

}  // namespace tervane_schematic_render::thumbnail
