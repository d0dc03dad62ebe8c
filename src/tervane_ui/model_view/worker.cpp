/*
 * Runs a preview scene on a thread of its own and carries work to it and results back.
 * Worker::start wraps the inputs in a loader, start_with gives that loader to a new thread, and
 * the thread sends the load result before it serves the mailbox until told to stop. Pictures and
 * failures go out on the event channel, while answers go to the reply inside each job. The Worker
 * holds no thread handle: a process-wide registry does, so dropping a Worker only closes its ends
 * and the join happens later.
 */
#include "tervane_ui/model_view/worker.hpp"

#include <pthread.h>

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include <spdlog/spdlog.h>

#include "tervane_schematic_render/icons.hpp"

namespace tervane_ui::model_view::worker {

namespace scene = tervane_schematic_render::scene;

// Overwrites the slot, so of three views put before the thread looks, only the third is drawn. One
// wake-up is enough because a single thread takes, and it comes after the unlock so that the woken
// thread need not wait for the mutex.
void Mailbox::put(Request request) {
  {
    tervane_runtime::MutexLock lock(mutex_);
    if (state_.closed) return;
    state_.request = request;
  }
  wake_.notify_one();
}

void Mailbox::queue(Job job) {
  {
    tervane_runtime::MutexLock lock(mutex_);
    if (state_.closed) return;  // the job and its reply go here, so the asker sees it closed
    state_.jobs.push_back(std::move(job));
  }
  wake_.notify_one();
}

// Jobs go ahead of the view whatever their order of arrival: put(A), queue(J), put(B) yields J,
// then B. The loop tests the state again after every wake-up, since a condition variable may wake
// without cause.
Mailbox::Item Mailbox::take() {
  tervane_runtime::MutexLock lock(mutex_);
  while (true) {
    if (state_.closed) return Closed{};
    if (!state_.jobs.empty()) {
      Job job = std::move(state_.jobs.front());
      state_.jobs.pop_front();
      return job;
    }
    if (state_.request) {
      Request request = *state_.request;
      // Emptying the slot keeps the same view from being taken, and drawn, twice.
      state_.request.reset();
      return request;
    }
    wake_.wait(lock.native());
  }
}

// Views are discarded along with the jobs, and a second close finds nothing left to drop.
void Mailbox::close() {
  std::deque<Job> dropped;
  {
    tervane_runtime::MutexLock lock(mutex_);
    state_.closed = true;
    dropped.swap(state_.jobs);
    state_.request.reset();
  }
  wake_.notify_all();
  // `dropped` goes here, outside the lock: its replies tell their askers.
}

namespace worker_detail {

// A loaded scene and what its icons are drawn with.
class LoadedScene final : public PreviewScene {
 public:
  // The pack and layers stay with the scene because icons are drawn from them long after loading.
  LoadedScene(scene::Scene scene, tervane_block_assets::BakedPack pack,
              tervane_block_assets::entity::EntityLayers layers)
      : scene_(std::move(scene)), pack_(std::move(pack)), layers_(std::move(layers)) {}

  event::Loaded loaded() const override {
    return {scene_.undrawable(), scene_.entities().undrawable, scene_.cell_bounds(), scene_.explore_position()};
  }
  SceneResult<Frame> render(const View& view, std::uint32_t width, std::uint32_t height) override {
    return scene_.render(view, width, height);
  }
  SceneResult<void> set_slice(std::int32_t layer, std::uint8_t axis) override { return scene_.set_slice(layer, axis); }
  CellBounds layer_cells(std::int32_t layer, std::uint8_t axis) const override { return scene_.layer_cells(layer, axis); }
  std::optional<Picked> pick(const View& view, std::uint32_t width, std::uint32_t height, float x,
                             float y) const override {
    return scene_.pick(view, width, height, x, y);
  }
  std::optional<Picked> block_at(const Cell& cell) const override { return scene_.block_at(cell); }
  std::vector<BlockCount> blocks_in(const Cell& first, const Cell& last) const override {
    return scene_.blocks_in(first, last);
  }
  std::optional<tervane_schematic::inspect::Contents> block_entity(const Cell& cell) const override {
    return tervane_schematic::inspect::block_entity(scene_.schematic(), {cell[0], cell[1], cell[2]});
  }
  void set_focus(std::optional<Focus> focus) override { scene_.set_focus(std::move(focus)); }
  void set_mark(std::optional<Cell> cell, const Rgba& colour, float band) override {
    scene_.set_mark(cell, colour, band);
  }
  std::optional<Rect> mark_rect(const View& view, std::uint32_t width, std::uint32_t height) const override {
    return scene_.mark_rect(view, width, height);
  }
  void set_selection(std::optional<std::pair<Cell, Cell>> cells, const Rgba& colour) override {
    scene_.set_selection(cells, colour);
  }
  SceneResult<worker::Icons> icons(const std::vector<std::string>& ids, std::uint32_t size) override {
    return tervane_schematic_render::icons::icons(pack_, layers_, ids, size);
  }
  SceneResult<worker::Icons> item_icons(const std::vector<std::string>& ids, std::uint32_t size) override {
    return tervane_schematic_render::icons::item_icons(pack_, layers_, ids, size);
  }

 private:
  scene::Scene scene_;
  tervane_block_assets::BakedPack pack_;
  tervane_block_assets::entity::EntityLayers layers_;
};

// Serves one scene until the mailbox closes, the viewer goes or a view cannot be drawn.
class Serving {
 public:
  // Holds references only, so the scene, mailbox and channel must outlive run().
  Serving(PreviewScene& scene, Mailbox& mailbox, EventChannel& events)
      : scene_(scene), mailbox_(mailbox), events_(events) {}

  void run() {
    while (true) {
      auto item = mailbox_.take();
      if (std::holds_alternative<Mailbox::Closed>(item)) return;
      if (auto* request = std::get_if<Request>(&item)) {
        // Kept before drawing, so that later jobs which change the scene can show their effect in
        // the same view.
        last_ = *request;
        if (!rerender()) return;
        continue;
      }
      if (!perform(std::get<Job>(item))) return;
    }
  }

 private:
  // False when the thread must end.
  bool rerender() {
    // With no view asked for yet there is nothing to draw. The change stays in the scene and
    // appears with the first request.
    if (!last_) return true;
    auto frame = scene_.render(last_->view, last_->width, last_->height);
    // A view that cannot be drawn is final: the error is sent as the last event and the thread
    // ends.
    if (!frame) {
      (void)events_.send(std::unexpected(frame.error()));
      return false;
    }
    // Uses the very view and size just drawn, so the box fits the picture it travels with.
    auto rect = scene_.mark_rect(last_->view, last_->width, last_->height);
    return events_.send(Event{event::Frame{std::move(*frame), rect}});
  }

  bool perform(Job& job) {
    // Picks the serve overload by job type; a new kind of job without one does not compile.
    return std::visit([this](auto& j) { return serve(j); }, job);
  }

  // Answers for the view and size in the job, not for last_. A reply that cannot be delivered is
  // ignored, here and below, so an asker who has gone does not end the thread.
  bool serve(job::Pick& job) {
    (void)job.reply.send(scene_.pick(job.view, job.width, job.height, job.x, job.y));
    return true;
  }
  bool serve(job::Inspect& job) {
    std::optional<Picked> picked;
    if (const auto* point = std::get_if<job::ScreenPoint>(&job.at)) {
      picked = scene_.pick(point->view, point->width, point->height, point->x, point->y);
    } else {
      picked = scene_.block_at(std::get<Cell>(job.at));
    }
    std::optional<Inspected> answer;
    // Two levels of empty: no block hit gives an empty answer, while a block without a block
    // entity gives an Inspected whose contents are empty.
    if (picked) answer = Inspected{*picked, scene_.block_entity(picked->cell)};
    (void)job.reply.send(std::move(answer));
    return true;
  }
  // Has no reply; the new picture is the answer, as it is for SetFocus and Selection.
  bool serve(job::Mark& job) {
    scene_.set_mark(job.cell, job.colour, job.band);
    return rerender();
  }
  // An error goes to the asker alone and the thread carries on, unlike a failure in rerender().
  // last_ is left as it was.
  bool serve(job::Render& job) {
    (void)job.reply.send(scene_.render(job.view, job.width, job.height));
    return true;
  }
  bool serve(job::SetFocus& job) {
    scene_.set_focus(std::move(job.focus));
    return rerender();
  }
  bool serve(job::Icons& job) {
    (void)job.reply.send(scene_.icons(job.ids, job.size));
    return true;
  }
  bool serve(job::ItemIcons& job) {
    (void)job.reply.send(scene_.item_icons(job.ids, job.size));
    return true;
  }
  // Replies with the block counts of the chosen layer, or with an empty list when no_axis takes
  // the slice away. The reply goes out before the redraw, so the counts neither wait for the
  // picture nor depend on it.
  bool serve(job::Slice& job) {
    auto sliced = scene_.set_slice(job.layer, job.axis);
    if (!sliced) {
      (void)job.reply.send(std::unexpected(sliced.error()));
    } else if (job.axis == scene::no_axis) {
      (void)job.reply.send(std::vector<BlockCount>{});
    } else {
      const auto layer = scene_.layer_cells(job.layer, job.axis);
      (void)job.reply.send(scene_.blocks_in(layer.min, layer.max));
    }
    return rerender();
  }
  bool serve(job::Selection& job) {
    scene_.set_selection(job.cells, job.colour);
    return rerender();
  }
  bool serve(job::BlocksIn& job) {
    (void)job.reply.send(scene_.blocks_in(job.first, job.last));
    return true;
  }

  PreviewScene& scene_;
  Mailbox& mailbox_;
  EventChannel& events_;
  // Empty until the first Request, then replaced by each later one and never cleared.
  std::optional<Request> last_;
};

// The thread's whole work. An exception leaving a thread function would end the program, so both
// handlers log it and turn it into an error event.
void body(const LoadScene& load, Mailbox& mailbox, EventChannel& events) {
  try {
    auto loaded = load();
    if (!loaded) {
      (void)events.send(std::unexpected(loaded.error()));
      return;
    }
    std::unique_ptr<PreviewScene> scene = std::move(*loaded);
    // Sent before serving starts, so the viewer has the bounds and start position ahead of the
    // first picture.
    if (!events.send(Event{scene->loaded()})) return;
    Serving(*scene, mailbox, events).run();
    // The scene, and its GPU objects, go on this thread.
  } catch (const std::exception& error) {
    spdlog::error("{}: {}: {}", preview_thread_name, panicked_text, error.what());
    (void)events.send(std::unexpected(SceneError::render(std::string(panicked_text))));
  } catch (...) {
    spdlog::error("{}: {}", preview_thread_name, panicked_text);
    (void)events.send(std::unexpected(SceneError::render(std::string(panicked_text))));
  }
}

// The weak pointers let a dropped worker's mailbox and channel be freed while its entry is still
// listed; `ended` is shared with the thread, which sets it.
struct Running {
  std::weak_ptr<Mailbox> mailbox;
  std::weak_ptr<EventChannel> events;
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;
};

// Closes every worker still open and joins every thread it had.
void close_and_join(std::vector<Running> threads) {
  // Closes all of them before joining the first, so the threads wind down side by side rather than
  // one after another. Both ends are closed because a thread may be waiting for work or busy
  // sending a picture.
  for (auto& running : threads) {
    if (auto mailbox = running.mailbox.lock()) mailbox->close();
    if (auto events = running.events.lock()) events->close();
  }
  for (auto& running : threads) running.thread.join();
}

struct Registry {
  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  // A program that left without `join_preview_workers` still ends its threads cleanly.
  ~Registry() {
    std::vector<Running> left;
    {
      tervane_runtime::MutexLock lock(mutex);
      left = std::move(threads);
    }
    close_and_join(std::move(left));
  }

  tervane_runtime::Mutex mutex;
  std::vector<Running> threads TERVANE_GUARDED_BY(mutex);
};

// Built on first use and destroyed at program exit, when its destructor joins what is left.
Registry& registry() {
  static Registry shared;
  return shared;
}

// Joins the threads that have ended, so a long session does not pile them up.
void reap_ended() {
  std::vector<Running> finished;
  {
    auto& shared = registry();
    tervane_runtime::MutexLock lock(shared.mutex);
    for (auto it = shared.threads.begin(); it != shared.threads.end();) {
      // The flag is set at the very end of the thread's function, so the join below has next to
      // nothing to wait for. Threads still at work are left in the list.
      if (it->ended->load()) {
        finished.push_back(std::move(*it));
        it = shared.threads.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined outside the lock, so others can use the registry meanwhile. A std::thread destroyed
  // without its join would end the program.
  for (auto& done : finished) done.thread.join();
}

}  // namespace worker_detail

std::expected<Worker, std::string> Worker::start(std::vector<std::uint8_t> bytes, tervane_block_assets::BakedPack pack,
                                                 tervane_block_assets::entity::EntityLayers layers) {
  // std::function needs a callable that can be copied, so the inputs sit behind a shared pointer
  // instead of being copied with it. The loader is good for one successful call, as the pack and
  // layers are then moved into the scene.
  auto owned = std::make_shared<std::tuple<std::vector<std::uint8_t>, tervane_block_assets::BakedPack,
                                           tervane_block_assets::entity::EntityLayers>>(
      std::move(bytes), std::move(pack), std::move(layers));
  return start_with([owned]() -> SceneResult<std::unique_ptr<PreviewScene>> {
    auto& [file, baked, entity_layers] = *owned;
    auto loaded = scene::Scene::load(file, baked, entity_layers);
    if (!loaded) return std::unexpected(loaded.error());
    file = {};
    return std::make_unique<worker_detail::LoadedScene>(std::move(*loaded), std::move(baked),
                                                        std::move(entity_layers));
  });
}

// Clears away finished threads first, so the registry shrinks whenever a new preview opens.
std::expected<Worker, std::string> Worker::start_with(LoadScene load) {
  worker_detail::reap_ended();
  auto mailbox = std::make_shared<Mailbox>();
  auto [sender, receiver] = tervane_runtime::bounded<EventResult>(1);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  // Taken before `sender` moves into the thread; the registry needs the channel to close it later.
  auto events = sender.channel();
  std::thread thread;
  try {
    // The thread owns shares of the mailbox and the flag, so both stay valid if the Worker is
    // dropped during loading.
    thread = std::thread([load = std::move(load), mailbox, sender = std::move(sender), ended] {
      // "schematic-previ" in tools that show the kernel's name.
      (void)pthread_setname_np(pthread_self(), std::string(preview_thread_name.substr(0, 15)).c_str());
      worker_detail::body(load, *mailbox, *sender.channel());
      // Set only after body() has returned, when the scene is already destroyed.
      ended->store(true);
    });
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
  auto& shared = worker_detail::registry();
  {
    tervane_runtime::MutexLock lock(shared.mutex);
    shared.threads.push_back({mailbox, events, std::move(thread), std::move(ended)});
  }
  return Worker(std::move(mailbox), std::move(receiver));
}

Worker::Worker(std::shared_ptr<Mailbox> mailbox, tervane_runtime::BoundedReceiver<EventResult> events)
    : mailbox_(std::move(mailbox)), events_(std::move(events)) {}

Worker& Worker::operator=(Worker&& other) noexcept {
  if (this != &other) {
    // The old thread shares its mailbox, so letting go of the pointer would leave it waiting; it
    // has to be closed. Without the self check this would shut down the worker being kept.
    close();
    mailbox_ = std::move(other.mailbox_);
    events_ = std::move(other.events_);
  }
  return *this;
}

Worker::~Worker() { close(); }

void Worker::close() {
  // A null mailbox marks a Worker that was moved from or already closed, which makes the
  // destructor harmless for both.
  if (!mailbox_) return;
  mailbox_->close();
  mailbox_.reset();
  if (events_.channel()) events_.channel()->close();
}

void Worker::put(const View& view, std::uint32_t width, std::uint32_t height) const {
  if (mailbox_) mailbox_->put(Request{view, width, height});
}

void Worker::queue(Job job) const {
  // On a closed or moved-from Worker the job is destroyed on return, and its reply with it.
  if (mailbox_) mailbox_->queue(std::move(job));
}

void join_preview_workers() {
  std::vector<worker_detail::Running> threads;
  {
    auto& shared = worker_detail::registry();
    tervane_runtime::MutexLock lock(shared.mutex);
    threads = std::move(shared.threads);
    // A vector that was moved from by assignment has no promised content; clearing it ensures the
    // registry does not see these threads again. Workers started later are registered as usual and
    // need another call, or the registry's destructor, to be joined.
    shared.threads.clear();
  }
  worker_detail::close_and_join(std::move(threads));
}

}  // namespace tervane_ui::model_view::worker
