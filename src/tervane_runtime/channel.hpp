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
#include <iterator>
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
  // burst to pass on costs the receiver one hand-off instead of one per message. Into an empty
  // queue the burst moves whole, without touching a message. `messages` is left empty; false
  // (and nothing sent) once the channel is closed.
  bool send_all(std::vector<T>& messages) {
    if (messages.empty()) return true;
    const bool several = messages.size() > 1;
    {
      tervane_runtime::MutexLock lock(mutex_);
      if (closed_) {
        messages.clear();
        return false;
      }
      if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
        queue_.swap(messages);
      } else {
        queue_.insert(queue_.end(), std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
      }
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
  std::vector<T> try_recv_all() {
    tervane_runtime::MutexLock lock(mutex_);
    return take_all();
  }
  std::vector<T> recv_all() {
    tervane_runtime::MutexLock lock(mutex_);
    wait_ready(lock);
    return take_all();
  }
  template <class Rep, class Period>
  std::vector<T> recv_all_for(std::chrono::duration<Rep, Period> timeout) {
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
    return closed_ && head_ == queue_.size();
  }

  std::size_t size() const {
    tervane_runtime::MutexLock lock(mutex_);
    return queue_.size() - head_;
  }

 private:
  // The queue is a vector read from `head_`: taking everything is one swap. Taken slots are
  // dropped once they are half of it, so a receiver that takes one at a time from a sender that
  // never pauses still costs amortised constant time and bounded memory.
  std::optional<T> pop() TERVANE_REQUIRES(mutex_) {
    if (head_ == queue_.size()) return std::nullopt;
    std::optional<T> message(std::move(queue_[head_++]));
    if (head_ == queue_.size()) {
      // A burst taken one at a time leaves its room behind; a large one is given back.
      if (queue_.capacity() > 1024)
        queue_ = std::vector<T>();
      else
        queue_.clear();
      head_ = 0;
    } else if (head_ >= 32 && 2 * head_ >= queue_.size()) {
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return message;
  }

  // Until a message is queued or the channel is closed; `wait_ready_for` also ends at `timeout`.
  void wait_ready(tervane_runtime::MutexLock& lock) TERVANE_REQUIRES(mutex_) {
    wake_.wait(lock.native(), [&]() TERVANE_REQUIRES(mutex_) { return head_ != queue_.size() || closed_; });
  }
  template <class Rep, class Period>
  void wait_ready_for(tervane_runtime::MutexLock& lock, std::chrono::duration<Rep, Period> timeout)
      TERVANE_REQUIRES(mutex_) {
    wake_.wait_for(lock.native(), timeout,
                   [&]() TERVANE_REQUIRES(mutex_) { return head_ != queue_.size() || closed_; });
  }

  std::vector<T> take_all() TERVANE_REQUIRES(mutex_) {
    std::vector<T> taken;
    if (head_ == 0) {
      taken.swap(queue_);
    } else {
      taken.assign(std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(head_)),
                   std::make_move_iterator(queue_.end()));
      queue_.clear();
      head_ = 0;
    }
    return taken;
  }

  mutable tervane_runtime::Mutex mutex_;
  std::condition_variable wake_;
  std::vector<T> queue_ TERVANE_GUARDED_BY(mutex_);
  std::size_t head_ TERVANE_GUARDED_BY(mutex_) = 0;
  bool closed_ TERVANE_GUARDED_BY(mutex_) = false;
};

}  // namespace tervane_runtime
