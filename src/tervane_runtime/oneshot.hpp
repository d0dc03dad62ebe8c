#pragma once
// A single value handed from one sender to one receiver, typically a reply. The receiver learns
// when the sender was dropped without sending; the sender learns when the receiver is gone.
//
//   auto [reply_tx, reply_rx] = oneshot<Answer>();
//   requests.send(Request{question, std::move(reply_tx)});
//   if (auto answer = reply_rx.recv()) use(*answer);
//   else { /* the worker dropped the request without answering */ }
//
// The two ends may live on different threads; each end is used by one thread at a time.

#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_runtime {

enum class OneShotError {
  Empty,   // no value yet (try_recv), or the wait timed out (recv_for)
  Closed,  // the sender was dropped without sending, or the value was already taken
};

namespace detail {
template <class T>
struct OneShotState {
  tervane_runtime::Mutex mutex;
  std::condition_variable wake;
  std::optional<T> value TERVANE_GUARDED_BY(mutex);
  bool sender_gone TERVANE_GUARDED_BY(mutex) = false;
  bool receiver_gone TERVANE_GUARDED_BY(mutex) = false;
  std::function<void()> ready TERVANE_GUARDED_BY(mutex);
};
}  // namespace detail

template <class T>
class OneShotSender {
 public:
  OneShotSender() = default;
  explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}
  ~OneShotSender() { drop(); }
  OneShotSender(const OneShotSender&) = delete;
  OneShotSender& operator=(const OneShotSender&) = delete;
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }

  // Delivers `value` and spends the sender. False when the receiver is already gone (or the
  // sender was spent), in which case the value is dropped.
  bool send(T value) {
    if (!state_) return false;
    auto state = std::exchange(state_, nullptr);
    std::function<void()> ready;
    {
      tervane_runtime::MutexLock lock(state->mutex);
      state->sender_gone = true;
      if (state->receiver_gone) return false;
      state->value.emplace(std::move(value));
      ready = std::move(state->ready);
    }
    state->wake.notify_all();
    if (ready) ready();
    return true;
  }

  // True when nobody will read a value (the receiver was dropped); long work may stop early.
  bool is_closed() const {
    if (!state_) return true;
    tervane_runtime::MutexLock lock(state_->mutex);
    return state_->receiver_gone;
  }

 private:
  void drop() {
    if (!state_) return;
    std::function<void()> ready;
    {
      tervane_runtime::MutexLock lock(state_->mutex);
      state_->sender_gone = true;
      if (!state_->receiver_gone) ready = std::move(state_->ready);
    }
    state_->wake.notify_all();
    state_.reset();
    if (ready) ready();
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
class OneShotReceiver {
 public:
  OneShotReceiver() = default;
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}
  ~OneShotReceiver() { drop(); }
  OneShotReceiver(const OneShotReceiver&) = delete;
  OneShotReceiver& operator=(const OneShotReceiver&) = delete;
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }

  // Blocks until the value arrives; nothing when the sender was dropped without sending.
  std::optional<T> recv() {
    if (!state_) return std::nullopt;
    tervane_runtime::MutexLock lock(state_->mutex);
    state_->wake.wait(lock.native(), [&]() TERVANE_REQUIRES(state_->mutex) {
      return state_->value.has_value() || state_->sender_gone;
    });
    return take();
  }

  // `waker` runs once, on the sending thread and outside the lock, when the value arrives or the
  // sender is dropped; at once when that has already happened. A consumer that must not block
  // (the UI thread) posts itself a `try_recv` from it.
  void on_ready(std::function<void()> waker) {
    if (!state_) return;
    bool now = false;
    {
      tervane_runtime::MutexLock lock(state_->mutex);
      now = state_->value.has_value() || state_->sender_gone;
      if (!now) state_->ready = std::move(waker);
    }
    if (now && waker) waker();
  }

  [[nodiscard]] std::expected<T, OneShotError> try_recv() {
    if (!state_) return std::unexpected(OneShotError::Closed);
    tervane_runtime::MutexLock lock(state_->mutex);
    if (!state_->value && !state_->sender_gone) return std::unexpected(OneShotError::Empty);
    return as_expected(take());
  }

  template <class Rep, class Period>
  [[nodiscard]] std::expected<T, OneShotError> recv_for(std::chrono::duration<Rep, Period> timeout) {
    if (!state_) return std::unexpected(OneShotError::Closed);
    tervane_runtime::MutexLock lock(state_->mutex);
    if (!state_->wake.wait_for(lock.native(), timeout, [&]() TERVANE_REQUIRES(state_->mutex) {
          return state_->value.has_value() || state_->sender_gone;
        })) {
      return std::unexpected(OneShotError::Empty);
    }
    return as_expected(take());
  }

 private:
  std::optional<T> take() TERVANE_REQUIRES(state_->mutex) {
    if (!state_->value) return std::nullopt;
    std::optional<T> value(std::move(state_->value));
    state_->value.reset();
    return value;
  }

  [[nodiscard]] static std::expected<T, OneShotError> as_expected(std::optional<T> value) {
    if (!value) return std::unexpected(OneShotError::Closed);
    return std::move(*value);
  }

  void drop() {
    if (!state_) return;
    {
      tervane_runtime::MutexLock lock(state_->mutex);
      state_->receiver_gone = true;
      state_->ready = nullptr;
    }
    state_.reset();
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> oneshot() {
  auto state = std::make_shared<detail::OneShotState<T>>();
  return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace tervane_runtime
