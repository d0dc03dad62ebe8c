#pragma once
// A callback registration that ends when its handle goes out of scope.
//
//   auto sub = watch.subscribe([](const Context& c, std::uint64_t) { refresh(c); });
//   ...            // the callback runs on every change
//   sub.reset();   // or let `sub` go out of scope: no call starts afterwards
//
// Ending a subscription from inside its own callback is allowed.

#include <functional>
#include <utility>

namespace tervane_runtime {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { reset(); }

  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }

  // Ends the subscription. When the callback is running on another thread, waits for that call
  // to return, so whatever the callback captured may be destroyed right after. Hence never end
  // a subscription while holding a lock its callback takes.
  void reset() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }

  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

}  // namespace tervane_runtime
