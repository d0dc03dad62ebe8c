#pragma once
// Hashes a download's chunks on a thread of the engine's executor while the receiving thread
// goes on writing the next ones. On one connection SHA-1 costs about as much as receiving and
// writing together, so a large file inline took nearly twice curl's time.
//
//   auto behind = BackgroundHasher::start(engine.executor(), hasher, signal->waker());
//   ...                                     // per chunk, after writing it:
//   if (!behind->wait_for_room(*signal, stop)) ...;       // stopped
//   behind->add(std::move(chunk));
//   behind->take_hashed(done);                           // then give them back to the body
//   ...
//   hasher = behind->finish(*signal);
//
// The receiving thread may be a fiber: it only ever waits through its signal, which the hashing
// job rings when room comes back and when it has hashed the last chunk.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tervane_transfer/detail/signal.hpp"
#include "tervane_transfer/executor.hpp"
#include "tervane_transfer/files.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_transfer::detail {

class BackgroundHasher {
 public:
  // Bytes handed over and not yet hashed before `add` waits: a few receive buffers.
  static constexpr std::size_t backlog_limit = 8 * 1024 * 1024;

  // Takes `hasher` over and starts hashing on the executor; nothing, with `hasher` left as it
  // was, when the executor refuses the job. `wake` rings the receiving thread's signal.
  static std::unique_ptr<BackgroundHasher> start(Executor& executor, std::optional<ContentHasher>& hasher,
                                                 std::function<void()> wake);
  // Stops the job; chunks still waiting are dropped.
  ~BackgroundHasher();
  BackgroundHasher(const BackgroundHasher&) = delete;
  BackgroundHasher& operator=(const BackgroundHasher&) = delete;

  // Waits while the backlog is at its limit; false when `stop()` held first.
  template <class Stop>
  bool wait_for_room(Signal& signal, Stop stop) {
    for (;;) {
      const auto seen = signal.generation();
      if (stop()) return false;
      if (has_room()) return true;
      signal.wait(seen);
    }
  }
  void add(Bytes chunk);
  // Moves the chunks hashed since the last call into `into`, which must be empty, for the body
  // to reuse.
  void take_hashed(std::vector<Bytes>& into);
  // Waits until every chunk is hashed and gives the hasher back.
  ContentHasher finish(Signal& signal);

  struct State;

 private:
  explicit BackgroundHasher(std::shared_ptr<State> state) : state_(std::move(state)) {}
  bool has_room();

  std::shared_ptr<State> state_;
};

}  // namespace tervane_transfer::detail
