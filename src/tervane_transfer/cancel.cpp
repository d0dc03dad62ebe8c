#include "tervane_transfer/cancel.hpp"

#include <atomic>
#include <mutex>
#include <utility>

#include "tervane_runtime/watch.hpp"
#include "tervane_transfer/detail/signal.hpp"

namespace tervane_transfer {

using tervane_runtime::Subscription;
using tervane_runtime::Watch;

struct CancellationToken::State {
  Watch<bool> cancelled{false};
  Watch<bool> paused{false};
  // The flags as readers see them, without the watches' lock: every transfer of a batch shares
  // one token and reads it at each turn. Stored before the watches tell their subscribers.
  std::atomic<bool> cancelled_now{false};
  std::atomic<bool> paused_now{false};
  // Keeps a pause and a resume from different threads in one order for both views; recursive,
  // as a subscriber may pause or resume the token it hears.
  std::recursive_mutex pausing;

  void set_paused(bool value) {
    std::lock_guard lock(pausing);
    paused_now.store(value);
    paused.set(value);
  }
};

namespace {

// Waits until `done()` holds, waking on every change of the token.
template <class Done>
void wait_until(const CancellationToken& token, Done done) {
  auto signal = std::make_shared<detail::Signal>();
  auto subscription = token.on_change(signal->waker());
  for (;;) {
    const auto seen = signal->generation();
    if (done()) return;
    signal->wait(seen);
  }
}

}  // namespace

CancellationToken::CancellationToken() : state_(std::make_shared<State>()) {}

void CancellationToken::cancel() {
  state_->cancelled_now.store(true);
  state_->cancelled.set(true);
}
void CancellationToken::pause() { state_->set_paused(true); }
void CancellationToken::resume() { state_->set_paused(false); }

bool CancellationToken::is_cancelled() const { return state_->cancelled_now.load(); }
bool CancellationToken::is_paused() const { return state_->paused_now.load(); }

void CancellationToken::wait_cancelled() const { wait_for(Flag::Cancelled, true); }

void CancellationToken::wait_paused() const {
  wait_until(*this, [&] { return is_paused() || is_cancelled(); });
}

bool CancellationToken::wait_resumed() const {
  bool cancelled = false;
  wait_until(*this, [&] {
    cancelled = is_cancelled();
    return cancelled || !is_paused();
  });
  return cancelled;
}

void CancellationToken::wait_for(Flag flag, bool wanted) const {
  const auto& watch = flag == Flag::Cancelled ? state_->cancelled : state_->paused;
  watch.wait_match([wanted](bool value) { return value == wanted; });
}

CancellationToken::Sleep CancellationToken::sleep_for(std::chrono::nanoseconds duration) const {
  const auto deadline = detail::Signal::Clock::now() + duration;
  auto signal = std::make_shared<detail::Signal>();
  auto subscription = on_change(signal->waker());
  for (;;) {
    const auto seen = signal->generation();
    if (is_cancelled()) return Sleep::Cancelled;
    if (is_paused()) return Sleep::Paused;
    if (detail::Signal::Clock::now() >= deadline) return Sleep::Elapsed;
    signal->wait(seen, deadline);
  }
}

Subscription CancellationToken::on_change(std::function<void()> wake) const {
  auto subscriptions = std::make_shared<std::pair<Subscription, Subscription>>(
      state_->cancelled.subscribe([wake](const bool&, auto) { wake(); }),
      state_->paused.subscribe([wake](const bool&, auto) { wake(); }));
  return Subscription([subscriptions] {
    subscriptions->first.reset();
    subscriptions->second.reset();
  });
}

}  // namespace tervane_transfer
