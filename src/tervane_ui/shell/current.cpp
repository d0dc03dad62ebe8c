/*
 * Writes current-game choices one after another on the worker pool and posts each outcome to the
 * UI thread. save() appends a request to a shared queue and starts a Writer only when none is
 * active; the Writer takes requests until the queue is empty. The `writing` flag, guarded by the
 * queue's lock, is what keeps it to one writer. A request destroyed unsent still answers, with
 * nothing.
 */
#include "tervane_ui/shell/current.hpp"

#include <deque>
#include <exception>
#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_ui::shell {
namespace {

// Answers exactly once: with the outcome when sent, else with nothing when dropped.
class PendingReply {
 public:
  explicit PendingReply(CurrentChoices::Reply reply) : reply_(std::move(reply)) {}
  // A moved-from std::function may still hold its target, so the source is emptied explicitly;
  // otherwise its destructor could answer a second time.
  PendingReply(PendingReply&& other) noexcept : reply_(std::exchange(other.reply_, nullptr)) {}
  PendingReply& operator=(PendingReply&&) = delete;
  ~PendingReply() { send(std::nullopt); }

  void send(CurrentChoices::Written written) {
    if (!reply_) return;
    runtime::post_to_ui([reply = std::exchange(reply_, nullptr), written = std::move(written)]() mutable {
      reply(std::move(written));
    });
  }

 private:
  CurrentChoices::Reply reply_;
};

struct Request {
  std::string game;
  PendingReply reply;
};

}  // namespace

struct CurrentChoices::Queue {
  tervane_runtime::Mutex lock;
  std::deque<Request> waiting TERVANE_GUARDED_BY(lock);
  bool writing TERVANE_GUARDED_BY(lock) = false;

  // Finding the queue empty and clearing `writing` happen under one lock. Were they apart, a
  // save() in between would see a writer still active, start none, and leave its choice waiting.
  std::optional<Request> next() {
    tervane_runtime::MutexLock guard(lock);
    if (waiting.empty()) {
      writing = false;
      return std::nullopt;
    }
    Request request = std::move(waiting.front());
    waiting.pop_front();
    return request;
  }

  // A writer the pool never runs gives every waiting choice its "no answer".
  void abandon() {
    // Declared outside the locked block so that the dropped requests post their answers after the
    // lock is released.
    std::deque<Request> dropped;
    {
      tervane_runtime::MutexLock guard(lock);
      dropped.swap(waiting);
      writing = false;
    }
  }
};

namespace {

class Writer {
 public:
  Writer(std::shared_ptr<CurrentChoices::Queue> queue,
         std::shared_ptr<tervane_core::launcher_service::LauncherService> service)
      : queue_(std::move(queue)), service_(std::move(service)) {}
  Writer(Writer&& other) noexcept : queue_(std::move(other.queue_)), service_(std::move(other.service_)) {}
  Writer& operator=(Writer&&) = delete;
  // Only a job that was destroyed without running still holds the queue here.
  ~Writer() {
    if (queue_) queue_->abandon();
  }

  void operator()() {
    // Takes the queue out of the member so that the destructor won't abandon it after a normal
    // run. By then a new writer may be serving it, and abandoning would drop that writer's choices
    // and clear its flag.
    auto queue = std::move(queue_);
    while (auto request = queue->next()) {
      try {
        request->reply.send(service_->settings_operations().set_current_instance(request->game));
      } catch (const std::exception&) {
        // The write broke off: its choice gets "no answer" (the reply's drop) and the queue goes on.
      }
    }
  }

 private:
  std::shared_ptr<CurrentChoices::Queue> queue_;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
};

}  // namespace

CurrentChoices::CurrentChoices() : queue_(std::make_shared<Queue>()) {}
// A writer already handed to the pool shares the queue and the service, so queued choices are
// still written after this object is gone.
CurrentChoices::~CurrentChoices() = default;

void CurrentChoices::set_worker(runtime::Worker worker) { worker_ = std::move(worker); }

void CurrentChoices::save(std::string game, Reply reply) {
  Request request{std::move(game), PendingReply(std::move(reply))};
  if (!has_worker()) return;  // the request's drop answers "no answer"
  bool start = false;
  {
    tervane_runtime::MutexLock guard(queue_->lock);
    queue_->waiting.push_back(std::move(request));
    // exchange gives the old value: false means no writer was active, so this call must start one.
    start = !std::exchange(queue_->writing, true);
  }
  // Outside the lock, because a pool that refuses the job destroys the Writer, whose destructor
  // locks the queue again.
  if (start) worker_.pool->spawn_blocking(Writer(queue_, worker_.service));
}

}  // namespace tervane_ui::shell
