#pragma once
// The latest value of something, with a version number that grows with every publication.
// Readers copy the newest value; waiters block until a newer version exists; callback
// subscribers are told after each change. A slow reader sees only the newest value, never how
// many publications it missed, so readers derive what they need from the value itself.
//
//   Watch<Context> hub{Context{}};
//   auto seen = hub.version();
//   hub.modify([](Context& c) { c.library_changes += 1; });
//   if (auto v = hub.wait_changed(seen)) { seen = *v; show(hub.get()); }
//
// A new watch holds its initial value at version 0. Callbacks run on the publishing thread
// after the lock is released, one at a time and in growing version order; publications made
// meanwhile are folded into the next call, and a publisher returns only once its value (or a
// newer one) has been handed to every subscriber. A callback may publish to the same watch or
// end its own subscription; it must not throw, and must not take a lock that a publisher may
// hold while publishing (that publisher waits for the running callback). Every member is
// thread-safe.

#include <atomic>
#include <chrono>
#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "tervane_runtime/subscription.hpp"
#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_runtime {

template <class T>
class Watch {
 public:
  using Version = std::uint64_t;
  using Callback = std::function<void(const T& value, Version version)>;

  Watch()
    requires std::default_initializable<T>
      : state_(std::make_shared<State>(T{})) {}
  explicit Watch(T initial) : state_(std::make_shared<State>(std::move(initial))) {}
  ~Watch() { close(); }

  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  T get() const {
    tervane_runtime::MutexLock lock(state_->mutex);
    return state_->value;
  }

  // The value and its version read together.
  std::pair<T, Version> snapshot() const {
    tervane_runtime::MutexLock lock(state_->mutex);
    return {state_->value, state_->version};
  }

  Version version() const {
    tervane_runtime::MutexLock lock(state_->mutex);
    return state_->version;
  }

  // Publishes `value` even when it equals the current one. False once closed.
  bool set(T value) {
    return publish([&](T& current) {
      current = std::move(value);
      return true;
    });
  }

  // Publishes only when `value` differs from the current one; true when it did.
  bool set_if_changed(T value)
    requires std::equality_comparable<T>
  {
    return publish([&](T& current) {
      if (current == value) return false;
      current = std::move(value);
      return true;
    });
  }

  // Changes the value in place under the lock. `fn(T&)` returning void always publishes;
  // returning bool publishes only when it returns true (so it can decline a no-op change).
  // Returns whether a publication happened. `fn` must not call back into this watch.
  template <class Fn>
  bool modify(Fn&& fn) {
    return publish([&](T& current) {
      if constexpr (std::is_same_v<std::invoke_result_t<Fn&, T&>, void>) {
        fn(current);
        return true;
      } else {
        return static_cast<bool>(fn(current));
      }
    });
  }

  // Blocks until the version differs from `seen`; gives the new version, or nothing when the
  // watch was closed with no newer version to report.
  std::optional<Version> wait_changed(Version seen) const {
    tervane_runtime::MutexLock lock(state_->mutex);
    state_->changed.wait(lock.native(),
                         [&]() TERVANE_REQUIRES(state_->mutex) { return state_->version != seen || state_->closed; });
    if (state_->version != seen) return state_->version;
    return std::nullopt;
  }

  // As `wait_changed`, giving nothing also when `timeout` passes first.
  template <class Rep, class Period>
  std::optional<Version> wait_changed_for(Version seen, std::chrono::duration<Rep, Period> timeout) const {
    tervane_runtime::MutexLock lock(state_->mutex);
    state_->changed.wait_for(lock.native(), timeout, [&]() TERVANE_REQUIRES(state_->mutex) {
      return state_->version != seen || state_->closed;
    });
    if (state_->version != seen) return state_->version;
    return std::nullopt;
  }

  // Blocks until `pred(value)` holds and gives that value (at once when it already holds);
  // nothing when the watch is closed while it does not hold. `pred` runs under the lock and
  // must not call back into this watch.
  template <class Pred>
  std::optional<T> wait_match(Pred pred) const {
    tervane_runtime::MutexLock lock(state_->mutex);
    state_->changed.wait(lock.native(), [&]() TERVANE_REQUIRES(state_->mutex) {
      return pred(std::as_const(state_->value)) || state_->closed;
    });
    if (pred(std::as_const(state_->value))) return state_->value;
    return std::nullopt;
  }

  template <class Pred, class Rep, class Period>
  std::optional<T> wait_match_for(Pred pred, std::chrono::duration<Rep, Period> timeout) const {
    tervane_runtime::MutexLock lock(state_->mutex);
    state_->changed.wait_for(lock.native(), timeout, [&]() TERVANE_REQUIRES(state_->mutex) {
      return pred(std::as_const(state_->value)) || state_->closed;
    });
    if (pred(std::as_const(state_->value))) return state_->value;
    return std::nullopt;
  }

  // Ends publication: waiters wake, later publications are refused. The value stays readable.
  void close() {
    {
      tervane_runtime::MutexLock lock(state_->mutex);
      if (state_->closed) return;
      state_->closed = true;
    }
    state_->changed.notify_all();
  }

  bool is_closed() const {
    tervane_runtime::MutexLock lock(state_->mutex);
    return state_->closed;
  }

  // Calls `fn` after every later publication (not with the current value). The subscription
  // may outlive the watch.
  [[nodiscard]] Subscription subscribe(Callback fn) {
    auto subscriber = std::make_shared<Subscriber>(std::move(fn));
    {
      tervane_runtime::MutexLock lock(state_->mutex);
      state_->subscribers.push_back(subscriber);
    }
    return Subscription([weak = std::weak_ptr<State>(state_), subscriber] {
      if (auto state = weak.lock()) state->unsubscribe(subscriber);
    });
  }

 private:
  struct Subscriber {
    explicit Subscriber(Callback f) : fn(std::move(f)) {}
    Callback fn;
    bool active = true;  // guarded by State::mutex
  };

  struct State {
    explicit State(T initial) : value(std::move(initial)) {}

    tervane_runtime::Mutex mutex;
    std::condition_variable changed;
    T value TERVANE_GUARDED_BY(mutex);
    Version version TERVANE_GUARDED_BY(mutex) = 0;
    bool closed TERVANE_GUARDED_BY(mutex) = false;
    std::vector<std::shared_ptr<Subscriber>> subscribers TERVANE_GUARDED_BY(mutex);

    // Held while callbacks run, so they run one at a time and an unsubscribe from another
    // thread can wait for a running callback to return.
    tervane_runtime::Mutex delivery;
    std::atomic<std::thread::id> delivering{};
    Version delivered TERVANE_GUARDED_BY(delivery) = 0;

    void unsubscribe(const std::shared_ptr<Subscriber>& subscriber) {
      {
        tervane_runtime::MutexLock lock(mutex);
        subscriber->active = false;
        std::erase(subscribers, subscriber);
      }
      // From inside a callback the delivery lock is ours already; the loop skips inactive ones.
      if (delivering.load() != std::this_thread::get_id()) {
        tervane_runtime::MutexLock wait_for_running_callback(delivery);
      }
    }

    void deliver() {
      // A publication from inside a callback is picked up by the loop already running below.
      if (delivering.load() == std::this_thread::get_id()) return;
      tervane_runtime::MutexLock delivery_lock(delivery);
      delivering.store(std::this_thread::get_id());
      struct Release {
        std::atomic<std::thread::id>& owner;
        ~Release() { owner.store(std::thread::id{}); }
      } release{delivering};
      for (;;) {
        std::optional<T> current;
        Version current_version = 0;
        std::vector<std::shared_ptr<Subscriber>> targets;
        {
          tervane_runtime::MutexLock lock(mutex);
          if (version <= delivered || subscribers.empty()) {
            delivered = version;
            return;
          }
          current.emplace(value);
          current_version = version;
          targets = subscribers;
        }
        delivered = current_version;
        for (const auto& target : targets) {
          {
            tervane_runtime::MutexLock lock(mutex);
            if (!target->active) continue;
          }
          target->fn(*current, current_version);
        }
      }
    }
  };

  template <class Change>
  bool publish(Change&& change) {
    bool notify_subscribers = false;
    {
      tervane_runtime::MutexLock lock(state_->mutex);
      if (state_->closed) return false;
      if (!change(state_->value)) return false;
      ++state_->version;
      notify_subscribers = !state_->subscribers.empty();
    }
    state_->changed.notify_all();
    if (notify_subscribers) state_->deliver();
    return true;
  }

  std::shared_ptr<State> state_;
};

}  // namespace tervane_runtime
