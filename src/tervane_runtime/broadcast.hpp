#pragma once
// A bounded broadcast: every receiver gets each message sent after it subscribed, in sending
// order. Sending never waits; when a receiver falls more than `capacity` messages behind, the
// oldest are overwritten and that receiver is told how many it lost, then continues with the
// oldest message still kept.
//
//   Broadcast<TransferEvent> events{512};
//   auto rx = events.subscribe();          // before starting the work it follows
//   events.send(TransferEvent{...});
//   for (;;) {
//     auto r = rx.recv();
//     if (r.closed()) break;
//     if (r.lagged()) continue;            // r.skipped() messages were lost
//     apply(*r);
//   }
//
// Closing (or destroying) the broadcast ends it: receivers read what is left, then see Closed.
// The broadcast and its receivers may be used from any threads; one receiver is read by one
// thread at a time, though `Receiver::close` may be called from any thread to stop a reader.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_runtime {

// What one receive gave: a message, the news that messages were lost, the end of the channel,
// or (only from `try_recv` and `recv_for`) nothing yet.
template <class T>
class BroadcastResult {
 public:
  enum class Kind { Value, Lagged, Closed, Empty };

  static BroadcastResult of_value(T value) { return BroadcastResult(Kind::Value, std::move(value), 0); }
  static BroadcastResult of_lagged(std::uint64_t skipped) {
    return BroadcastResult(Kind::Lagged, std::nullopt, skipped);
  }
  static BroadcastResult of_closed() { return BroadcastResult(Kind::Closed, std::nullopt, 0); }
  static BroadcastResult of_empty() { return BroadcastResult(Kind::Empty, std::nullopt, 0); }

  Kind kind() const { return kind_; }
  bool has_value() const { return kind_ == Kind::Value; }
  explicit operator bool() const { return has_value(); }
  bool lagged() const { return kind_ == Kind::Lagged; }
  bool closed() const { return kind_ == Kind::Closed; }
  bool empty() const { return kind_ == Kind::Empty; }
  // How many messages were lost; 0 unless `lagged()`.
  std::uint64_t skipped() const { return skipped_; }

  // Only when `has_value()`.
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  BroadcastResult(Kind kind, std::optional<T> value, std::uint64_t skipped)
      : kind_(kind), value_(std::move(value)), skipped_(skipped) {}

  Kind kind_;
  std::optional<T> value_;
  std::uint64_t skipped_;
};

template <class T>
class Broadcast {
  struct State;

 public:
  using Result = BroadcastResult<T>;

  class Receiver {
   public:
    Receiver() = default;
    ~Receiver() { close(); }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)), next_(other.next_), id_(other.id_) {}
    Receiver& operator=(Receiver&& other) noexcept {
      if (this != &other) {
        close();
        state_ = std::move(other.state_);
        next_ = other.next_;
        id_ = other.id_;
      }
      return *this;
    }

    // Blocks until a message, a loss report or the end.
    Result recv() {
      if (!state_) return Result::of_closed();
      tervane_runtime::MutexLock lock(state_->mutex);
      state_->wake.wait(lock.native(), [&]() TERVANE_REQUIRES(state_->mutex) { return ready(); });
      return take();
    }

    Result try_recv() {
      if (!state_) return Result::of_closed();
      tervane_runtime::MutexLock lock(state_->mutex);
      return ready() ? take() : Result::of_empty();
    }

    // As `recv`, giving Empty when `timeout` passes first.
    template <class Rep, class Period>
    Result recv_for(std::chrono::duration<Rep, Period> timeout) {
      if (!state_) return Result::of_closed();
      tervane_runtime::MutexLock lock(state_->mutex);
      if (!state_->wake.wait_for(lock.native(), timeout, [&]() TERVANE_REQUIRES(state_->mutex) { return ready(); }))
        return Result::of_empty();
      return take();
    }

    // Stops receiving: the receiver no longer counts as live, and a `recv` blocked on another
    // thread returns Closed. Later receives give Closed.
    void close() {
      if (!state_) return;
      {
        tervane_runtime::MutexLock lock(state_->mutex);
        if (!state_->is_open(id_)) return;
        std::erase(state_->open_receivers, id_);
      }
      state_->wake.notify_all();
    }

    // A new receiver of the same broadcast that starts with the next message sent.
    Receiver resubscribe() const {
      if (!state_) return Receiver();
      return Receiver::attach(state_);
    }

   private:
    friend class Broadcast;

    static Receiver attach(const std::shared_ptr<State>& state) {
      Receiver receiver;
      tervane_runtime::MutexLock lock(state->mutex);
      receiver.state_ = state;
      receiver.next_ = state->tail;
      receiver.id_ = state->next_receiver_id++;
      state->open_receivers.push_back(receiver.id_);
      return receiver;
    }

    bool ready() const TERVANE_REQUIRES(state_->mutex) {
      return next_ < state_->tail || state_->closed || !state_->is_open(id_);
    }

    Result take() TERVANE_REQUIRES(state_->mutex) {
      if (!state_->is_open(id_)) return Result::of_closed();
      if (next_ == state_->tail) return Result::of_closed();  // closed and everything read
      const std::uint64_t oldest = state_->tail - std::min<std::uint64_t>(state_->tail, state_->capacity);
      if (next_ < oldest) {
        const std::uint64_t skipped = oldest - next_;
        next_ = oldest;
        return Result::of_lagged(skipped);
      }
      Result result = Result::of_value(state_->ring[next_ % state_->capacity]);
      ++next_;
      return result;
    }

    std::shared_ptr<State> state_;
    std::uint64_t next_ = 0;  // position of the next message this receiver reads
    std::uint64_t id_ = 0;
  };

  // `capacity` is how many messages are kept for slow receivers (at least 1).
  explicit Broadcast(std::size_t capacity) : state_(std::make_shared<State>(std::max<std::size_t>(capacity, 1))) {}
  ~Broadcast() { close(); }
  Broadcast(const Broadcast&) = delete;
  Broadcast& operator=(const Broadcast&) = delete;

  // Never waits. Gives how many live receivers the message reached; with none (or once
  // closed) the message is dropped and 0 is given.
  std::size_t send(T message) {
    std::size_t receivers = 0;
    {
      tervane_runtime::MutexLock lock(state_->mutex);
      if (state_->closed || state_->open_receivers.empty()) return 0;
      if (state_->ring.size() < state_->capacity)
        state_->ring.push_back(std::move(message));
      else
        state_->ring[state_->tail % state_->capacity] = std::move(message);
      ++state_->tail;
      receivers = state_->open_receivers.size();
    }
    state_->wake.notify_all();
    return receivers;
  }

  [[nodiscard]] Receiver subscribe() { return Receiver::attach(state_); }

  std::size_t receiver_count() const {
    tervane_runtime::MutexLock lock(state_->mutex);
    return state_->open_receivers.size();
  }

  std::size_t capacity() const { return state_->capacity; }

  void close() {
    {
      tervane_runtime::MutexLock lock(state_->mutex);
      if (state_->closed) return;
      state_->closed = true;
    }
    state_->wake.notify_all();
  }

  bool is_closed() const {
    tervane_runtime::MutexLock lock(state_->mutex);
    return state_->closed;
  }

 private:
  struct State {
    explicit State(std::size_t capacity) : capacity(capacity) {}

    bool is_open(std::uint64_t id) const TERVANE_REQUIRES(mutex) {
      return std::find(open_receivers.begin(), open_receivers.end(), id) != open_receivers.end();
    }

    tervane_runtime::Mutex mutex;
    std::condition_variable wake;
    const std::size_t capacity;
    // Message number n lives in ring[n % capacity] until message n + capacity overwrites it. The
    // ring grows as messages come: most broadcasts carry far fewer than they could keep.
    std::vector<T> ring TERVANE_GUARDED_BY(mutex);
    std::uint64_t tail TERVANE_GUARDED_BY(mutex) = 0;  // number of the next message sent
    bool closed TERVANE_GUARDED_BY(mutex) = false;
    std::uint64_t next_receiver_id TERVANE_GUARDED_BY(mutex) = 1;
    std::vector<std::uint64_t> open_receivers TERVANE_GUARDED_BY(mutex);
  };

  std::shared_ptr<State> state_;
};

}  // namespace tervane_runtime
