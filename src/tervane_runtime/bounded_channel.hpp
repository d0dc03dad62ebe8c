#pragma once
// A queue of at most `capacity` messages between threads. `try_send` never waits and hands a
// refused message back with the reason (full or closed); `send` waits for room. Receivers drain
// what is queued after `close`. A `BoundedSender` closes the channel when its last copy goes, so
// a receiver learns that every producer has left; a `BoundedReceiver` closes it when it goes, so
// senders stop waiting for room nobody will make.
//
//   auto channel = std::make_shared<BoundedChannel<Command>>(256);
//   BoundedSender<Command> sender(channel);
//   if (auto sent = sender.try_send(Command{}); !sent) keep(std::move(sent.error().value));
//   channel->on_ready([] { post_to_ui(drain); });   // a consumer that must not block
//
// Every member is thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_runtime {

enum class SendRefusal : std::uint8_t { Full, Closed };

// A message `try_send` did not queue, and why.
template <class T>
struct Refused {
  SendRefusal reason = SendRefusal::Closed;
  T value;
  friend bool operator==(const Refused& refused, SendRefusal reason) { return refused.reason == reason; }
};

template <class T>
class BoundedChannel {
 public:
  explicit BoundedChannel(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}
  ~BoundedChannel() = default;
  BoundedChannel(const BoundedChannel&) = delete;
  BoundedChannel& operator=(const BoundedChannel&) = delete;

  // Never waits.
  std::expected<void, Refused<T>> try_send(T message) {
    std::function<void()> waker;
    {
      tervane_runtime::MutexLock lock(mutex_);
      if (closed_) return std::unexpected(Refused<T>{SendRefusal::Closed, std::move(message)});
      if (queue_.size() >= capacity_) return std::unexpected(Refused<T>{SendRefusal::Full, std::move(message)});
      if (queue_.empty()) waker = ready_;
      queue_.push_back(std::move(message));
    }
    wake_.notify_one();
    if (waker) waker();
    return {};
  }

  // Waits for room; false (and the message dropped) when the channel closes first.
  bool send(T message) {
    std::function<void()> waker;
    {
      tervane_runtime::MutexLock lock(mutex_);
      room_.wait(lock.native(), [&]() TERVANE_REQUIRES(mutex_) {
        return closed_ || queue_.size() < capacity_;
      });
      if (closed_) return false;
      if (queue_.empty()) waker = ready_;
      queue_.push_back(std::move(message));
    }
    wake_.notify_one();
    if (waker) waker();
    return true;
  }

  // Blocks until a message; nothing once closed and drained.
  std::optional<T> recv() {
    tervane_runtime::MutexLock lock(mutex_);
    wake_.wait(lock.native(), [&]() TERVANE_REQUIRES(mutex_) { return !queue_.empty() || closed_; });
    return pop();
  }

  std::optional<T> try_recv() {
    tervane_runtime::MutexLock lock(mutex_);
    return pop();
  }

  template <class Rep, class Period>
  std::optional<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
    tervane_runtime::MutexLock lock(mutex_);
    wake_.wait_for(lock.native(), timeout, [&]() TERVANE_REQUIRES(mutex_) { return !queue_.empty() || closed_; });
    return pop();
  }

  // Refuses further messages and wakes every waiting sender and receiver; queued messages stay
  // readable. The waker runs once more so a consumer that only reacts to it sees the end.
  void close() {
    std::function<void()> waker;
    {
      tervane_runtime::MutexLock lock(mutex_);
      if (closed_) return;
      closed_ = true;
      waker = ready_;
    }
    wake_.notify_all();
    room_.notify_all();
    if (waker) waker();
  }

  // `waker` runs, outside the lock and on the sending thread, whenever a message lands in an
  // empty queue and at close; at once when messages already wait. Empty: no more calls.
  void on_ready(std::function<void()> waker) {
    bool pending = false;
    {
      tervane_runtime::MutexLock lock(mutex_);
      ready_ = waker;
      pending = !queue_.empty() || closed_;
    }
    if (pending && waker) waker();
  }

  bool is_closed() const {
    tervane_runtime::MutexLock lock(mutex_);
    return closed_;
  }

  bool is_finished() const {
    tervane_runtime::MutexLock lock(mutex_);
    return closed_ && queue_.empty();
  }

  std::size_t size() const {
    tervane_runtime::MutexLock lock(mutex_);
    return queue_.size();
  }

  std::size_t capacity() const { return capacity_; }

 private:
  std::optional<T> pop() TERVANE_REQUIRES(mutex_) {
    if (queue_.empty()) return std::nullopt;
    std::optional<T> message(std::move(queue_.front()));
    queue_.pop_front();
    room_.notify_one();
    return message;
  }

  const std::size_t capacity_;
  mutable tervane_runtime::Mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable room_;
  std::deque<T> queue_ TERVANE_GUARDED_BY(mutex_);
  bool closed_ TERVANE_GUARDED_BY(mutex_) = false;
  std::function<void()> ready_ TERVANE_GUARDED_BY(mutex_);
};

// The sending end; copies share one hold on the channel, and the last copy to go closes it.
template <class T>
class BoundedSender {
 public:
  explicit BoundedSender(std::shared_ptr<BoundedChannel<T>> channel)
      : hold_(std::make_shared<Hold>(std::move(channel))) {}

  std::expected<void, Refused<T>> try_send(T message) const { return hold_->channel->try_send(std::move(message)); }
  bool send(T message) const { return hold_->channel->send(std::move(message)); }
  const std::shared_ptr<BoundedChannel<T>>& channel() const { return hold_->channel; }

 private:
  struct Hold {
    explicit Hold(std::shared_ptr<BoundedChannel<T>> c) : channel(std::move(c)) {}
    ~Hold() { channel->close(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    std::shared_ptr<BoundedChannel<T>> channel;
  };
  std::shared_ptr<Hold> hold_;
};

// The one receiving end; dropping it closes the channel, so a sender waiting for room gives up.
template <class T>
class BoundedReceiver {
 public:
  explicit BoundedReceiver(std::shared_ptr<BoundedChannel<T>> channel) : channel_(std::move(channel)) {}
  ~BoundedReceiver() {
    if (channel_) channel_->close();
  }
  BoundedReceiver(const BoundedReceiver&) = delete;
  BoundedReceiver& operator=(const BoundedReceiver&) = delete;
  BoundedReceiver(BoundedReceiver&&) noexcept = default;
  BoundedReceiver& operator=(BoundedReceiver&& other) noexcept {
    if (this != &other) {
      if (channel_) channel_->close();
      channel_ = std::move(other.channel_);
    }
    return *this;
  }

  std::optional<T> recv() const { return channel_->recv(); }
  std::optional<T> try_recv() const { return channel_->try_recv(); }
  template <class Rep, class Period>
  std::optional<T> recv_for(std::chrono::duration<Rep, Period> timeout) const {
    return channel_->recv_for(timeout);
  }
  const std::shared_ptr<BoundedChannel<T>>& channel() const { return channel_; }

 private:
  std::shared_ptr<BoundedChannel<T>> channel_;
};

// A channel of `capacity` with its sending and receiving ends.
template <class T>
std::pair<BoundedSender<T>, BoundedReceiver<T>> bounded(std::size_t capacity) {
  auto channel = std::make_shared<BoundedChannel<T>>(capacity);
  return {BoundedSender<T>(channel), BoundedReceiver<T>(channel)};
}

}  // namespace tervane_runtime
