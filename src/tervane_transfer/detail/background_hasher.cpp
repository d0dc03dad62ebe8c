#include "tervane_transfer/detail/background_hasher.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace tervane_transfer::detail {

struct BackgroundHasher::State {
  explicit State(ContentHasher taken) : hasher(std::move(taken)) {}

  std::mutex mutex;
  std::condition_variable work;  // the job waits here for chunks
  std::deque<Bytes> waiting;
  std::vector<Bytes> hashed;
  std::size_t backlog = 0;  // bytes of `waiting` and of the chunk being hashed
  // Set once the receiver found the backlog full; it is woken again only when half of it is
  // hashed, so that a full backlog costs one wake-up per few chunks rather than one per chunk.
  bool receiver_waits = false;
  bool job_idle = false;
  bool closing = false;  // no more chunks come
  bool stopped = false;  // nothing more is wanted
  bool finished = false;
  ContentHasher hasher;
  std::function<void()> wake;

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      while (waiting.empty() && !closing && !stopped) {
        job_idle = true;
        work.wait(lock);
        job_idle = false;
      }
      if (stopped || waiting.empty()) break;
      Bytes chunk = std::move(waiting.front());
      waiting.pop_front();
      lock.unlock();
      hasher.update(chunk);
      lock.lock();
      backlog -= chunk.size();
      hashed.push_back(std::move(chunk));
      if (receiver_waits && backlog <= backlog_limit / 2) {
        receiver_waits = false;
        wake();
      }
    }
    finished = true;
    const auto ring = std::move(wake);
    lock.unlock();
    ring();
  }
};

std::unique_ptr<BackgroundHasher> BackgroundHasher::start(Executor& executor, std::optional<ContentHasher>& hasher,
                                                          std::function<void()> wake) {
  if (!hasher) return nullptr;
  auto state = std::make_shared<State>(std::move(*hasher));
  hasher.reset();
  state->wake = std::move(wake);
  if (!executor.start([state] { state->run(); })) {
    hasher.emplace(std::move(state->hasher));
    return nullptr;
  }
  return std::unique_ptr<BackgroundHasher>(new BackgroundHasher(std::move(state)));
}

BackgroundHasher::~BackgroundHasher() {
  std::lock_guard lock(state_->mutex);
  state_->stopped = true;
  state_->work.notify_one();
}

bool BackgroundHasher::has_room() {
  std::lock_guard lock(state_->mutex);
  if (state_->receiver_waits) return false;
  if (state_->backlog < backlog_limit) return true;
  state_->receiver_waits = true;
  return false;
}

void BackgroundHasher::add(Bytes chunk) {
  std::lock_guard lock(state_->mutex);
  state_->backlog += chunk.size();
  state_->waiting.push_back(std::move(chunk));
  if (state_->job_idle) state_->work.notify_one();
}

void BackgroundHasher::take_hashed(std::vector<Bytes>& into) {
  std::lock_guard lock(state_->mutex);
  into.swap(state_->hashed);
}

ContentHasher BackgroundHasher::finish(Signal& signal) {
  {
    std::lock_guard lock(state_->mutex);
    state_->closing = true;
    state_->work.notify_one();
  }
  for (;;) {
    const auto seen = signal.generation();
    {
      std::lock_guard lock(state_->mutex);
      if (state_->finished) return std::move(state_->hasher);
    }
    signal.wait(seen);
  }
}

}  // namespace tervane_transfer::detail
