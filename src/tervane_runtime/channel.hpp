#pragma once
// An unbounded queue between any number of senders and receivers. Sending never waits; each
// message goes to exactly one receiver, in sending order. After `close` no message is accepted,
// receivers drain what is queued and then get nothing.
//
//   Channel<LaunchUpdate> updates;
//   updates.send(LaunchUpdate{...});         // producer
//   while (auto update = updates.recv()) {   // consumer; ends once closed and drained
//     show(*update);
//   }
//
// Every member is thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_runtime {

template <class T>
class Channel {
 public:
  Channel() = default;
  ~Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // False (and the message is dropped) once the channel is closed.
  bool send(T message) {
    {
      tervane_runtime::MutexLock lock(mutex_);
      if (closed_) return false;
      queue_.push_back(std::move(message));
    }
    wake_.notify_one();
    return true;
  }

  // Every message of `messages`, in order, under one lock and one wake-up: a producer with a
  // burst to pass on costs the receiver one hand-off instead of one per message. `messages` is
  // left empty; false (and nothing sent) once the channel is closed.
  bool send_all(std::vector<T>& messages) {
    if (messages.empty()) return true;
    const bool several = messages.size() > 1;
    {
      tervane_runtime::MutexLock lock(mutex_);
      if (closed_) {
        messages.clear();
        return false;
      }
      for (auto& message : messages) queue_.push_back(std::move(message));
    }
    messages.clear();
    if (several)
      wake_.notify_all();
    else
      wake_.notify_one();
    return true;
  }

  // Blocks until a message; nothing once the channel is closed and drained.
  std::optional<T> recv() {
    tervane_runtime::MutexLock lock(mutex_);
    wait_ready(lock);
    return pop();
  }

  // Nothing when no message is queued now; `is_closed` tells an empty open channel apart.
  std::optional<T> try_recv() {
    tervane_runtime::MutexLock lock(mutex_);
    return pop();
  }

  // As `recv`, giving nothing also when `timeout` passes first.
  template <class Rep, class Period>
  std::optional<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
    tervane_runtime::MutexLock lock(mutex_);
    wait_ready_for(lock, timeout);
    return pop();
  }

  // Everything queued now, oldest first, under one lock; `recv_all` first waits as `recv` does
  // and gives nothing only once the channel is closed and drained, `recv_all_for` also when
  // `timeout` passes first.
  std::deque<T> try_recv_all() {
    tervane_runtime::MutexLock lock(mutex_);
    return take_all();
  }
  std::deque<T> recv_all() {
    tervane_runtime::MutexLock lock(mutex_);
    wait_ready(lock);
    return take_all();
  }
  template <class Rep, class Period>
  std::deque<T> recv_all_for(std::chrono::duration<Rep, Period> timeout) {
    tervane_runtime::MutexLock lock(mutex_);
    wait_ready_for(lock, timeout);
    return take_all();
  }

  // Refuses further messages and wakes every waiting receiver; queued messages stay readable.
  void close() {
    {
      tervane_runtime::MutexLock lock(mutex_);
      closed_ = true;
    }
    wake_.notify_all();
  }

  bool is_closed() const {
    tervane_runtime::MutexLock lock(mutex_);
    return closed_;
  }

  // True once closed and every message has been taken.
  bool is_finished() const {
    tervane_runtime::MutexLock lock(mutex_);
    return closed_ && queue_.empty();
  }

  std::size_t size() const {
    tervane_runtime::MutexLock lock(mutex_);
    return queue_.size();
  }

 private:
  std::optional<T> pop() TERVANE_REQUIRES(mutex_) {
    if (queue_.empty()) return std::nullopt;
    std::optional<T> message(std::move(queue_.front()));
    queue_.pop_front();
    return message;
  }

  // Until a message is queued or the channel is closed; `wait_ready_for` also ends at `timeout`.
  void wait_ready(tervane_runtime::MutexLock& lock) TERVANE_REQUIRES(mutex_) {
    wake_.wait(lock.native(), [&]() TERVANE_REQUIRES(mutex_) { return !queue_.empty() || closed_; });
  }
  template <class Rep, class Period>
  void wait_ready_for(tervane_runtime::MutexLock& lock, std::chrono::duration<Rep, Period> timeout)
      TERVANE_REQUIRES(mutex_) {
    wake_.wait_for(lock.native(), timeout, [&]() TERVANE_REQUIRES(mutex_) { return !queue_.empty() || closed_; });
  }

  std::deque<T> take_all() TERVANE_REQUIRES(mutex_) {
    std::deque<T> taken;
    taken.swap(queue_);
    return taken;
  }

  mutable tervane_runtime::Mutex mutex_;
  std::condition_variable wake_;
  std::deque<T> queue_ TERVANE_GUARDED_BY(mutex_);
  bool closed_ TERVANE_GUARDED_BY(mutex_) = false;
};

}  // namespace tervane_runtime
