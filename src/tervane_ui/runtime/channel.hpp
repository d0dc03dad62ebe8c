// An unbounded queue from background work to the UI thread, which never blocks on it: the
// producer sends from any thread, and a send into an empty queue posts one wake-up to the UI
// thread, which then takes every message queued by that time. A burst of a million messages so
// costs one wake-up per batch the UI thread drains, not one per message.
//
//   auto updates = Channel<LaunchUpdate>::make();
//   worker.spawn([updates] { updates->send(...); updates->close(); });
//   updates->receive([](LaunchUpdate u) { ... }, [] { /* closed and drained */ });
//
// Messages sent before `receive` wait in the queue. `send` and `close`: any thread; `receive`
// and the handlers: the UI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "tervane_ui/runtime/task.hpp"

namespace tervane_ui::runtime {

template <class T>
class Channel : public std::enable_shared_from_this<Channel<T>> {
 public:
  static std::shared_ptr<Channel> make() { return std::shared_ptr<Channel>(new Channel()); }

  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel() = default;

  // False (and the message dropped) once closed.
  bool send(T message) {
    {
      std::lock_guard guard(mutex_);
      if (closed_) return false;
      const bool was_empty = queue_.empty();
      queue_.push_back(std::move(message));
      if (!was_empty) return true;
      ++wakes_;
    }
    wake();
    return true;
  }

  // Every message of `messages` (moved from), in order, with at most one wake-up; false, and
  // nothing sent, once closed.
  template <class Messages>
  bool send_all(Messages& messages) {
    if (messages.empty()) return true;
    {
      std::lock_guard guard(mutex_);
      if (closed_) return false;
      const bool was_empty = queue_.empty();
      for (auto& message : messages) queue_.push_back(std::move(message));
      if (!was_empty) return true;
      ++wakes_;
    }
    wake();
    return true;
  }

  // No more messages; the receiver learns it once it has taken the queued ones.
  void close() {
    {
      std::lock_guard guard(mutex_);
      if (closed_) return;
      closed_ = true;
      ++wakes_;
    }
    wake();
  }

  // Starts delivering: what is queued now at once, later messages after their wake-up. `ended`
  // runs once, when the channel is closed and every message was delivered.
  void receive(std::function<void(T)> each, std::function<void()> ended) {
    each_ = std::move(each);
    ended_ = std::move(ended);
    drain();
  }

  // Wake-ups posted so far, and the drains that delivered at least one message.
  std::uint64_t wakes() const {
    std::lock_guard guard(mutex_);
    return wakes_;
  }
  std::uint64_t batches() const { return batches_; }

 private:
  Channel() = default;

  void wake() {
    post_to_ui([weak = this->weak_from_this()] {
      if (auto self = weak.lock()) self->drain();
    });
  }

  void drain() {
    if (!each_) return;
    if (draining_) {
      // A handler runs a nested event loop (a modal dialog, say) and this wake-up was posted for
      // what was sent meanwhile: no later send posts another, so the outer drain takes it.
      missed_ = true;
      return;
    }
    auto keep = this->shared_from_this();  // a handler may let the last owner go
    bool finished = false;
    do {
      missed_ = false;
      draining_ = true;
      std::deque<T> taken;
      {
        std::lock_guard guard(mutex_);
        taken.swap(queue_);
        finished = closed_;
      }
      if (!taken.empty()) ++batches_;
      for (auto& message : taken) each_(std::move(message));
      draining_ = false;
    } while (missed_ && each_);
    if (finished) {
      std::lock_guard guard(mutex_);
      finished = queue_.empty();
    }
    if (finished && ended_) {
      auto ended = std::exchange(ended_, nullptr);
      each_ = nullptr;
      ended();
    }
  }

  mutable std::mutex mutex_;
  std::deque<T> queue_;      // guarded by mutex_
  bool closed_ = false;      // guarded by mutex_
  std::uint64_t wakes_ = 0;  // guarded by mutex_
  std::uint64_t batches_ = 0;
  bool draining_ = false;
  bool missed_ = false;  // a wake-up came while draining
  std::function<void(T)> each_;
  std::function<void()> ended_;
};

}  // namespace tervane_ui::runtime
