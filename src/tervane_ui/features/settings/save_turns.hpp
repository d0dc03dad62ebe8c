// The settings page's writes take turns in the order their requests were sent. Each change
// carries the whole record it changes (the preferences, the launch defaults), built from the
// page's copy with the earlier changes in it; were a later write to land first, the earlier
// one would put the older record back.
//
//   auto turn = turns.take();                            // UI thread, when the request arrives
//   spawn([turn] { turn->wait(); save(); turn->finish(); });
//
// A turn that is dropped without running finishes by itself, so no later write waits for it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

namespace tervane_ui::features::settings {

class SaveTurns {
  struct State {
    std::mutex lock;
    std::condition_variable moved;
    std::uint64_t next = 0;        // guarded by lock
    std::uint64_t serving = 0;     // guarded by lock
    std::set<std::uint64_t> done;  // finished ahead of their turn; guarded by lock
  };

 public:
  class Turn {
   public:
    Turn(std::shared_ptr<State> state, std::uint64_t number) : state_(std::move(state)), number_(number) {}
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { finish(); }

    // Blocks until every earlier turn has finished.
    void wait() const {
      std::unique_lock guard(state_->lock);
      state_->moved.wait(guard, [&] { return state_->serving == number_; });
    }
    // Lets the next turn go; later calls do nothing.
    void finish() {
      if (finished_) return;
      finished_ = true;
      std::lock_guard guard(state_->lock);
      state_->done.insert(number_);
      while (state_->done.erase(state_->serving) > 0) ++state_->serving;
      state_->moved.notify_all();
    }

   private:
    std::shared_ptr<State> state_;
    std::uint64_t number_;
    bool finished_ = false;
  };

  std::shared_ptr<Turn> take() {
    std::lock_guard guard(state_->lock);
    return std::make_shared<Turn>(state_, state_->next++);
  }

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tervane_ui::features::settings
