// Timers of the UI thread behind an interface, so that code which waits (the job runtime's
// busy notices, toasts that hide themselves) runs on Qt's timers in the program and on a
// hand-driven clock in tests, which then never wait in real time.
//
//   QtTimers timers;                                    // the program's
//   timers.after(600ms, [weak] { ... });                // runs on the UI thread
//
//   ManualTimers timers;                                // tests
//   timers.advance(600ms);                              // fires what is due, in order
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace tervane_ui::runtime {

class Timers {
 public:
  virtual ~Timers() = default;
  // Calls `fn` once on the UI thread after `delay`. There is no cancelling: callers hold weak
  // handles and do nothing when what they were waiting for has gone.
  virtual void after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
};

// Single-shot timers of the Qt event loop (needs the QCoreApplication).
class QtTimers final : public Timers {
 public:
  void after(std::chrono::milliseconds delay, std::function<void()> fn) override;
};

// A clock that moves only when told. Timers due at the same moment fire in the order they were
// set; a timer set while firing fires within the same `advance` when it falls due in it.
class ManualTimers final : public Timers {
 public:
  void after(std::chrono::milliseconds delay, std::function<void()> fn) override {
    pending_.emplace(std::pair{now_ + delay, next_++}, std::move(fn));
  }

  void advance(std::chrono::milliseconds by) {
    auto until = now_ + by;
    while (!pending_.empty() && pending_.begin()->first.first <= until) {
      auto node = pending_.extract(pending_.begin());
      now_ = node.key().first;
      node.mapped()();
    }
    now_ = until;
  }

  std::chrono::milliseconds now() const { return now_; }
  std::size_t pending() const { return pending_.size(); }

 private:
  std::chrono::milliseconds now_{0};
  std::uint64_t next_ = 0;
  std::map<std::pair<std::chrono::milliseconds, std::uint64_t>, std::function<void()>> pending_;
};

// The program's timers, shared by everything that does not get its own.
Timers& default_timers();

}  // namespace tervane_ui::runtime
