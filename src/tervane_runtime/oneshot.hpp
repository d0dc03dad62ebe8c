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
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tervane_runtime {

enum class OneShotError {
  Empty,   // no value yet (try_recv), or the wait timed out (recv_for)
  Closed,  // the sender was dropped without sending, or the value was already taken
};

namespace detail {
template <class T>
struct OneShotState {
  std::mutex mutex;
  std::condition_variable wake;
  std::optional<T> value;
  bool sender_gone = false;
  bool receiver_gone = false;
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
    {
      std::lock_guard lock(state->mutex);
      state->sender_gone = true;
      if (state->receiver_gone) return false;
      state->value.emplace(std::move(value));
    }
    state->wake.notify_all();
    return true;
  }

  // True when nobody will read a value (the receiver was dropped); long work may stop early.
  bool is_closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->receiver_gone;
  }

 private:
  void drop() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->sender_gone = true;
    }
    state_->wake.notify_all();
    state_.reset();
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
    std::unique_lock lock(state_->mutex);
    state_->wake.wait(lock, [&] { return state_->value.has_value() || state_->sender_gone; });
    return take();
  }

  std::expected<T, OneShotError> try_recv() {
    if (!state_) return std::unexpected(OneShotError::Closed);
    std::lock_guard lock(state_->mutex);
    if (!state_->value && !state_->sender_gone) return std::unexpected(OneShotError::Empty);
    return as_expected(take());
  }

  template <class Rep, class Period>
  std::expected<T, OneShotError> recv_for(std::chrono::duration<Rep, Period> timeout) {
    if (!state_) return std::unexpected(OneShotError::Closed);
    std::unique_lock lock(state_->mutex);
    if (!state_->wake.wait_for(lock, timeout, [&] { return state_->value.has_value() || state_->sender_gone; })) {
      return std::unexpected(OneShotError::Empty);
    }
    return as_expected(take());
  }

 private:
  // Guarded by the state's mutex.
  std::optional<T> take() {
    if (!state_->value) return std::nullopt;
    std::optional<T> value(std::move(state_->value));
    state_->value.reset();
    return value;
  }

  static std::expected<T, OneShotError> as_expected(std::optional<T> value) {
    if (!value) return std::unexpected(OneShotError::Closed);
    return std::move(*value);
  }

  void drop() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_gone = true;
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
